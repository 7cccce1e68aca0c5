// DlgOption: a panel of two choices that a page creates as its own child.
//
// "OK" reports the choice once: UM_OPTION_RESULT (wParam the heading id,
// lParam 0 or 1) to the parent; "Zurück", "Abbrechen" and the help icon
// report wParam 207 with the button as lParam. Either way the panel hides.
// UI thread only.
#pragma once

#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace shell {

class DlgOption : public CPageDialog {
 public:
  static constexpr int kTemplateId = 207;
  static constexpr int kHeadingId = 1006;
  static constexpr int kInfoId = 1150;
  static constexpr int kOption1Id = 1162;
  static constexpr int kOption2Id = 1163;

  DlgOption(QWidget* parent, unsigned heading_id, unsigned info_id, unsigned option1_id, unsigned option2_id);

  // Creates the panel as a hidden child of `parent` with the first choice ticked.
  void Create(QWidget* parent);
  int GetChoice() const { return m_nChoice; }

  // Set by the owner before Create: "OK" is enabled as soon as the panel shows.
  bool m_bOkEnabled = false;

  bool PreTranslateMessage(const Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ReadChoice();

  unsigned m_nHeadingId;
  unsigned m_nInfoId;
  unsigned m_nOption1Id;
  unsigned m_nOption2Id;
  QRect m_rcWindow;
  QRect m_rcClient;
  KHeadingStatic m_Heading;
  KStatic m_Info;
  KCheckButton m_Option1;
  KCheckButton m_Option2;
  int m_nChoice = 0;
  bool m_bShown = false;
};

}  // namespace shell
