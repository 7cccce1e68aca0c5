// The hover help the custom controls share with the info panel: two
// process-wide flags, the timer ids and the help request a control posts.
//
// A control asks for its help text by posting UM_REQUEST (wParam UM_INFOTEXT,
// lParam the string id) to its parent; lParam kHelpNone (-2) says that no
// control is under the mouse any more. UI thread only.
#pragma once

#include <QWidget>

#include "shell/message.h"

namespace shell {

inline constexpr unsigned TIMER_HOVER = 195;  // 500 ms: one control's help holds the panel
inline constexpr unsigned TIMER_POLL = 194;   // 10 ms: waiting until no hover timer runs
inline constexpr unsigned kHoverMs = 500;
inline constexpr unsigned kPollMs = 10;
inline constexpr LPARAM kHelpNone = -2;

// Posts `message` to the window `to` (or its nearest ancestor that takes
// messages). Nothing when there is none. Any thread, while `to` exists.
void PostToWindow(QWidget* to, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

// The help request of a control: UM_REQUEST (UM_INFOTEXT, help_id) to `parent`.
void PostHelpRequest(QWidget* parent, LPARAM help_id);

// The mouse position in screen coordinates, as the leave handlers test it.
QPoint CursorPos();

}  // namespace shell

// A hover or hold timer runs (a control's 500 ms hover timer or the info
// panel's hold timer): other controls poll until it ends.
extern bool gbHoverTimerActive;
// A hover help text is shown in the info panel.
extern bool gbHoverHelpShown;
