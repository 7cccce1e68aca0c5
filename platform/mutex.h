// The annotated mutex every shared object guards its members with, its scoped
// lock, and a condition variable whose timed waits run on the injected clock.
// Members a mutex guards are declared GUARDED_BY(it), so the clang build
// rejects any access without the lock (platform/thread_annotations.h).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/clock.h"
#include "platform/thread_annotations.h"

namespace platform {

class CondVar;

// Not recursive. Any thread may lock it; the one that locked it unlocks it.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mu_.lock(); }
  void Unlock() RELEASE() { mu_.unlock(); }
  // Tells the analysis the caller holds the lock where it cannot see it (the
  // predicate of a condition wait runs with the lock held).
  void AssertHeld() ASSERT_CAPABILITY(this) {}

 private:
  friend class CondVar;
  std::mutex mu_;
};

// Holds `mu` for its own lifetime.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu) { mu_.Lock(); }
  ~MutexLock() RELEASE() { mu_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mu_;
};

// A condition variable; every wait names the Mutex it is called with, held.
class CondVar {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  // Waits without a time-out until `done()`.
  void Wait(Mutex& mu, const std::function<bool()>& done) REQUIRES(mu) {
    std::unique_lock<std::mutex> lock(mu.mu_, std::adopt_lock);
    cv_.wait(lock, done);
    lock.release();
  }
  // Waits through Clock::Default() until `done()` or `timeout`; returns
  // done()'s last value. `done` runs with `mu` held (it may AssertHeld).
  bool WaitFor(Mutex& mu, Clock::Duration timeout, const std::function<bool()>& done) REQUIRES(mu) {
    return WaitUntil(mu, Clock::Default().Now() + timeout, done);
  }
  bool WaitUntil(Mutex& mu, Clock::TimePoint deadline, const std::function<bool()>& done) REQUIRES(mu) {
    std::unique_lock<std::mutex> lock(mu.mu_, std::adopt_lock);
    const bool got = Clock::Default().WaitUntil(lock, cv_, deadline, done);
    lock.release();
    return got;
  }
  void Signal() { cv_.notify_one(); }
  void SignalAll() { cv_.notify_all(); }

 private:
  std::condition_variable cv_;
};

}  // namespace platform
