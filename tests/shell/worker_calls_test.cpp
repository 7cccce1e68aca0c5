// Calls a worker makes on the menu, the bar, the container, the progress page
// and the info panel run on the UI thread.
#include <configdata/config_settings.h>
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

#include "shell/dlg_progress.h"
#include "widgets_fixture.h"

namespace shell::testing {
namespace {

// Widgets that note the thread their state changes on.
class WorkerCallsThreadTest : public ShellFixture {
 protected:
  // Runs `work` on a thread of its own while the UI thread keeps delivering.
  void RunWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    Pump();
  }
};

TEST_F(WorkerCallsThreadTest, CommandStepsFromAWorkerReachTheWidgets) {
  int lock = 99;
  int step = 0;
  RunWorker([&] {
    container_->ShowPage(PAGE_PROGRESS);
    gpProgress->SetMode(14);
    gpProgress->SetPos(20);
    step = gpProgress->Step(10);
    lock = gpMenu->Lock(-2);
    gpMenu->SetLocked(true);
    gpBtnAbbrechen->Disable();
    gpSteuerung->ShowButtons(false, false, false, false, false, true, false);
    gpInfoFenster->SetText(10021);
    gpProgress->SetAutoHide(false);
  });
  EXPECT_EQ(container_->GetCurrent(), Eingabe::kSlotProgress);
  EXPECT_EQ(step, 30) << "the answer waited for";
  EXPECT_EQ(gpProgress->GetPos(), 30);
  EXPECT_EQ(lock, 0);
  EXPECT_TRUE(menu_->IsLocked());
  EXPECT_EQ(gpBtnAbbrechen->GetState(), KFlatButton::kDisabled);
  EXPECT_TRUE(gpBtnAbbrechen->IsShown());
  EXPECT_EQ(info_->GetTextId(), 10021);
  EXPECT_FALSE(gpProgress->GetAutoHide());

  RunWorker([&] {
    gpMenu->SetLocked(false);
    lock = gpMenu->Select(-2);
    gpBtnAbbrechen->Enable();
    gpProgress->SetAutoHide(true);
    gpProgress->SetPos(100);
  });
  EXPECT_EQ(lock, 0);
  EXPECT_FALSE(menu_->IsLocked());
  EXPECT_EQ(gpBtnAbbrechen->GetState(), KFlatButton::kNormal);
  EXPECT_FALSE(gpProgress->isVisible());
}

TEST_F(WorkerCallsThreadTest, WaitingCallGivesUpWhenSendsAreStopped) {
  StopCrossThreadSends(true);
  int step = -5;
  RunWorker([&] { step = gpProgress->Step(10); });
  StopCrossThreadSends(false);
  EXPECT_EQ(step, 0);
}

}  // namespace
}  // namespace shell::testing
