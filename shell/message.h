// The window messages the shell routes: a (message, wParam, lParam) triple,
// optionally with the screen position of the mouse input it came from.
//
// A posted message travels as one custom QEvent to its target window. When
// the event loop delivers it, the target and then each parent up to (and
// including) its top-level window are offered it through PreTranslateMessage
// (wnd.h); the first that returns true consumes it. When none does, the
// target's own WindowProc handles it. Mouse and key input on any widget below
// a window is offered to the same chain first (see InstallInputRouting).
#pragma once

#include <QEvent>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace shell {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// The system message numbers the windows react to.
enum : unsigned {
  WM_NULL = 0x0000,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_SHOWWINDOW = 0x0018,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_TIMER = 0x0113,
  WM_MOUSEFIRST = 0x0200,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MOUSEWHEEL = 0x020A,
  WM_MOUSELAST = 0x020A,
  WM_MOUSEHOVER = 0x02A1,
  WM_MOUSELEAVE = 0x02A3,
};

// Virtual key codes carried in wParam of WM_KEYDOWN / WM_KEYUP. Letters and
// digits are their upper-case ASCII codes.
enum : unsigned {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_DELETE = 0x2E,
  VK_F1 = 0x70,
};

// Dialog results and message box answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

struct Msg {
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Mouse messages: the pointer in screen (global) coordinates; lParam then
  // holds the client position as (y << 16) | x. Other messages: (0, 0).
  QPoint pt;
  // The window the message is addressed to (for input: the widget under the
  // mouse or with the focus). Hooks above it tell their own messages by it.
  QWidget* hwnd = nullptr;
};

constexpr LPARAM MakeLParam(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}
constexpr int LoWord(LPARAM l) {
  return static_cast<std::int16_t>(l & 0xFFFF);
}
constexpr int HiWord(LPARAM l) {
  return static_cast<std::int16_t>((l >> 16) & 0xFFFF);
}
constexpr bool IsMouseMessage(unsigned m) {
  return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}

// The event type of a posted message. Registered once; stable for the run.
QEvent::Type MessageEventType();

class MessageEvent final : public QEvent {
 public:
  explicit MessageEvent(const Msg& msg);
  ~MessageEvent() override;
  const Msg& msg() const { return msg_; }

 private:
  Msg msg_;
};

// Posted messages not yet delivered (or dropped with their window). Any thread.
int PendingMessages();
// Delivers posted events until no posted message is pending, at most
// `max_rounds` rounds (a window that posts to itself for ever stops there).
// Tests drive the shell with it. UI thread only.
void PumpMessages(int max_rounds = 100);

// Offers `msg` to the pre-translate hooks from `target` up to its top-level
// window, then to `target`'s WindowProc. Returns the WindowProc result, 0 when
// a hook consumed it or no window takes messages. A message without hwnd is
// addressed to `target`. UI thread only.
LRESULT DispatchMessage(QWidget* target, const Msg& msg);

// Offers `msg` to the pre-translate hooks only, from `target` up. True when one
// consumed it. UI thread only.
bool WalkPreTranslateTree(QWidget* target, const Msg& msg);

// Mouse (move, buttons, double click, wheel), key and leave input on any
// widget that has a window of the shell at or above it is turned into the
// matching message and offered to the pre-translate hooks before Qt delivers
// it; a consumed input is not delivered to the widget. Installed on the
// application once (idempotent); windows install it when they are created.
// UI thread only.
void InstallInputRouting();

// A trace of the shell's traffic for golden-output tests and debugging: each
// posted message as it is delivered, "<control id> <- NAME(wParam, lParam)",
// and each change by ShowWindow, "<control id> shown" / "hidden". An empty
// function switches it off. UI thread only.
void SetMessageTrace(std::function<void(const std::string& line)> trace);
void TraceMessageLine(const std::string& line);

// The virtual key code of a Qt key (0 when it has none).
unsigned VirtualKeyOf(int qt_key);

}  // namespace shell
