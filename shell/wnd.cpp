/*
 * Implements messages, timers, visibility and dialogs for the shell's windows. A posted message
 * becomes a Qt event that HandleEvent dispatches through the pre-translate chain, while a sent one
 * goes straight to WindowProc. A send or call from another thread queues an event and blocks on a
 * shared SendState until the UI thread completes it. The registry knows the blocked callers, so
 * StopCrossThreadSends can release them before workers are joined. Dialogs build on this, with
 * DoModal running a local event loop that EndDialog quits.
 */
#include "shell/wnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "shell/shell_ids.h"
#include "shell/thread_fence.h"
#include "shell/timer_service.h"

namespace shell {
namespace {

// One blocking send from another thread: the sender waits until the UI
// thread has run WindowProc, or the send is cancelled.
struct SendState {
  // Guards done and result, which the sender and the completing thread share.
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  LRESULT result = 0;

  void Complete(LRESULT r) {
    {
      std::lock_guard<std::mutex> lock(mu);
      // The first completion wins. An event's destructor can therefore always report 0: after a
      // normal delivery the real result stands.
      if (done) return;
      done = true;
      result = r;
    }
    cv.notify_all();
  }
};

// The sends now waiting, so that a stop releases them all.
class SendRegistry {
 public:
  bool Add(const std::shared_ptr<SendState>& s) {
    std::lock_guard<std::mutex> lock(mu_);
    // Checked under the same lock that SetStopped takes, so a send is either refused or already in
    // the set that the stop releases.
    if (stopped_) return false;
    waiting_.insert(s);
    return true;
  }
  void Remove(const std::shared_ptr<SendState>& s) {
    std::lock_guard<std::mutex> lock(mu_);
    waiting_.erase(s);
  }
  void SetStopped(bool stop) {
    // The waiting sends are moved out under the lock and completed after it, so woken senders can
    // call Remove without waiting for the loop.
    std::set<std::shared_ptr<SendState>> release;
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopped_ = stop;
      if (stop) release.swap(waiting_);
    }
    for (const auto& s : release) s->Complete(0);
  }

 private:
  std::mutex mu_;
  bool stopped_ = false;
  std::set<std::shared_ptr<SendState>> waiting_;
};

SendRegistry& Registry() {
  // Never deleted, so a thread still sending at exit finds it intact.
  static SendRegistry* registry = new SendRegistry;
  return *registry;
}

QEvent::Type SendEventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// A send carried to the UI thread. Qt deletes an undelivered event when its
// window is destroyed or the application ends; the sender is released then.
class SendEvent final : public QEvent {
 public:
  SendEvent(const Msg& msg, std::shared_ptr<SendState> state)
      : QEvent(SendEventType()), msg_(msg), state_(std::move(state)) {}
  ~SendEvent() override { state_->Complete(0); }
  const Msg& msg() const { return msg_; }
  SendState& state() { return *state_; }

 private:
  Msg msg_;
  std::shared_ptr<SendState> state_;
};

QEvent::Type CallEventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// A call carried to the UI thread. Dropped unrun (the application ends), it
// releases its caller.
class CallEvent final : public QEvent {
 public:
  CallEvent(std::function<void()> fn, std::shared_ptr<SendState> state)
      : QEvent(CallEventType()), fn_(std::move(fn)), state_(std::move(state)) {}
  ~CallEvent() override { state_->Complete(0); }

  void Run() {
    // A released caller has left: its fn must not run any more.
    {
      std::lock_guard<std::mutex> lock(state_->mu);
      if (state_->done) return;
    }
    fn_();
    // 1 tells the caller that fn ran; a dropped or stopped call leaves 0.
    state_->Complete(1);
  }

