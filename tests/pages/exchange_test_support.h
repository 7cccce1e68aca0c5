// For flows that read the exchange through quarn-sim: the exchange's
// records as the device writes them, and virtual time in which the
// exchange's records, which the device sends after its answer, are let in
// before a read's collection window closes. At a poll of that window (a
// 50 ms sleep) `settle_` may hold the worker until they have arrived; any
// other sleep meets `slept_`.
#pragma once

#include <configdata/ruf_umleitung.h>
#include <platform/clock.h>

#include <algorithm>
#include <functional>
#include <string>

namespace pages::testing {

class SettlingClock final : public platform::Clock {
 public:
  TimePoint Now() const override { return inner_.Now(); }
  std::time_t WallTime() const override { return inner_.WallTime(); }
  void Sleep(Duration d) override {
    inner_.Sleep(d);
    if (d == Duration(50)) {
      if (settle_) settle_();
    } else if (slept_) {
      slept_(d);
    }
  }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& done) override {
    return inner_.WaitUntil(lock, cv, deadline, done);
  }
  // Set while no worker runs.
  std::function<void()> settle_;
  std::function<void(Duration)> slept_;

 private:
  platform::VirtualClock inner_{std::chrono::milliseconds(1000)};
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
