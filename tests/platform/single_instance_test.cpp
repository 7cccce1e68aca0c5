/*
 * Checks that a second start under the same name finds the running instance and has its handler
 * called, while other names stay independent. The tests play both sides within one process, and
 * also write to the socket and take the lock file by hand to produce states a normal start would
 * not. Raises are counted under a mutex, so a handler called from another thread can be awaited.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/system_info.h"

namespace {

using platform::SingleInstance;

class RaiseCounter {
 public:
  void Raise() {
    std::lock_guard lock(mutex_);
    ++count_;
    cv_.notify_all();
  }
  // Waits (real clock) until `n` raises arrived.
  bool WaitFor(int n) {
    std::unique_lock lock(mutex_);
    // The predicate reads the running total, so a raise that arrived before this call still
    // counts. The ten seconds bound a run in which the raise never comes.
    return platform::Clock::Default().WaitFor(lock, cv_, std::chrono::seconds(10),
                                              [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
};

TEST(SingleInstanceThreadTest, SecondStartRaisesTheFirst) {
  // Declared before the instance, so it is destroyed after it: the handler holds a reference to
  // this counter.
  RaiseCounter raised;
  SingleInstance first("Praxel");
  ASSERT_EQ(first.Acquire([&] { raised.Raise(); }), SingleInstance::Result::kFirst);
  {
    SingleInstance second("Praxel");
    EXPECT_EQ(second.Acquire({}), SingleInstance::Result::kOtherRaised);
  }
  EXPECT_TRUE(raised.WaitFor(1));
  // Another program name is not affected.
  SingleInstance other("R7");
  EXPECT_EQ(other.Acquire({}), SingleInstance::Result::kFirst);
}

TEST(SingleInstanceThreadTest, GarbageOnTheSocketRaisesNothing) {
  RaiseCounter raised;
  SingleInstance first("Praxel");
  ASSERT_EQ(first.Acquire([&] { raised.Raise(); }), SingleInstance::Result::kFirst);
  const std::string path = SingleInstance::RuntimeFolder() + "/Praxel.sock";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less leaves room for the closing zero, which memcpy does not copy but addr{} has
  // already put there.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  memcpy(addr.sun_path, path.c_str(), path.size());
  // One complete line with a wrong word, and one fragment that ends without a newline when the
  // connection closes.
  for (const char* text : {"hello\n", "rai"}) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(send(fd, text, strlen(text), MSG_NOSIGNAL), static_cast<ssize_t>(strlen(text)));
    close(fd);
  }
  SingleInstance second("Praxel");
  EXPECT_EQ(second.Acquire({}), SingleInstance::Result::kOtherRaised);
  EXPECT_TRUE(raised.WaitFor(1));
  // The wait above is satisfied by one raise or more. The exact count shows that only the real
  // second start was counted and neither text added to it.
  EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstanceThreadTest, LockIsFreedWhenTheFirstEnds) {
  {
    SingleInstance first("Praxel");
    ASSERT_EQ(first.Acquire({}), SingleInstance::Result::kFirst);
  }
  SingleInstance again("Praxel");
  EXPECT_EQ(again.Acquire({}), SingleInstance::Result::kFirst);
}

TEST(SingleInstanceThreadTest, EnvironmentObjectReportsTheMessageOnlyWhenAsked) {
  // An instance that holds the lock but does not listen (still starting up).
  const std::string lock_path = SingleInstance::RuntimeFolder() + "/Praxel.lock";
  const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // An flock lock belongs to this open of the file, so another open of the same path conflicts
  // with it even in the same process.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  CSystemInfo info("de_DE.UTF-8");
  info.Init();
  EXPECT_FALSE(info.CheckSingleInstance(false));
  EXPECT_FALSE(info.MustShowAlreadyStarted());
  EXPECT_FALSE(info.CheckSingleInstance(true));
  EXPECT_TRUE(info.MustShowAlreadyStarted());
  EXPECT_STREQ(CSystemInfo::kAlreadyStarted, "Die Anwendung wurde bereits gestartet.");
  // Switching messages off outweighs the true argument below, and the flag left set by the check
  // before is cleared again.
  info.SetShowMessages(false);
  EXPECT_FALSE(info.CheckSingleInstance(true));
  EXPECT_FALSE(info.MustShowAlreadyStarted());
  // Closing the only descriptor drops the lock.
  close(fd);
  // Now free: this one is the first and stays so until it is destroyed.
  RaiseCounter raised;
  info.SetBringToFrontHandler([&] { raised.Raise(); });
  EXPECT_TRUE(info.CheckSingleInstance(true));
  CSystemInfo second("de_DE.UTF-8");
  second.Init();
  EXPECT_FALSE(second.CheckSingleInstance(true));
  EXPECT_FALSE(second.MustShowAlreadyStarted());  // the first was reached
  EXPECT_TRUE(raised.WaitFor(1));
}

}  // namespace
