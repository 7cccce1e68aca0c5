/*
 * Keeps one process-wide clock pointer and implements real and virtual time behind it. The real
 * clock blocks on the steady clock; the virtual one only moves an atomic millisecond counter,
 * apart from its optional grace wait. Callers reach either through Clock::Default(), and a
 * deadline is valid only on the clock whose Now() produced it.
 */
#include "platform/clock.h"

#include <thread>

namespace platform {
namespace {
RealClock g_real_clock;
std::atomic<Clock*> g_clock{&g_real_clock};
}  // namespace

Clock& Clock::Default() {
  return *g_clock.load(std::memory_order_acquire);
}

void Clock::SetDefault(Clock* clock) {
  g_clock.store(clock ? clock : &g_real_clock, std::memory_order_release);
}

std::time_t Clock::WallTime() const {
  return std::time(nullptr);
}

Clock::TimePoint RealClock::Now() const {
  return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now().time_since_epoch());
}

void RealClock::Sleep(Duration d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

bool RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                          const std::function<bool()>& done) {
  const auto steady_deadline = std::chrono::steady_clock::time_point(deadline);
  return cv.wait_until(lock, steady_deadline, done);
}

// Raises the time to t but never lowers it: a failed exchange reloads cur, and the loop ends once
// another thread has passed t.
void VirtualClock::AdvanceTo(TimePoint t) {
  long long cur = now_.load();
  while (cur < t.count() && !now_.compare_exchange_weak(cur, t.count())) {
  }
}

std::time_t VirtualClock::WallTime() const {
  const long long ms = wall_offset_ms_.load() + now_.load();
  // Rounds down for negative times too: -1 ms gives -(1000 / 1000) = -1, where plain division
  // would give 0.
  return static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

void VirtualClock::SetWallTime(std::time_t t) {
  wall_offset_ms_ = static_cast<long long>(t) * 1000 - now_.load();
}

void VirtualClock::Sleep(Duration d) {
  if (d.count() > 0) now_ += d.count();
}

bool VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             TimePoint deadline, const std::function<bool()>& done) {
  if (done()) return true;
  const std::chrono::milliseconds grace(grace_ms_.load());
  if (grace.count() > 0 && cv.wait_for(lock, grace, done)) return true;
  AdvanceTo(deadline);
  return done();
}

}  // namespace platform
