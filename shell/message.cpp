/*
 * Carries window messages on top of Qt's events, by two routes. For user input, an
 * application-wide filter builds a Msg from the Qt event and offers it to PreTranslateMessage,
 * from the receiver up to its top-level window; a hook that returns true swallows the event. For
 * addressed messages, DispatchMessage takes the same walk and calls the target's WindowProc if no
 * hook took the message. A counter tied to the life of the MessageEvent objects tells PumpMessages
 * whether there is still something to deliver.
 */
#include "shell/message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <atomic>

#include "shell/thread_fence.h"
#include "shell/wnd.h"

namespace shell {

QEvent::Type MessageEventType() {
  // The static is initialised once, even when several threads call first at the same time, so all
  // of them use the same type number.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

namespace {
std::atomic<int> g_pending{0};
}  // namespace

// Counts from construction to destruction. Qt deletes a posted event after delivery, or
// undelivered when its receiver dies, so the count goes down in both cases.
MessageEvent::MessageEvent(const Msg& msg) : QEvent(MessageEventType()), msg_(msg) {
  ++g_pending;
}
MessageEvent::~MessageEvent() {
  --g_pending;
}

int PendingMessages() {
  return g_pending.load();
}

// The bound matters when called from inside a message handler: the event being delivered is not
// destroyed yet, so the count cannot reach zero there.
void PumpMessages(int max_rounds) {
  for (int i = 0; i < max_rounds && g_pending.load() > 0; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
}

bool WalkPreTranslateTree(QWidget* target, const Msg& addressed) {
  Msg msg = addressed;
  if (msg.hwnd == nullptr) msg.hwnd = target;
  QPointer<QWidget> w = target;
  while (w) {
    // The parent is read before the hook runs, because afterwards `w` may be gone. Being a
    // QPointer, it turns null if the hook destroys the parent as well. The walk ends at a
    // top-level window, so the owner of a dialog is not asked.
    QPointer<QWidget> next = w->isWindow() ? nullptr : w->parentWidget();
    // Widgets that are no MessageTarget are passed over and the walk goes on above them.
    if (auto* t = dynamic_cast<MessageTarget*>(w.data()); t != nullptr && t->PreTranslateMessage(msg))
      return true;
    // A hook that destroyed its own window ends the walk there.
    if (!w) return true;
    w = next;
  }
  return false;
}

LRESULT DispatchMessage(QWidget* target, const Msg& addressed) {
  Msg msg = addressed;
  if (msg.hwnd == nullptr) msg.hwnd = target;
  QPointer<QWidget> guard = target;
  // The hook of a parent can destroy the target and still return false, so the walk's result alone
  // does not show that the target is alive.
  if (WalkPreTranslateTree(target, msg) || !guard) return 0;
  if (auto* t = dynamic_cast<MessageTarget*>(guard.data())) return t->WindowProc(msg);
  return 0;
}

namespace {
std::function<void(const std::string&)>& Trace() {
  // Never deleted, so that a line traced while static objects are being destroyed still finds the
  // function object.
  static auto* trace = new std::function<void(const std::string&)>;
  return *trace;
}
}  // namespace

void SetMessageTrace(std::function<void(const std::string& line)> trace) {
  Trace() = std::move(trace);
}

void TraceMessageLine(const std::string& line) {
  if (Trace()) Trace()(line);
}

// Qt's codes for digits and letters equal the virtual key codes and pass unchanged; F1 to F12 are
// consecutive on both sides, so F5 becomes VK_F1 + 4. A result of 0 means no equivalent, and
// ToMessage then makes no message of the key.
unsigned VirtualKeyOf(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>(key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; both become VK_TAB, and Shift has to be read
    // separately.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Delete:
      return VK_DELETE;
    default:
      return 0;
  }
}

namespace {

// Climbs the same chain as WalkPreTranslateTree, so input is recorded only where a hook could see
// it.
bool HasTargetAtOrAbove(QWidget* w) {
  for (; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
    if (dynamic_cast<MessageTarget*>(w) != nullptr) return true;
  return false;
}

// The flags add up: the left button with Shift held gives 0x0005.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM f = 0;
  if (buttons & Qt::LeftButton) f |= 0x0001;
  if (buttons & Qt::RightButton) f |= 0x0002;
  if (mods & Qt::ShiftModifier) f |= 0x0004;
  if (mods & Qt::ControlModifier) f |= 0x0008;
  if (buttons & Qt::MiddleButton) f |= 0x0010;
  return f;
}

// Turns input into the message a window would have received; false when the
// event is no routed input.
bool ToMessage(QWidget* w, QEvent* e, Msg* out) {
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      const bool right = me->button() == Qt::RightButton;
      // Moves are handled before the button test, since button() is NoButton for a move and the
      // test would reject it.
      if (e->type() == QEvent::MouseMove) {
        out->message = WM_MOUSEMOVE;
      } else if (me->button() != Qt::LeftButton && !right) {
        return false;
      } else if (e->type() == QEvent::MouseButtonPress) {
        out->message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
      } else if (e->type() == QEvent::MouseButtonRelease) {
        out->message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
      } else {
        out->message = right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
      }
      const QPoint local = me->position().toPoint();
      out->wParam = MouseKeyFlags(me->buttons(), me->modifiers());
      out->lParam = MakeLParam(local.x(), local.y());
      out->pt = me->globalPosition().toPoint();
      return true;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      const int delta = we->angleDelta().y();
      out->message = WM_MOUSEWHEEL;
      // The delta goes through 16 bits so that its sign stays within the upper word: -120 becomes
      // 0xFF88 there instead of filling the bits above it.
      out->wParam = (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) |
                    MouseKeyFlags(we->buttons(), we->modifiers());
      out->pt = we->globalPosition().toPoint();
      // The wheel message carries screen coordinates in lParam, unlike the mouse messages above,
      // which carry coordinates relative to the widget.
      out->lParam = MakeLParam(out->pt.x(), out->pt.y());
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      const unsigned vk = VirtualKeyOf(ke->key());
      if (vk == 0) return false;
      out->message = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
      out->wParam = vk;
      out->lParam = e->type() == QEvent::KeyPress ? 1 : static_cast<LPARAM>(0xC0000001u);
      return true;
    }
    case QEvent::Leave:
      // Only a window itself hears that the mouse left it.
      if (dynamic_cast<MessageTarget*>(w) == nullptr) return false;
      out->message = WM_MOUSELEAVE;
      return true;
    default:
      return false;
  }
}

// Qt hands unaccepted input on to the parents (mouse input as a copy); the
// whole chain has been offered the input already at its first receiver.
struct LastInput {
  // Turns null when the receiver is destroyed; IsPropagation then treats the next event as new
  // input.
  QPointer<QWidget> receiver;
  QEvent::Type type = QEvent::None;
  quint64 timestamp = 0;
  QPointF global;
  int key = 0;
  bool consumed = false;
};

quint64 TimestampOf(QEvent* e) {
  if (auto* ie = dynamic_cast<QInputEvent*>(e)) return ie->timestamp();
  return 0;
}

QPointF GlobalOf(QEvent* e) {
  if (auto* pe = dynamic_cast<QSinglePointEvent*>(e)) return pe->globalPosition();
  return {};
}

int KeyOf(QEvent* e) {
  if (auto* ke = dynamic_cast<QKeyEvent*>(e)) return ke->key();
  return 0;
}

// Offers an input to the hooks once, at its first receiver, and remembers the outcome in last_.
// When Qt passes the same input on to a parent, the remembered answer is returned without a second
// walk.
class InputRouter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    CrossThreadFence();  // events posted by other threads pass here first
    if (!obj->isWidgetType()) return false;
    Msg msg;
    auto* w = static_cast<QWidget*>(obj);
    if (!ToMessage(w, e, &msg)) return false;
    msg.hwnd = w;
    if (IsPropagation(w, e)) return last_.consumed;
    if (!HasTargetAtOrAbove(w)) return false;
    last_.receiver = w;
    last_.type = e->type();
    last_.timestamp = TimestampOf(e);
    last_.global = GlobalOf(e);
    last_.key = KeyOf(e);
    // Cleared before the walk because a hook can run events itself; a copy arriving meanwhile must
    // not find the answer that belonged to the previous input.
    last_.consumed = false;
    last_.consumed = WalkPreTranslateTree(w, msg);
    return last_.consumed;
  }

 private:
  bool IsPropagation(QWidget* w, QEvent* e) const {
    // All the recorded values must agree: two clicks at one spot are told apart by their
    // timestamps. Leave events never count as passed on, since each window gets its own.
    if (!last_.receiver || e->type() != last_.type || TimestampOf(e) != last_.timestamp ||
        GlobalOf(e) != last_.global || KeyOf(e) != last_.key || e->type() == QEvent::Leave)
      return false;
    // Equal values are not enough; the widget must also be an ancestor of the first receiver.
    for (QWidget* p = last_.receiver->parentWidget(); p != nullptr; p = p->parentWidget())
      if (p == w) return true;
    return false;
  }

  LastInput last_;
};

}  // namespace

void InstallInputRouting() {
  static QPointer<InputRouter> router;
  auto* app = QCoreApplication::instance();
  // Repeated calls install nothing more, and a call before the application object exists has no
  // effect. The router is a child of the application and dies with it, which resets the pointer so
  // that a later application can get its own.
  if (router || app == nullptr) return;
  router = new InputRouter(app);
  app->installEventFilter(router);
}

}  // namespace shell
