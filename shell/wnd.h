// The base of every window of the shell: a QWidget (or any QWidget subclass)
// that takes posted messages, pre-translates the messages and input of its
// children, has timers by id, explicit show/hide notifications, its control
// id as objectName and a fixed geometry.
//
//   class DlgFoo : public shell::CDialog {
//     bool PreTranslateMessage(const shell::Msg& m) override;   // routing hook
//     shell::LRESULT WindowProc(const shell::Msg& m) override;  // own handler
//     void OnTimer(unsigned id) override;
//     void OnShowWindow(bool show) override;                   // "shown"/"hidden"
//   };
//
// Qt's own controls take the same base: class KEdit : public CWndT<QLineEdit>.
// Pre-translation walks from the target up to its top-level window.
//
// Threads: PostMessage and SendMessage may be called from any thread while
// the window exists; everything else on the UI thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

#include "shell/message.h"

class QEventLoop;

namespace shell {

// A rectangle given as left, top, right, bottom (right and bottom exclusive),
// the form the layout tables use.
constexpr QRect Ltrb(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}
// The exclusive right and bottom edges of a rectangle.
constexpr int RightOf(const QRect& r) {
  return r.x() + r.width();
}
constexpr int BottomOf(const QRect& r) {
  return r.y() + r.height();
}

// The message side of a window, mixed into a QWidget by CWndT.
class MessageTarget {
 public:
  explicit MessageTarget(QWidget* self) : self_(self) {}
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  QWidget* Widget() const { return self_; }

  // Offered every message posted to this window or to a window below it, and
  // every mouse and key input on a widget below it, before the target's
  // WindowProc. Return true to consume it. Default: false.
  virtual bool PreTranslateMessage(const Msg& msg);
  // The window's own handler of a message no hook consumed, and of sent
  // messages. Default: WM_TIMER calls OnTimer(wParam); the result is 0.
  virtual LRESULT WindowProc(const Msg& msg);
  virtual void OnTimer(unsigned id);
  // Called by ShowWindow when the window's visibility changes (Qt's own
  // show and hide events do not call it).
  virtual void OnShowWindow(bool show);

  // Queues the message for this window; delivered by the UI thread's event
  // loop through the pre-translate chain. Any thread.
  void PostMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Calls WindowProc (no pre-translation) and returns its result. From
  // another thread: waits until the UI thread has run it; returns 0 at once
  // when the window is destroyed first or sends are stopped (StopCrossThreadSends).
  LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Timer `id` fires every `elapse_ms` on the timer service (timer_service.h)
  // as WM_TIMER with wParam id; setting an id again restarts it. Returns id.
  unsigned SetTimer(unsigned id, unsigned elapse_ms);
  // False when no such timer was set.
  bool KillTimer(unsigned id);

  // Shows or hides the window; when that changes its own visibility flag,
  // OnShowWindow follows. Returns whether the flag was set before. As in Qt, a
  // child is visible with its parent until hidden: a window that starts hidden
  // (a page) hides itself when it is created.
  bool ShowWindow(bool show);
  // The window's own visibility flag (parents not considered).
  bool IsVisibleFlag() const { return !self_->isHidden(); }
  bool IsWindowVisible() const { return self_->isVisible(); }

  int GetDlgCtrlID() const;
  void SetDlgCtrlID(int id);
  // The nearest descendant whose control id is `id`, or null.
  QWidget* GetDlgItem(int id) const;
  // Moves the window to `rect` in its parent's coordinates and fixes its size.
  void MoveWindow(const QRect& rect);
  // Window rectangle in screen coordinates; client rectangle at (0, 0).
  QRect GetWindowRect() const;
  QRect GetClientRect() const { return self_->rect(); }
  void Invalidate() { self_->update(); }

  // Handles the message and send events; CWndT::event calls it first.
  bool HandleEvent(QEvent* event);
  // After Qt's own handling: the window gaining or losing the keyboard focus
  // calls WindowProc with WM_SETFOCUS / WM_KILLFOCUS. A window that ends
  // itself there uses deleteLater.
  void AfterEvent(QEvent* event);

 private:
  QWidget* self_;
};

// Stops (true) or allows again (false) sends from other threads: a worker
// blocked in SendMessage or RunOnUiThread, or calling later, is released at
// once (0 / false). Called on the UI thread, which stops them before it joins
// workers at exit; tests allow them again.
void StopCrossThreadSends(bool stop);

// Runs `fn` on the UI thread: at once on it, else queued there while the
// caller waits. False (fn not run) when the application ends first or sends
// are stopped. Any thread.
bool RunOnUiThread(const std::function<void()>& fn);

template <class Base>
class CWndT : public Base, public MessageTarget {
 public:
  // `id` becomes the objectName; 0 leaves it empty.
  explicit CWndT(QWidget* parent = nullptr, int id = 0) : Base(parent), MessageTarget(this) {
    if (id != 0) SetDlgCtrlID(id);
    InstallInputRouting();
  }

 protected:
  bool event(QEvent* e) override {
    if (HandleEvent(e)) return true;
    // A deferred delete destroys this window inside Base::event.
    const bool deleting = e->type() == QEvent::DeferredDelete;
    const bool handled = Base::event(e);
    if (!deleting) AfterEvent(e);
    return handled;
  }
};

using CWnd = CWndT<QWidget>;

// A dialog: modeless (Create) or modal (DoModal). Enter and Escape on the
// dialog or its controls call OnOK and OnCancel.
class CDialog : public CWndT<QWidget> {
 public:
  explicit CDialog(QWidget* parent = nullptr, int id = 0);

  // Modeless: OnInitDialog, then shown when it returns true.
  void Create();
  // Modal: OnInitDialog, shown, then runs a local event loop until EndDialog;
  // returns EndDialog's result (at once when OnInitDialog ended it).
  int DoModal();
  void EndDialog(int result);
  bool IsEnded() const { return ended_; }
  int GetResult() const { return result_; }

  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  bool PreTranslateMessage(const Msg& msg) override;

 private:
  QEventLoop* loop_ = nullptr;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace shell
