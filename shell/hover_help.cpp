/*
 * Posts a message to the nearest widget, from the given one up through its parents, that takes
 * messages; help requests take the same way.
 */
#include "shell/hover_help.h"

#include <QCursor>

#include "shell/shell_ids.h"
#include "shell/wnd.h"

bool gbHoverTimerActive = false;
bool gbHoverHelpShown = false;

namespace shell {

void PostToWindow(QWidget* to, unsigned message, WPARAM wParam, LPARAM lParam) {
  for (QWidget* w = to; w != nullptr; w = w->parentWidget()) {
    if (auto* target = dynamic_cast<MessageTarget*>(w)) {
      // Only the first taker gets it.
      target->PostMessage(message, wParam, lParam);
      return;
    }
  }
}

void PostHelpRequest(QWidget* parent, LPARAM help_id) {
  PostToWindow(parent, UM_REQUEST, UM_INFOTEXT, help_id);
}

QPoint CursorPos() {
  return QCursor::pos();
}

}  // namespace shell
