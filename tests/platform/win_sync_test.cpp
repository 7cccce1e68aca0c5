/*
 * Checks that events, mutexes and critical sections keep the Windows rules for reset, pulse,
 * ownership and recursion. Timeouts run on a virtual clock, so the tests can compare the exact
 * time a wait used up. Where threads must already be waiting, the tests watch the waiter count
 * before they signal.
 */
#include "platform/win_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace {

using std::chrono::milliseconds;

// Spins until n threads are inside Wait. A pulse leaves nothing for a thread that arrives later,
// so pulsing earlier could leave an infinite wait, and the join after it, hanging.
void WaitForWaiters(CWinEvent& ev, int n) {
  while (ev.WaiterCount() < n) std::this_thread::yield();
}

TEST(WinSyncTest, EventTimeoutsRunInVirtualTime) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  // The first argument is the initial state, the second selects manual reset.
  CWinEvent manual(false, true);
  EXPECT_FALSE(manual.Wait(3000));
  EXPECT_EQ(clock.Now(), milliseconds(3000));
  manual.Set();
  EXPECT_TRUE(manual.Wait(5000));
  EXPECT_TRUE(manual.Wait(5000));  // manual reset stays set
  EXPECT_EQ(clock.Now(), milliseconds(3000));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  CWinEvent autoev(true, false);
  EXPECT_TRUE(autoev.Wait(100));
  EXPECT_FALSE(autoev.Wait(100));  // auto reset: one wait consumed it
  // Only the second wait ran out: 3000 + 100 = 3100. The first found the event set and took no
  // time.
  EXPECT_EQ(clock.Now(), milliseconds(3100));

  // A pulse with nobody waiting leaves nothing behind.
  autoev.Pulse();
  manual.Pulse();
  EXPECT_FALSE(autoev.IsSet());
  EXPECT_FALSE(manual.Wait(0));
  EXPECT_FALSE(autoev.Wait(0));
}

TEST(WinSyncThreadTest, PulseReleasesWaitingThreads) {
  CWinEvent manual(false, true);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { released += manual.Wait(kInfinite) ? 1 : 0; });
  WaitForWaiters(manual, 3);
  manual.Pulse();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 3);
  EXPECT_FALSE(manual.IsSet());

  CWinEvent autoev(false, false);
  std::atomic<int> auto_released{0};
  std::thread a([&] { auto_released += autoev.Wait(kInfinite) ? 1 : 0; });
  std::thread b([&] { auto_released += autoev.Wait(kInfinite) ? 1 : 0; });
  WaitForWaiters(autoev, 2);
  autoev.Pulse();  // exactly one of the two
  while (auto_released.load() < 1) std::this_thread::yield();
  EXPECT_EQ(autoev.WaiterCount(), 1);  // the other one still waits
  autoev.Set();                        // releases the other
  a.join();
  b.join();
  // Each thread adds one only when its wait succeeded, so 2 means one was released by the pulse
  // and one by Set.
  EXPECT_EQ(auto_released.load(), 2);
  EXPECT_FALSE(autoev.IsSet());
}

TEST(WinSyncThreadTest, MutexOwnershipAndWaits) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  // Created as owned by this thread. The wait below takes it a second time, so two releases
  // succeed and the third returns false.
  CWinMutex mutex(true);
  CHandleWait wait(mutex.GetHandle());
  EXPECT_TRUE(wait.Wait(0));  // the owner takes it again
  // Starts as true, so the false expected later can only come from the wait that timed out.
  bool other_got = true;
  std::thread t([&] { other_got = CHandleWait(mutex.GetHandle()).Wait(2000); });
  t.join();
  EXPECT_FALSE(other_got);
  EXPECT_EQ(clock.Now(), milliseconds(2000));
  EXPECT_TRUE(mutex.Release());
  EXPECT_TRUE(mutex.Release());
  EXPECT_FALSE(mutex.Release());  // not owned any more
  std::thread u([&] {
    // Ownership belongs to the thread, so the one that takes the mutex also releases it before it
    // ends.
    other_got = mutex.WaitSignalled(0);
    mutex.Release();
  });
  u.join();
  EXPECT_TRUE(other_got);
  EXPECT_FALSE(CHandleWait(nullptr).Wait(0));
}

// Taking a held lock again is what the analysis rejects; here it is the point.
void LockRecursivelyWhileAnotherThreadWaits() NO_THREAD_SAFETY_ANALYSIS {
  CCritSec cs;
  cs.Lock();
  cs.Lock();
  EXPECT_TRUE(cs.IsLocked());
  cs.Unlock();
  EXPECT_TRUE(cs.IsLocked());
  int counter = 0;
  std::thread t([&] {
    CCritSecLock lock(cs);
    ++counter;
  });
  // The second Unlock matches the second Lock and frees the section. It must come before the join,
  // since the thread cannot finish without the lock.
  cs.Unlock();
  t.join();
  EXPECT_EQ(counter, 1);
  EXPECT_FALSE(cs.IsLocked());
}

TEST(WinSyncThreadTest, CritSecIsRecursive) {
  LockRecursivelyWhileAnotherThreadWaits();
}

}  // namespace
