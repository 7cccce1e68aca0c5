// The one source of time for every wait, sleep, pause and time-out.
//
// Production code asks Clock::Default() and never calls std::this_thread::sleep
// or a condition variable's timed wait directly. Tests install a VirtualClock,
// which advances at once, so long time-outs run instantly and their virtual
// duration can be asserted exactly.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>

namespace platform {

class Clock {
 public:
  using Duration = std::chrono::milliseconds;
  // Milliseconds on a monotonic scale; only differences are meaningful.
  using TimePoint = std::chrono::milliseconds;

  virtual ~Clock() = default;

  virtual TimePoint Now() const = 0;
  virtual void Sleep(Duration d) = 0;
  // The calendar time that dates and times shown or printed use, in seconds
  // since 1970 (UTC). Unlike Now it has a meaning of its own.
  virtual std::time_t WallTime() const;

  // Waits on `cv` (with `lock` held on entry and exit) until `done()` is true or
  // `deadline` has passed. Returns done()'s last value. Spurious wake-ups are
  // handled here.
  virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                         const std::function<bool()>& done) = 0;

  bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration timeout,
               const std::function<bool()>& done) {
    return WaitUntil(lock, cv, Now() + timeout, done);
  }

  // The process-wide clock: the real one unless a test installed another.
  static Clock& Default();
  // Installs `clock` (not owned; nullptr restores the real clock). Call only
  // while no other thread uses the clock.
  static void SetDefault(Clock* clock);
};

class RealClock final : public Clock {
 public:
  TimePoint Now() const override;
  void Sleep(Duration d) override;
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& done) override;
};

// Virtual time that starts at 0 and moves only when someone sleeps or a wait
// runs to its deadline. A wait whose condition is not yet met first waits up to
// `grace` of real time for another thread to meet it (0 by default: scripted
// peers that answer synchronously need none), then jumps to its deadline.
// Thread-safe.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::chrono::milliseconds grace = std::chrono::milliseconds(0))
      : grace_ms_(grace.count()) {}

  TimePoint Now() const override { return TimePoint(now_.load()); }
  void Sleep(Duration d) override;
  // The wall time set last (0 until then) plus the virtual time passed since.
  std::time_t WallTime() const override;
  void SetWallTime(std::time_t t);
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& done) override;

  void Advance(Duration d) { now_ += d.count(); }
  // May be called while other threads wait on the clock.
  void SetGrace(std::chrono::milliseconds grace) { grace_ms_ = grace.count(); }

 private:
  void AdvanceTo(TimePoint t);

  std::atomic<long long> now_{0};
  // Wall time minus virtual time, in milliseconds.
  std::atomic<long long> wall_offset_ms_{0};
  std::atomic<long long> grace_ms_;
};

// Installs a clock as the default for the lifetime of this object.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { Clock::SetDefault(&clock); }
  ~ScopedClock() { Clock::SetDefault(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
