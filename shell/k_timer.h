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

// The two timers of one control, on the window `Base`.
template <class Base>
class KHoverTimers : public CWndT<Base> {
 public:
  explicit KHoverTimers(QWidget* parent = nullptr, int id = 0) : CWndT<Base>(parent, id) {}
  ~KHoverTimers() override { KillTimers(); }

 protected:
  // The hover timer is the program's one: only one control runs it at a
  // time. False (and the poll timer started) while another one runs.
  bool StartHoverTimer() {
    if (gbHoverTimerActive) {
      if (m_nPollTimer == 0) m_nPollTimer = this->SetTimer(TIMER_POLL, kPollMs);
      return false;
    }
    m_nHoverTimer = this->SetTimer(TIMER_HOVER, kHoverMs);
    gbHoverTimerActive = true;
    return true;
  }
  void KillHoverTimer() {
    if (m_nHoverTimer == 0) return;
    this->KillTimer(TIMER_HOVER);
    m_nHoverTimer = 0;
    gbHoverTimerActive = false;
  }
  void KillPollTimer() {
    if (m_nPollTimer == 0) return;
    this->KillTimer(TIMER_POLL);
    m_nPollTimer = 0;
  }
  void KillTimers() {
    KillHoverTimer();
    KillPollTimer();
  }
  void OnShowWindow(bool show) override {
    if (!show) KillTimers();
  }

  unsigned m_nHoverTimer = 0;
  unsigned m_nPollTimer = 0;
};

class KTimerButton : public KHoverTimers<QPushButton> {
 public:
  explicit KTimerButton(QWidget* parent = nullptr, int id = 0) : KHoverTimers<QPushButton>(parent, id) {}

  void SetHelpId(int id) { m_nHelpId = id; }
  int GetHelpId() const { return m_nHelpId; }
  int GetHoverState() const { return m_nState; }

 protected:
  // A mouse move inside the control.
  void HoverStart();
  void ShowHelp();
  // The mouse left: idle, both timers gone.
  void HoverEnd();

  void OnTimer(unsigned id) override;

  int m_nState = 0;  // 0 idle, 2 hovering
  int m_nHelpId = 0;
  QRect m_rcWindow;
};

class KTimerWnd : public KHoverTimers<QWidget> {
 public:
  explicit KTimerWnd(QWidget* parent = nullptr, int id = 0) : KHoverTimers<QWidget>(parent, id) {}

  void SetHelpId(int id) { m_nHelpId = id; }
  int GetHelpId() const { return m_nHelpId; }

 protected:
  // A child of `parent` at `rect` whose control id is the message id.
  void AttachAsControl(QWidget* parent, const QRect& rect, unsigned message_id, int help_id);
  // Runs in state 2 only (the subclass sets it on the first mouse move).
  void HoverStart();
  // Posts the help id in state 2, else -2 unless a hover help is shown.
  void ShowHelp();

  void OnTimer(unsigned id) override;

  int m_nState = 1;
  QRect m_rcWindow;
  int m_nHelpId = 0;
  int m_nHelpIdSaved = 0;
  unsigned m_nMessageId = 0;
};

}  // namespace shell
