/*
 * Keeps timers in maps keyed by window and id, and delivers a due timer to its window as WM_TIMER
 * through Fire. Default picks the service: the installed one if there is one, else a shared
 * real-time service built on QTimer. The manual service has no real time; its Advance finds the
 * next due timer, moves the time there and fires it. In both services a handler may start or stop
 * timers, or destroy its window, while its own timer fires, and the order of steps allows for
 * that.
 */
#include "shell/timer_service.h"

#include <QTimer>
#include <algorithm>

#include "platform/clock.h"
#include "shell/wnd.h"

namespace shell {
namespace {

// Shorter periods are raised to this, as the windows expect of a timer.
constexpr unsigned kMinimumPeriodMs = 10;

TimerService* g_installed = nullptr;

}  // namespace

TimerService& TimerService::Default() {
  if (g_installed != nullptr) return *g_installed;
  // Never deleted, so windows destroyed late at exit can still call StopAll on it.
  static QtTimerService* real = new QtTimerService;
  return *real;
}

void TimerService::SetDefault(TimerService* service) {
  g_installed = service;
}

void TimerService::Fire(MessageTarget* target, unsigned id) {
  DispatchMessage(target->Widget(), Msg{WM_TIMER, id, 0, {}, target->Widget()});
}

struct QtTimerService::Impl {
  std::map<std::pair<MessageTarget*, unsigned>, QTimer*> timers;
  // The timer whose handler is running; StopAll must not delete this one directly.
  QTimer* firing = nullptr;
};

QtTimerService::QtTimerService() : impl_(std::make_unique<Impl>()) {}

QtTimerService::~QtTimerService() {
  for (auto& [key, timer] : impl_->timers) delete timer;
}

void QtTimerService::Start(MessageTarget* target, unsigned id, unsigned period_ms) {
  // A new key yields a null entry, so the QTimer is made and connected only once. A later start,
  // also after Stop, reuses it.
  QTimer*& timer = impl_->timers[{target, id}];
  if (timer == nullptr) {
    timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    // The lambda needs its own copy of the pointer, since `timer` refers to the map entry, which
    // StopAll may erase.
    QTimer* self = timer;
    QObject::connect(timer, &QTimer::timeout, timer, [this, self, target, id] {
      impl_->firing = self;
      Fire(target, id);
      impl_->firing = nullptr;
    });
  }
  timer->start(static_cast<int>(std::max(period_ms, kMinimumPeriodMs)));
}

bool QtTimerService::Stop(MessageTarget* target, unsigned id) {
  auto it = impl_->timers.find({target, id});
  // Stop keeps the QTimer in the map, so finding an entry does not yet mean that it runs.
  if (it == impl_->timers.end() || !it->second->isActive()) return false;
  it->second->stop();
  return true;
}

void QtTimerService::StopAll(MessageTarget* target) {
  // The map sorts by window, then id, so a window's timers lie side by side from id 0 on.
  for (auto it = impl_->timers.lower_bound({target, 0});
       it != impl_->timers.end() && it->first.first == target;) {
    it->second->stop();
    // A window that goes away in its own timer handler: the timer is still
    // emitting, so it is deleted once the handler has returned.
    if (it->second == impl_->firing)
      it->second->deleteLater();
    else
      delete it->second;
    it = impl_->timers.erase(it);
  }
}

void ManualTimerService::Start(MessageTarget* target, unsigned id, unsigned period_ms) {
  const unsigned period = std::max(period_ms, kMinimumPeriodMs);
  // Restarting replaces the entry and its place in the order. At time 100 a period of 3 is raised
  // to 10, so the timer is due at 110.
  timers_[{target, id}] = Timer{now_ + period, period, ++seq_};
}

bool ManualTimerService::Stop(MessageTarget* target, unsigned id) {
  return timers_.erase({target, id}) != 0;
}

void ManualTimerService::StopAll(MessageTarget* target) {
  for (auto it = timers_.lower_bound({target, 0}); it != timers_.end() && it->first.first == target;)
    it = timers_.erase(it);
}

long long ManualTimerService::DueIn(MessageTarget* target, unsigned id) const {
  auto it = timers_.find({target, id});
  return it == timers_.end() ? -1 : it->second.due - now_;
}

void ManualTimerService::Advance(std::chrono::milliseconds d) {
  const long long end = now_ + d.count();
  // The map is searched afresh after each firing because the handler may have changed it. From
  // time 0, Advance(30) fires a 10 ms timer at 10, 20 and 30, as a due time equal to the end still
  // counts.
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > end) continue;
      if (next == timers_.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.seq < next->second.seq))
        next = it;
    }
    if (next == timers_.end()) break;
    // A copy of the key, as the handler may erase the entry.
    const auto [target, id] = next->first;
    if (clock_ != nullptr) clock_->Advance(std::chrono::milliseconds(next->second.due - now_));
    now_ = next->second.due;
    // Rescheduled before the handler runs, so that a stop or restart made in the handler is not
    // overwritten afterwards.
    next->second.due += next->second.period;
    next->second.seq = ++seq_;
    Fire(target, id);
  }
  if (clock_ != nullptr) clock_->Advance(std::chrono::milliseconds(end - now_));
  now_ = end;
}

}  // namespace shell
