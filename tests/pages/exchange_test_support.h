// For flows that read the exchange through quarn-sim: the exchange's
// records as the device writes them, and virtual time in which the
// exchange's records, which the device sends after its answer in real time,
// are let in before a read's collection window (polls of 50 ms) closes at
// once in virtual time.
#pragma once

#include <configdata/ruf_umleitung.h>
#include <platform/clock.h>
#include <platform/mutex.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pages::testing {

// Virtual time whose polls of a read's collection window may be held, in
// real time, until the records a test expects have come in; any other sleep
// may meet a hook of the test's. Its own virtual time, or that of a clock
// that outlives it. Any thread may call it.
class SettlingClock final : public platform::Clock {
 public:
  static constexpr Duration kPoll{50};

  SettlingClock() : inner_(own_) {}
  explicit SettlingClock(platform::Clock& inner) : inner_(inner) {}

  TimePoint Now() const override { return inner_.Now(); }
  std::time_t WallTime() const override { return inner_.WallTime(); }
  void Sleep(Duration d) override {
    inner_.Sleep(d);
    std::shared_ptr<Hold> hold;
    std::shared_ptr<std::function<void(Duration)>> slept;
    {
      platform::MutexLock lock(mu_);
      hold = hold_;
      slept = slept_;
    }
    if (d == kPoll) {
      if (hold) hold->AtPoll();
    } else if (slept) {
      (*slept)(d);
    }
  }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& done) override {
    return inner_.WaitUntil(lock, cv, deadline, done);
  }

  // The first poll of each step of a worker's reads (`step` tells which one
  // runs) waits until `arrived(step)`, for ten seconds at most. The polls of
  // the thread that calls this (the UI thread's own pauses) pass.
  void HoldEachStep(std::function<int()> step, std::function<bool(int step)> arrived) {
    auto hold = std::make_shared<Hold>(std::move(step), std::move(arrived));
    platform::MutexLock lock(mu_);
    hold_ = std::move(hold);
  }
  // The next read's first poll waits until `arrived()`.
  void HoldNextRead(std::function<bool()> arrived) {
    HoldEachStep([] { return 0; }, [arrived = std::move(arrived)](int) { return arrived(); });
  }
  // Every sleep but a poll meets `slept`, on the sleeping thread.
  void OnOtherSleeps(std::function<void(Duration)> slept) {
    auto hook = slept ? std::make_shared<std::function<void(Duration)>>(std::move(slept)) : nullptr;
    platform::MutexLock lock(mu_);
    slept_ = std::move(hook);
  }
  // No poll held, no sleep met.
  void Release() {
    platform::MutexLock lock(mu_);
    hold_ = nullptr;
    slept_ = nullptr;
  }

 private:
  struct Hold {
    Hold(std::function<int()> s, std::function<bool(int)> a) : step(std::move(s)), arrived(std::move(a)) {}
    void AtPoll() {
      if (std::this_thread::get_id() == passes) return;
      const int now = step();
      if (waited.exchange(now) == now) return;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!arrived(now) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::function<int()> step;
    const std::function<bool(int)> arrived;
    const std::thread::id passes = std::this_thread::get_id();
    std::atomic<int> waited{-1};
  };

  platform::VirtualClock own_{std::chrono::milliseconds(1000)};
  platform::Clock& inner_;
  platform::Mutex mu_;
  std::shared_ptr<Hold> hold_ GUARDED_BY(mu_);
  std::shared_ptr<std::function<void(Duration)>> slept_ GUARDED_BY(mu_);
};

// One exchange forwarding as the device writes it: kind, 0, MSN, target.
inline std::string ForwardingHex(int kind, const std::string& msn, const std::string& target) {
  std::string bytes(44, '\0');
  bytes[0] = static_cast<char>(kind);
  bytes.replace(2, msn.size(), msn);
  bytes.replace(23, target.size(), target);
  static const char* const kHex = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

inline bool HasTarget(const CRufUmleitung& d, const std::string& target) {
  return std::find(std::begin(d.m_strExtDivertNumber), std::end(d.m_strExtDivertNumber), target) !=
         std::end(d.m_strExtDivertNumber);
}
inline int ServedCount(const CRufUmleitung& d) {
  return static_cast<int>(std::count_if(std::begin(d.m_strExtServedNumber), std::end(d.m_strExtServedNumber),
                                        [](const std::string& n) { return !n.empty(); }));
}

}  // namespace pages::testing
