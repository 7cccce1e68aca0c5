// DlgKurzwahlen: the 100 speed dials "00" to "99" of gpHotDialList in a list
// with cells edited in place, sorted by any column, and the options
// sub-dialog DlgOptionenKurzwahl (print, export, import, delete all).
//
// A sub-dialog of the more-features page: it reports UM_PAGE_DONE (wParam
// the bar message that ended it) to its parent, which deletes it. A chosen
// option runs before that report is posted, so a file or print dialog's
// nested loop never sees the page's own end (the parent would delete the
// page under the option's handler); delete-all is confirmed and the results
// of export and import are shown on the message panel first.
//
// UI thread only.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_list_edit.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace shell {
class DlgMeldung;
}

namespace pages {

class DlgKurzwahlen;

class DlgOptionenKurzwahl : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 220;
  enum Choice { kPrint = 0, kExport = 1, kImport = 2, kDeleteAll = 3 };

  explicit DlgOptionenKurzwahl(DlgKurzwahlen* parent);

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  int GetChoice() const { return m_nChoice; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ReadChoice();

  HeadingStatic m_Heading;
  shell::KStatic m_Print;
  shell::KStatic m_ImportExport;
  shell::KStatic m_Delete;
  shell::KCheckButton m_RadioPrint;
  shell::KCheckButton m_RadioExport;
  shell::KCheckButton m_RadioImport;
  shell::KCheckButton m_RadioDelete;
  int m_nChoice = kPrint;
};

class DlgKurzwahlen : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 219;
  static constexpr int kListId = 1155;
  static constexpr int kRows = 100;

  explicit DlgKurzwahlen(QWidget* parent);
  ~DlgKurzwahlen() override;

  // Whether the device keeps its speed dials as a number block; set by the
  // program from its device link (none: record form).
  static void SetBlockModeQuery(std::function<bool()> query);

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnOK() override;
  void OnCancel() override;

  void FillList();
  void EditCell(int row, int column);
  // 1 when only an open cell edit was ended (the page stays), else 0.
  int SaveData();
  void CheckVanity(int item, int sub);
  void OnHeaderClick(int column);
  void OnOptionResult(int choice);
  void ExportImport(bool import);

  shell::KListCtrl& List() { return m_List; }
  shell::KListEdit* Editor() const { return m_pEdit.data(); }
  DlgOptionenKurzwahl* Options() const { return m_pOptionen.data(); }
  shell::DlgMeldung* Meldung() const { return m_pMeldung.data(); }
  static int LastSortColumn() { return s_nSortColumn; }
  bool IsDescending() const { return m_bDescending != 0; }
  bool IsListHidden() const { return m_bListHidden != 0; }
  // The speed-dial index (item data) of a displayed row; -1 when none.
  int RowIndex(int row) const;
  int SelectionMark() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void OnDoubleClick(int row, int column);
  bool OnKeyDown(unsigned vk);
  void OpenOptions();
  void CloseOptions();
  void CloseEditor();
  void ShowList(bool show);
  // The message panel over the page for a question or a result.
  void ShowMeldung(unsigned heading, unsigned title, unsigned text, int step);
  void OnMeldungAnswer(unsigned button);
  // Ends the page: hide and UM_PAGE_DONE with `message` to the parent.
  void Finish(unsigned message);
  void FinishPending();
  // The page's info text and bar again after a panel over it closed.
  void RestoreBar();

  unsigned m_bDescending = 0;
  int m_nEditItem = -1;
  int m_nEditSubItem = -1;
  QPointer<shell::KListEdit> m_pEdit;
  QPointer<DlgOptionenKurzwahl> m_pOptionen;
  QPointer<shell::DlgMeldung> m_pMeldung;
  HeadingStatic m_Heading;
  shell::KListCtrl m_List;
  uint8_t m_bListHidden = 0;
  bool m_bShown = false;
  bool m_bInitialised = false;
  // An option chosen with "OK" is on its way: the page's own end waits for it.
  bool m_bOptionPending = false;
  unsigned m_nPendingDone = 0;  // the UM_PAGE_DONE held back (0: none)
  int m_nMeldungStep = 0;       // what the message panel's answer continues

  static int s_nSortColumn;
};

}  // namespace pages
