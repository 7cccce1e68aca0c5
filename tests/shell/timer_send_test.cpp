// Timers by id on the stepped timer service, and sends from other threads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "shell/wnd.h"

namespace shell {
namespace {

// Records each tick with the service's time at that moment, and answers UM_REQUEST from WindowProc
// so that the cross-thread tests can tell a real answer from a default one.
class Ticker : public CWnd {
 public:
  using CWnd::CWnd;
  void OnTimer(unsigned id) override {
    ticks.push_back({id, service->NowMs()});
    // The timer is killed from inside its own handler, on the tenth tick. Ticks of other ids do
    // not raise count, because the id is compared first.
    if (id == 100 && ++count == 10) KillTimer(100);
  }
  LRESULT WindowProc(const Msg& m) override {
    if (m.message == UM_REQUEST) return static_cast<LRESULT>(m.lParam * 2);
    return CWnd::WindowProc(m);
  }
  ManualTimerService* service = nullptr;
  std::vector<std::pair<unsigned, long long>> ticks;
  int count = 0;
};

class Swallower : public CWnd {
 public:
  using CWnd::CWnd;
  // Returning true ends a message before it gets to the window it was meant for; as the ticker's
  // parent, this window sees the ticker's messages first.
  bool PreTranslateMessage(const Msg& m) override { return swallow && m.message == WM_TIMER; }
  bool swallow = false;
};

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() : scoped_(service_), parent_(nullptr, 1), ticker_(&parent_, 2) { ticker_.service = &service_; }
  // The order of these members matters: each uses those before it, and destruction runs backwards,
  // so both windows go while the timer service and its clock still exist.
  platform::VirtualClock clock_;
  ManualTimerService service_{&clock_};
  ScopedTimerService scoped_;
  Swallower parent_;
  Ticker ticker_;
};

TEST_F(TimerTest, TimerFiresEachPeriodUntilKilled) {
  ticker_.SetTimer(100, 1000);
  service_.Advance(std::chrono::milliseconds(999));
  EXPECT_TRUE(ticker_.ticks.empty());
  // 999 + 20000 gives 20999. Ticks fall due at 1000, 2000 and so on to 10000, where the tenth
  // kills the timer; the clock still runs to the end of the step.
  service_.Advance(std::chrono::seconds(20));
  ASSERT_EQ(ticker_.ticks.size(), 10u);
  EXPECT_EQ(ticker_.ticks.front().second, 1000);
  EXPECT_EQ(ticker_.ticks.back().second, 10000);
  EXPECT_FALSE(service_.IsRunning(&ticker_, 100));
  EXPECT_EQ(clock_.Now().count(), 20999) << "the clock moves along";
}

TEST_F(TimerTest, TimersInterleaveInDueOrderAndRestartOnSet) {
  ticker_.SetTimer(1, 30);
  ticker_.SetTimer(2, 20);
  service_.Advance(std::chrono::milliseconds(10));
  ticker_.SetTimer(1, 30);  // restarts: next due at 40
  service_.Advance(std::chrono::milliseconds(50));
  using T = std::vector<std::pair<unsigned, long long>>;
  // Timer 2 is due at 20, 40 and 60, and timer 1, set again at 10, at 40 and then 70, which is
  // past the end at 60. At the tie on 40 timer 1 comes first.
  EXPECT_EQ(ticker_.ticks, (T{{2, 20}, {1, 40}, {2, 40}, {2, 60}}));
  EXPECT_TRUE(ticker_.KillTimer(2));
  EXPECT_FALSE(ticker_.KillTimer(2));
}

TEST_F(TimerTest, TimerMessageMeetsThePreTranslateHooks) {
  parent_.swallow = true;
  ticker_.SetTimer(5, 100);
  service_.Advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(ticker_.ticks.empty());
}

TEST_F(TimerTest, DestroyedWindowLeavesNoTimer) {
  {
    Ticker gone(&parent_, 3);
    gone.SetTimer(7, 10);
    // Shows that the timer really was running, since otherwise the advance below would prove
    // nothing.
    EXPECT_TRUE(service_.IsRunning(&gone, 7));
  }
  service_.Advance(std::chrono::milliseconds(100));  // must not touch the dead window
  SUCCEED();
}

TEST(CrossThreadTest, WorkerWaitsForTheUiThreadsAnswer) {
  Ticker target(nullptr, 1);
  std::atomic<LRESULT> result{-1};
  // SendMessage blocks the worker until this thread delivers the call, which the loop below does.
  // The result is atomic because the loop reads it while the worker runs; -1 means no answer yet,
  // and 21 comes back doubled as 42.
  std::thread worker([&] { result = target.SendMessage(UM_REQUEST, UM_REQUEST, 21); });
  while (result.load() == -1) QCoreApplication::sendPostedEvents(nullptr, 0);
  worker.join();
  EXPECT_EQ(result.load(), 42);
}

TEST(CrossThreadTest, StopReleasesABlockedSenderAndLaterOnes) {
  Ticker target(nullptr, 1);
  std::atomic<LRESULT> first{-1};
  std::thread worker([&] { first = target.SendMessage(UM_REQUEST, UM_REQUEST, 21); });
  // The UI thread does not pump (it is about to join its workers at exit).
  StopCrossThreadSends(true);
  worker.join();
  EXPECT_EQ(first.load(), 0);
  LRESULT later = -1;
  std::thread again([&] { later = target.SendMessage(UM_REQUEST, UM_REQUEST, 21); });
  again.join();
  EXPECT_EQ(later, 0);
  // The stop applies to the whole process, so it is lifted again for the tests that follow.
  StopCrossThreadSends(false);
  QCoreApplication::sendPostedEvents(nullptr, 0);  // the stale send finds no waiter
}

}  // namespace
}  // namespace shell
