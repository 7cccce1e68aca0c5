// Virtual time for flows that read the exchange through quarn-sim: the
// exchange's records, which the device sends after its answer, are let in
// before a read's collection window closes. At a poll of that window (a
// 50 ms sleep) `settle_` may hold the worker until they have arrived.
#pragma once

#include <platform/clock.h>

#include <functional>

namespace pages::testing {

class SettlingClock final : public platform::Clock {
 public:
  TimePoint Now() const override { return inner_.Now(); }
  std::time_t WallTime() const override { return inner_.WallTime(); }
  void Sleep(Duration d) override {
    inner_.Sleep(d);
    if (d == Duration(50) && settle_) settle_();
  }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& done) override {
    return inner_.WaitUntil(lock, cv, deadline, done);
  }
  // Set while no worker runs.
  std::function<void()> settle_;

 private:
  platform::VirtualClock inner_{std::chrono::milliseconds(1000)};
};

}  // namespace pages::testing
