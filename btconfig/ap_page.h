// The base of the sheet's pages: created with the sheet, initialised when
// first shown (OnInitDialog), given update codes only while active, applied
// by the sheet's OK and Apply. Modal dialogs of the pages run through one
// replaceable runner so that tests and the tour drive them headless.
//
// UI thread only.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "isdnlib/isdn_notify.h"

class QDialogButtonBox;
class QPushButton;

namespace r7 {

class CApWizard;

class CApPage : public QWidget {
 public:
  CApPage(CApWizard* sheet, unsigned dialogId, const QString& tabText);
  ~CApPage() override = default;

  unsigned DialogId() const { return m_nDialogId; }
  const QString& TabText() const { return m_strTab; }
  bool IsCreated() const { return m_bCreated; }
  // Runs OnInitDialog once, when the page is first shown.
  void EnsureCreated();
  // The sheet made this page the active one.
  void Activated() {
    EnsureCreated();
    OnSetActive();
  }
  // Logs the code, then OnUpdatePage.
  LRESULT UpdatePage(WPARAM code, LPARAM value);
  virtual bool OnApply();
  void SetModified(bool modified);
  bool IsModified() const { return m_bPageModified; }
  // Every update code this page received, in order.
  const std::vector<WPARAM>& ReceivedCodes() const { return m_Received; }
  CApWizard* Sheet() const { return m_pSheet; }

 protected:
  virtual void OnInitDialog() {}
  // The page becomes the active one (after its OnInitDialog).
  virtual void OnSetActive() {}
  virtual LRESULT OnUpdatePage(WPARAM, LPARAM) { return 0; }
  // A posted WM_COMMAND to the page.
  virtual void OnCommand(unsigned) {}
  bool event(QEvent* event) override;

 private:
  CApWizard* m_pSheet;
  unsigned m_nDialogId;
  QString m_strTab;
  bool m_bCreated = false;
  bool m_bPageModified = false;
  std::vector<WPARAM> m_Received;
};

// Runs a modal dialog; the result is IDOK or IDCANCEL.
using ModalRunner = std::function<int(QDialog&)>;
// Installs `runner` (empty: QDialog::exec).
void SetModalRunner(ModalRunner runner);
int RunModal(QDialog& dialog);

// A posted WM_COMMAND to a widget.
void PostCommand(QWidget* target, unsigned command);

// The top of a page: its bitmap beside its explanation.
void AddPageHeader(QWidget* page, QBoxLayout* layout, unsigned bitmapId, const QString& text);

// The buttons OK (1), "Abbrechen" (2) and "Hilfe" (ID_HELP) under a dialog.
struct DialogButtons {
  QDialogButtonBox* box;
  QPushButton* ok;
  QPushButton* cancel;
  QPushButton* help;
};
DialogButtons AddDialogButtons(QWidget* dialog, QBoxLayout* layout);

// Overwrites a text that held a password before it is freed.
void Wipe(std::string& text);
// A password-style text to Windows-1252.
std::string PasswordBytes(const QString& text);

}  // namespace r7
