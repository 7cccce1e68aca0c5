// DlgAnruferliste: the caller list, one row per incoming call of the caller
// table, sorted by any column; "Löschen" empties the table after the message
// panel's confirmation. A sub-dialog of the more-features page: it reports
// UM_PAGE_DONE (wParam the bar message, lParam 1059, or 1061 once the list
// was deleted) and stores nothing.
//
// Each row keeps its call time, so "Zeitpunkt" sorts by the real time
// whatever the locale's date format. UI thread only.
#pragma once

#include <QPointer>
#include <QStringList>
#include <ctime>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class CCallDatabase;

namespace shell {
class DlgMeldung;
}

// The caller table of the running program (null when there is none).
extern CCallDatabase* gpCallDatabase;

namespace pages {

class DlgAnruferliste : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 237;
  static constexpr int kListId = 1155;
  static constexpr unsigned kResultKept = 1059;
  static constexpr unsigned kResultDeleted = 1061;

  explicit DlgAnruferliste(QWidget* parent);
  ~DlgAnruferliste() override;

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnOK() override;
  void OnCancel() override;

  void FillList();
  void ShowList(bool show);
  void AskDeleteAll();
  void OnHeaderClick(int column);

  shell::KListCtrl& List() { return m_List; }
  shell::DlgMeldung* Meldung() const { return m_pMeldung.data(); }
  unsigned GetResult() const { return m_nResult; }
  bool IsListHidden() const { return m_bListHidden != 0; }
  bool IsDescending() const { return m_bDescending != 0; }
  static int LastSortColumn() { return s_nSortColumn; }
  const QStringList& SortTexts() const { return m_SortTexts; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void CloseMeldung();
  void ColumnHelp(const shell::Msg& msg);

  QPointer<shell::DlgMeldung> m_pMeldung;
  uint8_t m_bDescending = 0;
  HeadingStatic m_Heading;
  shell::KListCtrl m_List;
  QStringList m_SortTexts;  // "number\ntime\nMSN" per row; item data = index
  unsigned m_nResult = kResultKept;
  uint8_t m_bListHidden = 0;
  bool m_bInitialised = false;

  static int s_nSortColumn;
};

}  // namespace pages
