// Window messages on Qt: a posted (message, wParam, lParam) is one custom
// event; registered messages get process-wide ids from their names.
#pragma once

#include <QEvent>

#include "isdnlib/isdn_notify.h"

namespace r7 {

enum : unsigned { WM_COMMAND = 0x0111 };

class WinMessageEvent final : public QEvent {
 public:
  WinMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
      : QEvent(EventType()), m_nMessage(message), m_wParam(wParam), m_lParam(lParam) {}
  static QEvent::Type EventType();

  unsigned m_nMessage;
  WPARAM m_wParam;
  LPARAM m_lParam;
};

// The id of the message named `name`, the same for every call with that name
// (0xC000 and up). Any thread.
unsigned RegisterWindowMessage(const char* name);

}  // namespace r7