 private:
  std::function<void()> fn_;
  std::shared_ptr<SendState> state_;
};

// Gives calls a target of their own, so they do not depend on any window staying alive.
class CallReceiver final : public QObject {
 protected:
  bool event(QEvent* e) override {
    CrossThreadFence();
    if (e->type() != CallEventType()) return QObject::event(e);
    static_cast<CallEvent*>(e)->Run();
    return true;
  }
};

// The receiver of calls, living on the UI thread; made by the first caller.
QObject* CallTarget(QCoreApplication* app) {
  // Two workers may be the first caller at the same time.
  static std::mutex mu;
  static CallReceiver* receiver = nullptr;
  std::lock_guard<std::mutex> lock(mu);
  if (receiver == nullptr) {
    receiver = new CallReceiver;
    // The receiver is created on the calling thread; without the move its events would be
    // delivered there and not on the UI thread.
    receiver->moveToThread(app->thread());
  }
  return receiver;
}

}  // namespace

void StopCrossThreadSends(bool stop) {
  Registry().SetStopped(stop);
}

bool RunOnUiThread(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // Waiting here on the UI thread would block the very loop that has to run the call.
  if (QThread::currentThread() == app->thread()) {
    fn();
    return true;
  }
  auto state = std::make_shared<SendState>();
  if (!Registry().Add(state)) return false;
  auto* event = new CallEvent(fn, state);
  CrossThreadFence();
  QCoreApplication::postEvent(CallTarget(app), event);
  bool ran;
  {
    std::unique_lock<std::mutex> lock(state->mu);
    // The condition also covers a call that finished before the wait began, and wake-ups without
    // cause.
    state->cv.wait(lock, [&] { return state->done; });
    ran = state->result == 1;
  }
  // Does nothing when a stop has already emptied the set.
  Registry().Remove(state);
  return ran;
}

MessageTarget::~MessageTarget() {
  // Timers are keyed by this pointer and would otherwise fire into a destroyed window.
  TimerService::Default().StopAll(this);
}

bool MessageTarget::PreTranslateMessage(const Msg&) {
  return false;
}

LRESULT MessageTarget::WindowProc(const Msg& msg) {
  // An override that does not pass WM_TIMER on to here gets no OnTimer calls.
  if (msg.message == WM_TIMER) OnTimer(static_cast<unsigned>(msg.wParam));
  return 0;
}

void MessageTarget::OnTimer(unsigned) {}
void MessageTarget::OnShowWindow(bool) {}

void MessageTarget::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  auto* event = new MessageEvent(Msg{message, wParam, lParam, {}, self_});
  CrossThreadFence();
  // Qt owns the event from here on and deletes it after delivery.
  QCoreApplication::postEvent(self_, event);
}

LRESULT MessageTarget::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  const Msg msg{message, wParam, lParam, {}, self_};
  // On the window's own thread this is a plain call, so it overtakes messages posted earlier.
  // Across threads the send waits its turn in the event queue.
  if (QThread::currentThread() == self_->thread()) return WindowProc(msg);
  if (QCoreApplication::instance() == nullptr) return 0;
  auto state = std::make_shared<SendState>();
  // A result of 0 can mean a refused or dropped send as well as a WindowProc that returned 0.
  if (!Registry().Add(state)) return 0;
  auto* event = new SendEvent(msg, state);
  CrossThreadFence();
  QCoreApplication::postEvent(self_, event);
  LRESULT result;
  {
    std::unique_lock<std::mutex> lock(state->mu);
    state->cv.wait(lock, [&] { return state->done; });
    result = state->result;
  }
  Registry().Remove(state);
  return result;
}

// Returning true keeps the event from Qt's own handling in CWndT::event; false lets Qt have it.
bool MessageTarget::HandleEvent(QEvent* event) {
  CrossThreadFence();
  if (event->type() == MessageEventType()) {
    const Msg& msg = static_cast<MessageEvent*>(event)->msg();
    TraceMessageLine(self_->objectName().toStdString() + " <- " + FormatMessage(msg));
    DispatchMessage(self_, msg);
    return true;
  }
  if (event->type() == SendEventType()) {
    auto* send = static_cast<SendEvent*>(event);
    send->state().Complete(WindowProc(send->msg()));
    return true;
  }
  return false;
}

