// Timers by window and id. A due timer delivers WM_TIMER (wParam = id) to its
// window through the pre-translate chain, then to WindowProc / OnTimer, and
// keeps firing every period until it is killed or its window is destroyed.
//
// The program runs on QtTimerService (real time, QTimer). Tests install a
// ManualTimerService and step its time with Advance, so a ten-second timer
// runs at once. UI thread only.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace platform {
class VirtualClock;
}

namespace shell {

class MessageTarget;

class TimerService {
 public:
  virtual ~TimerService() = default;

  // Starts (or restarts) timer `id` of `target` with the period `period_ms`.
  virtual void Start(MessageTarget* target, unsigned id, unsigned period_ms) = 0;
  // False when the timer was not running.
  virtual bool Stop(MessageTarget* target, unsigned id) = 0;
  // Every timer of a window that goes away.
  virtual void StopAll(MessageTarget* target) = 0;

  // The service windows use: a QtTimerService unless a test installed another.
  static TimerService& Default();
  // Installs `service` (not owned; nullptr restores the real one).
  static void SetDefault(TimerService* service);

 protected:
  // Delivers WM_TIMER for `id` to `target`.
  static void Fire(MessageTarget* target, unsigned id);
};

class QtTimerService final : public TimerService {
 public:
  QtTimerService();
  ~QtTimerService() override;
  void Start(MessageTarget* target, unsigned id, unsigned period_ms) override;
  bool Stop(MessageTarget* target, unsigned id) override;
  void StopAll(MessageTarget* target) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Time that moves only by Advance. Timers fire in the order they fall due (at
// equal times in the order they were started); a timer started or killed by
// a handler takes effect at once.
class ManualTimerService final : public TimerService {
 public:
  // `clock`, when given, is advanced along (not owned).
  explicit ManualTimerService(platform::VirtualClock* clock = nullptr) : clock_(clock) {}

  void Start(MessageTarget* target, unsigned id, unsigned period_ms) override;
  bool Stop(MessageTarget* target, unsigned id) override;
  void StopAll(MessageTarget* target) override;

  // Moves time on by `d`, firing each timer every time it falls due.
  void Advance(std::chrono::milliseconds d);
  long long NowMs() const { return now_; }
  bool IsRunning(MessageTarget* target, unsigned id) const { return timers_.count({target, id}) != 0; }
  // Milliseconds until the timer fires next; -1 when it does not run.
  long long DueIn(MessageTarget* target, unsigned id) const;

 private:
  struct Timer {
    long long due;
    unsigned period;
    unsigned long long seq;
  };
  std::map<std::pair<MessageTarget*, unsigned>, Timer> timers_;
  long long now_ = 0;
  unsigned long long seq_ = 0;
  platform::VirtualClock* clock_;
};

// Installs a service as the default for the lifetime of this object.
class ScopedTimerService {
 public:
  explicit ScopedTimerService(TimerService& service) { TimerService::SetDefault(&service); }
  ~ScopedTimerService() { TimerService::SetDefault(nullptr); }
  ScopedTimerService(const ScopedTimerService&) = delete;
  ScopedTimerService& operator=(const ScopedTimerService&) = delete;
};

}  // namespace shell
