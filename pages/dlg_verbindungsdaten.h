// The single calls of the charge table ("Einzelgesprächsdaten") with
// sorting and its options (print in the order shown, archive as text,
// delete all after the message panel's confirmation), and the price of one
// tariff unit. Sub-dialogs of the call-data hub: each reports
// UM_SUBDLG_CLOSED to its parent. UI thread only.
#pragma once

#include <QPointer>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class CChargeList;

namespace shell {
class DlgMeldung;
}

// The charge table of the running program (null when there is none).
extern CChargeList* gpChargeList;

namespace pages {

class DlgOptionenVerbindungsdaten : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 227;
  enum Choice { kPrint = 0, kArchive = 1, kDeleteAll = 2 };

  explicit DlgOptionenVerbindungsdaten(QWidget* parent);

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  int GetChoice() const { return m_nChoice; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  HeadingStatic m_Heading;
  shell::KStatic m_Print;
  shell::KStatic m_Archive;
  shell::KStatic m_Delete;
  shell::KCheckButton m_RadioPrint;
  shell::KCheckButton m_RadioArchive;
  shell::KCheckButton m_RadioDelete;
  int m_nChoice = kPrint;
};

class DlgVerbindungsdaten : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 226;
  static constexpr int kListId = 1168;
  static constexpr unsigned kResultKept = 1059;
  static constexpr unsigned kResultDeleted = 1061;

  explicit DlgVerbindungsdaten(QWidget* parent);
  ~DlgVerbindungsdaten() override;

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  void FillList();
  void OnHeaderClick(int column);
  void OnOptionResult(int choice);
  void Print();

  shell::KListCtrl& List() { return m_List; }
  DlgOptionenVerbindungsdaten* Options() const { return m_pOptionen.data(); }
  shell::DlgMeldung* Meldung() const { return m_pMeldung.data(); }
  unsigned GetResult() const { return m_nResult; }
  bool IsDescending() const { return m_bDescending != 0; }
  static int LastSortColumn() { return s_nSortColumn; }
  static void ResetSortColumn() { s_nSortColumn = -1; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ShowList(bool show);
  void CloseOptions();
  void ColumnHelp(const shell::Msg& msg);
  void AskDeleteAll();

  unsigned m_bDescending = 0;
  unsigned m_nResult = kResultKept;
  QPointer<DlgOptionenVerbindungsdaten> m_pOptionen;
  QPointer<shell::DlgMeldung> m_pMeldung;
  HeadingStatic m_Heading;
  shell::KListCtrl m_List;
  shell::KStatic m_SubHeading;
  bool m_bInitialised = false;

  static int s_nSortColumn;
};

class DlgTarifEinheit : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 223;
  static constexpr int kEditId = 1153;

  explicit DlgTarifEinheit(QWidget* parent);

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

  shell::KEdit& Edit() { return m_Edit; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  uint8_t m_bLoading = 0;
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  shell::KStatic m_Label;
  shell::KStatic m_Unit;
  shell::KEdit m_Edit;
};

// The price of a tariff unit as the page shows it ("%2.3f" with a decimal
// point whatever the locale) and as it reads it back (the C library's
// decimal conversion in the "C" locale: the number up to the first other
// character, 0 for no number).
std::string FormatUnitPrice(double price);
double ParseUnitPrice(const std::string& text);

}  // namespace pages