void MessageTarget::AfterEvent(QEvent* event) {
  if (event->type() == QEvent::FocusIn) WindowProc(Msg{WM_SETFOCUS, 0, 0, {}, self_});
  if (event->type() == QEvent::FocusOut) WindowProc(Msg{WM_KILLFOCUS, 0, 0, {}, self_});
}

unsigned MessageTarget::SetTimer(unsigned id, unsigned elapse_ms) {
  TimerService::Default().Start(this, id, elapse_ms);
  return id;
}

bool MessageTarget::KillTimer(unsigned id) {
  return TimerService::Default().Stop(this, id);
}

bool MessageTarget::ShowWindow(bool show) {
  // Uses the window's own flag, not its visibility on screen: a child never hidden inside a hidden
  // parent already counts as shown, so ShowWindow(true) then neither changes it nor calls
  // OnShowWindow.
  const bool was = !self_->isHidden();
  if (show == was) return was;
  self_->setVisible(show);
  TraceMessageLine(self_->objectName().toStdString() + (show ? " shown" : " hidden"));
  OnShowWindow(show);
  return was;
}

int MessageTarget::GetDlgCtrlID() const {
  // Gives 0 when the name is empty or not a number.
  return self_->objectName().toInt();
}

void MessageTarget::SetDlgCtrlID(int id) {
  self_->setObjectName(QString::number(id));
}

QWidget* MessageTarget::GetDlgItem(int id) const {
  return self_->findChild<QWidget*>(QString::number(id));
}

void MessageTarget::MoveWindow(const QRect& rect) {
  // The size is fixed first, because the limits of an earlier fixed size would hold setGeometry to
  // the old size.
  self_->setFixedSize(rect.size());
  self_->setGeometry(rect);
}

QRect MessageTarget::GetWindowRect() const {
  // Starts at the client area's corner, so a top-level window's frame is not included.
  return QRect(self_->mapToGlobal(QPoint(0, 0)), self_->size());
}

CDialog::CDialog(QWidget* parent, int id) : CWndT<QWidget>(parent, id) {}

void CDialog::Create() {
  ended_ = false;
  // EndDialog may be called inside OnInitDialog; the dialog then stays hidden even if that returns
  // true.
  if (OnInitDialog() && !ended_) ShowWindow(true);
}

int CDialog::DoModal() {
  ended_ = false;
  // Must be set before the window is shown to take effect. A dialog embedded as a child does not
  // block the other windows.
  if (isWindow()) setWindowModality(Qt::ApplicationModal);
  // Unlike in Create, the return value is ignored; only EndDialog prevents showing.
  OnInitDialog();
  if (ended_) return result_;
  ShowWindow(true);
  // A handler may delete the dialog while the loop runs. The pointer then turns null, no member
  // may be touched, and the caller gets IDCANCEL.
  QPointer<CDialog> self = this;
  QEventLoop loop;
  loop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  if (!self) return IDCANCEL;
  loop_ = nullptr;
  return result_;
}

void CDialog::EndDialog(int result) {
  ended_ = true;
  // Stored before the loop is told to quit, since DoModal returns it afterwards. A modeless dialog
  // has no loop and is just hidden, not deleted.
  result_ = result;
  ShowWindow(false);
  if (loop_ != nullptr) loop_->quit();
}

// Keys typed in a child control arrive here too, as pre-translation climbs from the target to the
// top-level window. An override that does not call this loses the Enter and Escape handling.
bool CDialog::PreTranslateMessage(const Msg& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.wParam == VK_RETURN) {
    OnOK();
    return true;
  }
  if (msg.wParam == VK_ESCAPE) {
    OnCancel();
    return true;
  }
  return false;
}

}  // namespace shell
