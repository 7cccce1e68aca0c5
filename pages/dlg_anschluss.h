// DlgAnschluss: the page of internal port p (1032 for port 0, 1033 for port
// 1). A summary of the port's twelve settings, each label a link that opens
// the sub-dialog editing that setting in place of the summary; the
// sub-dialog stores on "OK" and reports back, and the summary returns. Two
// buttons over the port pictures switch between the two port pages. UI
// thread only.
#pragma once

#include <array>

#include "pages/page_base.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"
#include "shell/picture.h"

namespace pages {

class CPortSubDialog;

// A value of the summary, drawn greyed while its item is disabled.
class ValueText : public shell::KStatic {
 public:
  using KStatic::KStatic;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class DlgAnschluss : public CPage {
 public:
  static constexpr int kTemplateId = 244;
  static constexpr int kItems = 12;
  static constexpr int kFirstItemId = 1064;
  static constexpr int kValueIds[kItems] = {1017, 1018, 1020, 1019, 1021, 1022,
                                            1023, 1024, 1025, 1026, 1027, 1028};
  static constexpr unsigned TIMER_RELAYOUT = 155;  // + p
  // The terminal line of the two-socket port is cut to this many characters.
  static constexpr int kTerminalChars = 36;

  DlgAnschluss(QWidget* parent, int port);
  ~DlgAnschluss() override;

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnTimer(unsigned id) override;
  // Enter and Escape do nothing on the summary.
  void OnOK() override {}
  void OnCancel() override {}

  int Port() const { return m_nPort; }
  void OpenItem(unsigned item_id);
  void ShowSummary(bool show);
  void UpdateSummary();
  bool IsSubDialogShown() const { return m_bSubShown; }
  CPortSubDialog* OpenSub() const;
  ValueText& Value(int item) { return m_Value[static_cast<std::size_t>(item)]; }
  shell::KWhiteButton& Link(int item) { return m_Link[static_cast<std::size_t>(item)]; }
  bool IsItemEnabled(int item) const { return m_Link[static_cast<std::size_t>(item)].GetState() != 1; }

 protected:
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void Relayout();

  int m_nPort;
  QRect m_rcWindow;
  QRect m_rcClient;
  bool m_bSubShown = false;
  std::array<shell::KFlatButton, 2> m_PortButton;
  shell::KStatic m_Heading;
  shell::KStatic m_SubHeading;
  std::array<ValueText, kItems> m_Value;
  std::array<shell::KWhiteButton, kItems> m_Link;
  std::array<CPicture, 2> m_PortPicture;
  std::array<QRect, 2> m_rcPortPicture;
};

// The summary's terminal line of a two-socket port: "N: <main>, F: <second>"
// cut to 36 characters with "..." after the cut.
QString TerminalLine(const QString& main_type, const QString& second_type);

}  // namespace pages
