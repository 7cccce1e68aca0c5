// The hover-help timers of the custom controls.
//
// While the mouse rests on a control it posts its help request (hover_help.h)
// at once and holds the info panel for 500 ms (timer 195, gbHoverTimerActive);
// a second control entered meanwhile polls every 10 ms (timer 194) until the
// first one's timer has ended and only then posts its own help.
// KTimerButton serves push buttons, KTimerWnd the owner-drawn windows
// (KFlatButton, KWhiteButton). UI thread only.
#pragma once

#include <QPushButton>

#include "shell/hover_help.h"
#include "shell/wnd.h"

namespace shell {

class KTimerButton : public CWndT<QPushButton> {
 public:
  explicit KTimerButton(QWidget* parent = nullptr, int id = 0);
  ~KTimerButton() override;

  void SetHelpId(int id) { m_nHelpId = id; }
  int GetHelpId() const { return m_nHelpId; }
  int GetHoverState() const { return m_nState; }

 protected:
  // A mouse move inside the control.
  void HoverStart();
  void ShowHelp();
  // The mouse left: idle, both timers gone.
  void HoverEnd();
  void KillTimers();

  void OnTimer(unsigned id) override;
  void OnShowWindow(bool show) override;

  int m_nState = 0;  // 0 idle, 2 hovering
  int m_nHelpId = 0;
  QRect m_rcWindow;
  unsigned m_nHoverTimer = 0;
  unsigned m_nPollTimer = 0;
};

class KTimerWnd : public CWnd {
 public:
  explicit KTimerWnd(QWidget* parent = nullptr, int id = 0);
  ~KTimerWnd() override;

  void SetHelpId(int id) { m_nHelpId = id; }
  int GetHelpId() const { return m_nHelpId; }

 protected:
  // Runs in state 2 only (the subclass sets it on the first mouse move).
  void HoverStart();
  // Posts the help id in state 2, else -2 unless a hover help is shown.
  void ShowHelp();
  void KillTimers();

  void OnTimer(unsigned id) override;
  void OnShowWindow(bool show) override;

  int m_nState = 1;
  QRect m_rcWindow;
  int m_nHelpId = 0;
  int m_nHelpIdSaved = 0;
  unsigned m_nMessageId = 0;
  unsigned m_nHoverTimer = 0;
  unsigned m_nPollTimer = 0;
};

}  // namespace shell
