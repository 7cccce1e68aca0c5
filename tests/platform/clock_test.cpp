/*
 * Checks that virtual time moves by exactly the waited or slept amount, while real time moves at
 * least that far. The waits take a held lock, a condition variable and a predicate, and return
 * whether the predicate came true. One test installs a clock as the default for a scope.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(VirtualClockTest, TimedOutWaitJumpsToItsDeadline) {
  VirtualClock clock;
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock lock(m);
  const auto start = clock.Now();
  EXPECT_FALSE(clock.WaitFor(lock, cv, Clock::Duration(18000), [] { return false; }));
  EXPECT_EQ((clock.Now() - start).count(), 18000);
  clock.Sleep(Clock::Duration(250));
  EXPECT_EQ((clock.Now() - start).count(), 18250);
}

TEST(VirtualClockTest, MetConditionDoesNotAdvance) {
  VirtualClock clock;
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock lock(m);
  EXPECT_TRUE(clock.WaitFor(lock, cv, Clock::Duration(3000), [] { return true; }));
  EXPECT_EQ(clock.Now().count(), 0);
}

TEST(VirtualClockTest, GraceLetsAnotherThreadAnswer) {
  VirtualClock clock(std::chrono::milliseconds(5000));
  std::mutex m;
  std::condition_variable cv;
  bool answered = false;
  std::thread peer([&] {
    std::lock_guard g(m);
    answered = true;
    cv.notify_all();
  });
  {
    // The inner scope frees the mutex before the join: if the wait gave up before the peer got the
    // mutex, joining with it held would deadlock.
    std::unique_lock lock(m);
    EXPECT_TRUE(clock.WaitFor(lock, cv, Clock::Duration(9000), [&] { return answered; }));
  }
  peer.join();
  EXPECT_EQ(clock.Now().count(), 0);
}

TEST(RealClockTest, WaitUntilTimesOut) {
  RealClock clock;
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock lock(m);
  const auto start = clock.Now();
  EXPECT_FALSE(clock.WaitFor(lock, cv, Clock::Duration(20), [] { return false; }));
  // Only a lower bound holds here, since a real wait may wake late.
  EXPECT_GE((clock.Now() - start).count(), 20);
}

TEST(VirtualClockTest, WallTimeMovesWithVirtualTime) {
  VirtualClock clock;
  clock.Sleep(Clock::Duration(1500));
  clock.SetWallTime(1797665400);
  EXPECT_EQ(clock.WallTime(), 1797665400);
  // Counted from SetWallTime, not from zero: 61500 ms gives 61 whole seconds, whereas the full
  // 63000 ms would give 63.
  clock.Sleep(Clock::Duration(61500));
  EXPECT_EQ(clock.WallTime(), 1797665400 + 61);
  EXPECT_GT(RealClock().WallTime(), 1797665400 - 400000000);  // some time this century
}

TEST(ScopedClockTest, InstallsAndRestores) {
  VirtualClock clock;
  {
    ScopedClock scoped(clock);
    EXPECT_EQ(&Clock::Default(), &clock);
  }
  EXPECT_NE(&Clock::Default(), &clock);
}

}  // namespace
}  // namespace platform
