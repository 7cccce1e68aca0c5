// Small synchronisation objects shaped like the ones the device link was
// designed around: events (manual or auto reset, with pulse), an ownable mutex,
// a recursive critical section and a wait on either. Every timed wait goes
// through platform::Clock::Default(), so tests run them in virtual time.
//
// All objects are thread-safe; none may be destroyed while a thread waits on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Something CHandleWait can wait on (the "handle" of an event or a mutex).
class CWaitable {
 public:
  virtual ~CWaitable() = default;
  // True when the object was signalled (and, for a mutex, acquired) within
  // `timeout_ms` (kInfinite: no time-out).
  virtual bool WaitSignalled(uint32_t timeout_ms) = 0;
};

class CWinEvent final : public CWaitable {
 public:
  explicit CWinEvent(bool initial_state = false, bool manual_reset = true);
  CWinEvent(const CWinEvent&) = delete;
  CWinEvent& operator=(const CWinEvent&) = delete;

  CWaitable* GetHandle() { return this; }
  void Set();
  void Reset();
  // Releases the threads waiting now (manual reset: all; auto reset: one) and
  // leaves the event not signalled.
  void Pulse();
  bool IsSet() const;
  int WaiterCount() const;  // threads waiting now (for tests and traces)
  bool WaitSignalled(uint32_t timeout_ms) override;
  bool Wait(uint32_t timeout_ms) { return WaitSignalled(timeout_ms); }

 private:
  mutable platform::Mutex mutex_;
  platform::CondVar cv_;
  const bool manual_reset_;
  bool state_ GUARDED_BY(mutex_);
  int waiters_ GUARDED_BY(mutex_) = 0;
  // Manual reset: pulses release the waiters of older generations.
  uint64_t pulse_generation_ GUARDED_BY(mutex_) = 0;
  // Automatic reset: waiters a pulse still releases.
  int pulse_releases_ GUARDED_BY(mutex_) = 0;
};

// A mutex a thread owns until it releases it; the owner may take it again
// (counted). Process-local: the name is not used.
class CWinMutex final : public CWaitable {
 public:
  explicit CWinMutex(bool initially_owned = false, const char* name = nullptr,
                     const void* security = nullptr);
  ~CWinMutex() override;
  CWinMutex(const CWinMutex&) = delete;
  CWinMutex& operator=(const CWinMutex&) = delete;

  CWaitable* GetHandle() { return this; }
  bool WaitSignalled(uint32_t timeout_ms) override;  // acquires
  // False when the calling thread does not own the mutex.
  bool Release();

 private:
  platform::Mutex mutex_;
  platform::CondVar cv_;
  std::thread::id owner_ GUARDED_BY(mutex_);
  int count_ GUARDED_BY(mutex_) = 0;
};

// Recursive critical section with a locked flag. Members it guards are
// declared GUARDED_BY it and reached under a CCritSecLock.
class CAPABILITY("mutex") CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;

  void Lock() ACQUIRE() {
    mutex_.lock();
    ++depth_;
    locked_.store(true);
  }
  void Unlock() RELEASE() {
    if (--depth_ == 0) locked_.store(false);
    mutex_.unlock();
  }
  bool IsLocked() const { return locked_.load(); }
  // Tells the analysis the caller holds the lock where it cannot see it.
  void AssertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  std::recursive_mutex mutex_;
  int depth_ = 0;  // changed only by the owner
  std::atomic<bool> locked_{false};
};

// Holds a CCritSec for its own lifetime.
class SCOPED_CAPABILITY CCritSecLock {
 public:
  explicit CCritSecLock(CCritSec& cs) ACQUIRE(cs) : cs_(cs) { cs_.Lock(); }
  ~CCritSecLock() RELEASE() { cs_.Unlock(); }
  CCritSecLock(const CCritSecLock&) = delete;
  CCritSecLock& operator=(const CCritSecLock&) = delete;

 private:
  CCritSec& cs_;
};

class CHandleWait {
 public:
  explicit CHandleWait(CWaitable* handle) : handle_(handle) {}
  // True only when the wait returned signalled; a time-out or a missing
  // handle give false.
  bool Wait(uint32_t timeout_ms) { return handle_ && handle_->WaitSignalled(timeout_ms); }
  void Unlock() {}

 private:
  CWaitable* handle_;
};
