// CPage: the common behaviour of Praxel's feature pages.
//
// A page is created once, hidden, as a child of the page container. The
// container's ShowWindow calls OnShowWindow; on show the page loads its
// controls from the document (LoadFromDocument) with change tracking off, so
// loading never counts as an edit. The first change the user makes switches
// the command bar to edit mode. Commit stores into the document
// (StoreToDocument) and marks it modified; Leave hides without storing and
// asks for the overview page. Enter and Escape act as the bar's "OK" and
// "Zurück" (CPageDialog).
//
// A page opens at most one modeless sub-dialog at a time. The sub-dialog
// reports back by a posted message; the page then calls CloseSubDialog, which
// hides it and deletes it later, never inside the sub-dialog's own handler.
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <initializer_list>
#include <memory>

#include "shell/page_dialog.h"
#include "shell/shell_ids.h"

namespace shell {
class KCheckButton;
class KStatic;
}  // namespace shell

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace pages {

class CPage : public shell::CPageDialog {
 public:
  CPage(QWidget* parent, unsigned page_id);
  ~CPage() override;

  unsigned PageId() const { return m_nPageId; }
  bool IsShown() const { return m_bShown; }
  // True after the first change since the page was last shown or committed.
  bool IsChanged() const { return m_bChanged; }

  void OnShowWindow(bool show) override;

  // The user changed a control: the first change puts the bar in edit mode.
  // Ignored while the page is loading its controls or hidden.
  void NoteChange();
  // Tracks the control's edits, clicks or selection changes as changes.
  void TrackChanges(QLineEdit* edit);
  void TrackChanges(QAbstractButton* button);
  void TrackChanges(QComboBox* combo);

  // "OK": stores the controls into the document and marks it modified.
  void Commit();
  // "Zurück" / "Abbrechen": hides without storing and asks for the overview.
  void Leave();

  // "Zurück" / "Abbrechen" from the bar or the keys (not a request's answer,
  // lParam 1046): Leave and true.
  bool LeaveOnBack(const shell::Msg& msg);

  // Posts to the parent (the container, which hands it to the main dialog).
  void PostToParent(unsigned message, shell::WPARAM wParam = 0, shell::LPARAM lParam = 0);
  // UM_REQUEST (1046, 1046, command): the main dialog runs the command.
  void PostCommand(int command);

  // The sub-dialog: Opens `dialog` (closing the one open), owned by the page.
  template <class T>
  T* OpenSubDialog(std::unique_ptr<T> dialog) {
    T* raw = dialog.get();
    AdoptSubDialog(dialog.release());
    return raw;
  }
  QWidget* SubDialog() const { return m_pSubDialog.data(); }
  // Hides and deletes the open sub-dialog later (deferred); none: nothing.
  void CloseSubDialog();

 protected:
  // Hooks of the pages. Load runs on every show, Store on Commit.
  virtual void LoadFromDocument() {}
  virtual void StoreToDocument() {}
  // After the load on show, and on hide.
  virtual void OnShown(bool /*show*/) {}

 private:
  void AdoptSubDialog(QWidget* dialog);

  unsigned m_nPageId;
  bool m_bShown = false;
  bool m_bLoading = false;
  bool m_bChanged = false;
  QPointer<QWidget> m_pSubDialog;
};

// A radio of a choice page at `rect` with its label and hover help, on the
// page panel's pastel.
void SetUpRadio(shell::KCheckButton& radio, const QString& text, int help_id, const QRect& rect);
// A label or heading at `r` with `text`, drawn over the page's own
// background.
void PlaceStatic(shell::KStatic& s, const QString& text, const QRect& r, bool bold);
// Offers mouse input to the radios' hover help; true when one took it.
bool OfferToRadios(std::initializer_list<shell::KCheckButton*> radios, const shell::Msg& msg);

// String `id` of the string table with its printf-style fields (%s, %ld,
// %02ld, ...) filled in order from `args` (numbers given as text; a width
// with the 0 flag pads them). The table's texts are never used as a format
// of the C library.
QString FormatString(unsigned id, std::initializer_list<QString> args);
QString FormatString(unsigned id, std::initializer_list<long> args);

// MSN edits take digits only (the core's number filter, mode 0): every
// edit of the field drops the other characters at once.
void AcceptDigitsOnly(QLineEdit* edit);

}  // namespace pages
