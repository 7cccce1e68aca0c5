#include "shell/k_timer.h"

namespace shell {

// Both kinds of control run the same two timers; only the conditions differ.
namespace {

struct Timers {
  MessageTarget* wnd;
  unsigned& hover;
  unsigned& poll;

  // The hover timer is the program's one: its end lets the others post.
  void KillHover() {
    if (hover == 0) return;
    wnd->KillTimer(TIMER_HOVER);
    hover = 0;
    gbHoverTimerActive = false;
  }
  void KillPoll() {
    if (poll == 0) return;
    wnd->KillTimer(TIMER_POLL);
    poll = 0;
  }
  // False when another control's timer runs: then poll instead.
  bool StartHover() {
    if (gbHoverTimerActive) {
      if (poll == 0) poll = wnd->SetTimer(TIMER_POLL, kPollMs);
      return false;
    }
    hover = wnd->SetTimer(TIMER_HOVER, kHoverMs);
    gbHoverTimerActive = true;
    return true;
  }
};

}  // namespace

KTimerButton::KTimerButton(QWidget* parent, int id) : CWndT<QPushButton>(parent, id) {}

KTimerButton::~KTimerButton() {
  KillTimers();
}

void KTimerButton::KillTimers() {
  Timers t{this, m_nHoverTimer, m_nPollTimer};
  t.KillHover();
  t.KillPoll();
}

void KTimerButton::HoverStart() {
  if (m_nState != 0) return;
  Timers t{this, m_nHoverTimer, m_nPollTimer};
  if (t.StartHover()) {
    m_nState = 2;
    ShowHelp();
  }
}

void KTimerButton::ShowHelp() {
  if (m_nState != 2 || m_nHelpId == 0) return;
  gbHoverHelpShown = true;
  Timers{this, m_nHoverTimer, m_nPollTimer}.KillPoll();
  PostHelpRequest(parentWidget(), m_nHelpId);
}

void KTimerButton::HoverEnd() {
  gbHoverHelpShown = false;
  m_nState = 0;
  KillTimers();
}

void KTimerButton::OnTimer(unsigned id) {
  Timers t{this, m_nHoverTimer, m_nPollTimer};
  if (id == TIMER_HOVER) {
    t.KillHover();
    ShowHelp();
  } else if (id == TIMER_POLL) {
    if (gbHoverTimerActive) return;
    t.KillPoll();
    // The poll started because the hover could not: start it now.
    if (m_nState == 0) {
      HoverStart();
    } else {
      ShowHelp();
    }
  } else {
    CWndT<QPushButton>::OnTimer(id);
  }
}

void KTimerButton::OnShowWindow(bool show) {
  if (!show) KillTimers();
}

KTimerWnd::KTimerWnd(QWidget* parent, int id) : CWnd(parent, id) {}

KTimerWnd::~KTimerWnd() {
  KillTimers();
}

void KTimerWnd::KillTimers() {
  Timers t{this, m_nHoverTimer, m_nPollTimer};
  t.KillHover();
  t.KillPoll();
}

void KTimerWnd::HoverStart() {
  if (m_nState != 2) return;
  Timers t{this, m_nHoverTimer, m_nPollTimer};
  if (t.StartHover()) ShowHelp();
}

void KTimerWnd::ShowHelp() {
  if (m_nHelpId == 0) return;
  if (m_nState == 2) {
    gbHoverHelpShown = true;
    Timers{this, m_nHoverTimer, m_nPollTimer}.KillPoll();
    PostHelpRequest(parentWidget(), m_nHelpId);
  } else if (!gbHoverHelpShown) {
    PostHelpRequest(parentWidget(), kHelpNone);
  }
}

void KTimerWnd::OnTimer(unsigned id) {
  Timers t{this, m_nHoverTimer, m_nPollTimer};
  if (id == TIMER_HOVER) {
    t.KillHover();
    ShowHelp();
  } else if (id == TIMER_POLL) {
    if (gbHoverTimerActive) return;
    t.KillPoll();
    ShowHelp();
  } else {
    CWnd::OnTimer(id);
  }
}

void KTimerWnd::OnShowWindow(bool show) {
  if (!show) KillTimers();
}

}  // namespace shell
