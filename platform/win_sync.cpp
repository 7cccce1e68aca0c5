/*
 * Implements the event and the ownable mutex on one pattern: an inner mutex guards the state, and
 * a waiter sleeps in WaitOn until its predicate holds. The predicate also takes what it waited
 * for, under the same lock, so no other thread can slip in between test and take. Set, Pulse and
 * Release change the state first and then wake the waiters to test again.
 */
#include "platform/win_sync.h"

#include "platform/clock.h"

namespace {

// Waits on `cv` until `done()`; through the clock unless there is no time-out.
bool WaitOn(platform::Mutex& mu, platform::CondVar& cv, uint32_t timeout_ms,
            const std::function<bool()>& done) REQUIRES(mu) {
  // Passed on as a number, kInfinite would be a time-out of 4294967295 ms, about 49.7 days.
  if (timeout_ms == kInfinite) {
    cv.Wait(mu, done);
    return true;
  }
  return cv.WaitFor(mu, std::chrono::milliseconds(timeout_ms), done);
}

}  // namespace

CWinEvent::CWinEvent(bool initial_state, bool manual_reset) : manual_reset_(manual_reset) {
  platform::MutexLock lock(mutex_);
  state_ = initial_state;
}

void CWinEvent::Set() {
  platform::MutexLock lock(mutex_);
  state_ = true;
  cv_.SignalAll();
}

void CWinEvent::Reset() {
  platform::MutexLock lock(mutex_);
  state_ = false;
}

// A manual-reset pulse starts a new generation, which frees the waiters that noted an older one.
// An automatic one grants a single release, and only if some waiter has none yet: with two
// waiters, three pulses grant two releases.
void CWinEvent::Pulse() {
  platform::MutexLock lock(mutex_);
  if (manual_reset_) {
    ++pulse_generation_;
  } else if (waiters_ > pulse_releases_) {
    ++pulse_releases_;
  }
  state_ = false;
  cv_.SignalAll();
}

bool CWinEvent::IsSet() const {
  platform::MutexLock lock(mutex_);
  return state_;
}

int CWinEvent::WaiterCount() const {
  platform::MutexLock lock(mutex_);
  return waiters_;
}

bool CWinEvent::WaitSignalled(uint32_t timeout_ms) {
  platform::MutexLock lock(mutex_);
  // Noted under the lock before waiting, so a pulse that came before this call does not release
  // it.
  const uint64_t generation = pulse_generation_;
  ++waiters_;
  // The predicate consumes what releases this waiter, so it must return true
  // exactly once per release.
  const bool got = WaitOn(mutex_, cv_, timeout_ms, [&] {
    mutex_.AssertHeld();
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
  // Drops releases nobody is left to use. With one waiter, a Pulse followed by a Set before it
  // wakes lets it take the state and leaves one release over, which would wrongly free a later
  // waiter.
  if (pulse_releases_ > waiters_) pulse_releases_ = waiters_;
  return got;
}

CWinMutex::CWinMutex(bool initially_owned, const char* /*name*/, const void* /*security*/) {
  platform::MutexLock lock(mutex_);
  if (initially_owned) {
    owner_ = std::this_thread::get_id();
    count_ = 1;
  }
}

CWinMutex::~CWinMutex() = default;

bool CWinMutex::WaitSignalled(uint32_t timeout_ms) {
  platform::MutexLock lock(mutex_);
  const auto self = std::this_thread::get_id();
  const bool got = WaitOn(mutex_, cv_, timeout_ms, [&] {
    mutex_.AssertHeld();
    // Free, or already held by this thread: a second wait raises the count to 2, and two calls of
    // Release are then needed.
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
  platform::MutexLock lock(mutex_);
  if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--count_ == 0) {
    owner_ = std::thread::id();
    // Waking one waiter is enough, since only one can become the owner.
    cv_.Signal();
  }
  return true;
}
