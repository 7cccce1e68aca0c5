#include "platform/win_sync.h"

#include "platform/clock.h"

namespace {

// Waits on `cv` until `done()`; through the clock unless there is no time-out.
template <typename Done>
bool WaitOn(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t timeout_ms, Done done) {
  if (timeout_ms == kInfinite) {
    cv.wait(lock, done);
    return true;
  }
  return platform::Clock::Default().WaitFor(lock, cv, std::chrono::milliseconds(timeout_ms), done);
}

}  // namespace

CWinEvent::CWinEvent(bool initial_state, bool manual_reset)
    : manual_reset_(manual_reset), state_(initial_state) {}

void CWinEvent::Set() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = true;
  cv_.notify_all();
}

void CWinEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = false;
}

void CWinEvent::Pulse() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (manual_reset_) {
    ++pulse_generation_;
  } else if (waiters_ > pulse_releases_) {
    ++pulse_releases_;
  }
  state_ = false;
  cv_.notify_all();
}

bool CWinEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

int CWinEvent::WaiterCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiters_;
}

bool CWinEvent::WaitSignalled(uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t generation = pulse_generation_;
  ++waiters_;
  // The predicate consumes what releases this waiter, so it must return true
  // exactly once per release.
  const bool got = WaitOn(lock, cv_, timeout_ms, [&] {
    if (state_) {
      if (!manual_reset_) state_ = false;
      return true;
    }
    if (manual_reset_) return pulse_generation_ != generation;
    if (pulse_releases_ > 0) {
      --pulse_releases_;
      return true;
    }
    return false;
  });
  --waiters_;
  if (pulse_releases_ > waiters_) pulse_releases_ = waiters_;
  return got;
}

CWinMutex::CWinMutex(bool initially_owned, const char* /*name*/, const void* /*security*/) {
  if (initially_owned) {
    owner_ = std::this_thread::get_id();
    count_ = 1;
  }
}

CWinMutex::~CWinMutex() = default;

bool CWinMutex::WaitSignalled(uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto self = std::this_thread::get_id();
  const bool got = WaitOn(lock, cv_, timeout_ms, [&] {
    if (count_ == 0 || owner_ == self) {
      owner_ = self;
      ++count_;
      return true;
    }
    return false;
  });
  return got;
}

bool CWinMutex::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--count_ == 0) {
    owner_ = std::thread::id();
    cv_.notify_one();
  }
  return true;
}
