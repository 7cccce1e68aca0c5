// DlgProgress: the progress page (page 1041) of the page container.
//
// A mode (SetMode) sets its three lines; positions (SetPos) move the bar.
// The page ends at 100 (unless auto-hide is off: firmware and music on hold)
// and always at -1: it hides and requests its return page from its parent
// (UM_REQUEST, wParam the return page), which then becomes 1030 again. While
// it is the target, the bar's messages are taken without effect.
//
// UI thread; SetMode, SetPos, SetReturnPage, SetAutoHide (queued) and Step
// (waits for the answer) may also be called from a worker. The container sets gpProgress.
#pragma once

#include <QProgressBar>

#include "shell/k_static.h"
#include "shell/wnd.h"

namespace shell {

class DlgProgress : public CDialog {
 public:
  static constexpr int kTemplateId = 209;
  static constexpr int kHeadingId = 1006;
  static constexpr int kTitleId = 1150;
  static constexpr int kTextId = 1104;
  static constexpr int kBarId = 1165;
  static constexpr unsigned kTitleString = 10021;

  explicit DlgProgress(QWidget* parent);

  void SetTexts(unsigned heading_id, unsigned title_id, unsigned text_id);
  void SetMode(int mode);
  void SetPos(int pos);
  // Advances by n (by 1 from 100 - n on) and returns the new position; a
  // step to 100 or more changes nothing and returns the old one.
  int Step(int n);
  void SetReturnPage(int page_id);
  int GetReturnPage() const { return m_nReturnPage; }
  int GetPos() const;
  void SetAutoHide(bool on);
  bool GetAutoHide() const { return m_bAutoHide; }

  KStatic& Heading() { return m_Heading; }
  KStatic& Title() { return m_Title; }
  KStatic& Text() { return m_Text; }

  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void End();

  bool m_bAutoHide = true;
  QRect m_rcWindow;
  QRect m_rcClient;
  bool m_bRedraw = false;
  KHeadingStatic m_Heading;
  KStatic m_Title;
  KStatic m_Text;
  QProgressBar m_Bar;
  unsigned m_nHeadingId = 0;
  unsigned m_nTitleId = 0;
  unsigned m_nTextId = 0;
  int m_nReturnPage = 1030;
};

}  // namespace shell

extern shell::DlgProgress* gpProgress;
