// Calls that workers make on the shell's windows, carried over to the UI
// thread. Widgets are touched on the UI thread only: from another thread a
// call without an answer is queued (it runs in posting order with the
// messages posted before it, and is dropped when the window is gone first);
// a call whose answer the caller needs is sent and waited for through the
// window's SendMessage, which gives up with 0 once the UI thread stops
// cross-thread sends at exit.
#pragma once

#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <functional>
#include <utility>

namespace shell {

inline bool OnUiThread(const QObject* obj) {
  return QThread::currentThread() == obj->thread();
}

// Runs `f` now on the UI thread, else queues it for `obj`'s thread.
template <class F>
void RunOnUi(QObject* obj, F&& f) {
  if (OnUiThread(obj)) {
    f();
  } else {
    QMetaObject::invokeMethod(obj, std::forward<F>(f), Qt::QueuedConnection);
  }
}

}  // namespace shell

#include "shell/wnd.h"

namespace shell {

// The private message that carries a blocking call to a window's WindowProc.
inline constexpr unsigned WM_UI_CALL = 0x8001;

using UiCall = std::function<LRESULT()>;

// Runs `f` on the UI thread and returns its result: at once on the UI
// thread, else through target->SendMessage (0 when the send is refused). The
// target's WindowProc passes WM_UI_CALL to HandleUiCall.
inline LRESULT CallOnUi(MessageTarget* target, const UiCall& f) {
  if (OnUiThread(target->Widget())) return f();
  return target->SendMessage(WM_UI_CALL, 0, reinterpret_cast<LPARAM>(&f));
}

// For WindowProc: true (with *result) when `msg` is a carried call.
inline bool HandleUiCall(const Msg& msg, LRESULT* result) {
  if (msg.message != WM_UI_CALL || msg.lParam == 0) return false;
  *result = (*reinterpret_cast<const UiCall*>(msg.lParam))();
  return true;
}

}  // namespace shell
