/*
 * Posts hover help with gbHoverTimerActive as the turn that the controls share. HoverStart takes
 * the turn and shows the help, or leaves a poll timer running. OnTimer gives the turn up when the
 * hover timer fires, and lets a polling control in once the turn is free.
 */
#include "shell/k_timer.h"

namespace shell {

void KTimerButton::HoverStart() {
  // A polling button is still in state 0, so further calls get past this test; StartHoverTimer
  // does not start a second poll timer for them.
  if (m_nState != 0) return;
  if (StartHoverTimer()) {
    m_nState = 2;
    ShowHelp();
  }
}

void KTimerButton::ShowHelp() {
  if (m_nState != 2 || m_nHelpId == 0) return;
  gbHoverHelpShown = true;
  KillPollTimer();
  PostHelpRequest(parentWidget(), m_nHelpId);
}

void KTimerButton::HoverEnd() {
  gbHoverHelpShown = false;
  m_nState = 0;
  KillTimers();
}

void KTimerButton::OnTimer(unsigned id) {
  if (id == TIMER_HOVER) {
    KillHoverTimer();
    ShowHelp();
  } else if (id == TIMER_POLL) {
    if (gbHoverTimerActive) return;
    KillPollTimer();
    // The poll ran because the hover could not start: start it now.
    if (m_nState == 0) {
      HoverStart();
    } else {
      ShowHelp();
    }
  } else {
    KHoverTimers<QPushButton>::OnTimer(id);
  }
}

void KTimerWnd::AttachAsControl(QWidget* parent, const QRect& rect, unsigned message_id, int help_id) {
  setParent(parent);
  MoveWindow(rect);
  SetDlgCtrlID(static_cast<int>(message_id));
  m_nMessageId = message_id;
  m_nHelpId = help_id;
}

void KTimerWnd::HoverStart() {
  if (m_nState != 2) return;
  if (StartHoverTimer()) ShowHelp();
}

void KTimerWnd::ShowHelp() {
  if (m_nHelpId == 0) return;
  if (m_nState == 2) {
    gbHoverHelpShown = true;
    KillPollTimer();
    PostHelpRequest(parentWidget(), m_nHelpId);
  } else if (!gbHoverHelpShown) {
    PostHelpRequest(parentWidget(), kHelpNone);
  }
}

void KTimerWnd::OnTimer(unsigned id) {
  if (id == TIMER_HOVER) {
    KillHoverTimer();
    ShowHelp();
  } else if (id == TIMER_POLL) {
    if (gbHoverTimerActive) return;
    KillPollTimer();
    // HoverStart polls in state 2 only, so the help can be posted directly; unlike the button,
    // this window does not take the hover timer here.
    ShowHelp();
  } else {
    KHoverTimers<QWidget>::OnTimer(id);
  }
}

}  // namespace shell
