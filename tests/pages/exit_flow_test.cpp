// The program's own pages in the real main dialog: the mode page leads
// offline, and the exit with unsaved changes ends the program after each
// choice of the unsaved-data page as the command it posts says, or keeps it
// running when the file dialog is cancelled.
#include <configdata/config_settings.h>
#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QCoreApplication>
#include <QTest>
#include <filesystem>

#include "pages/dlg_on_offline.h"
#include "pages/dlg_ungesicherte_daten.h"
#include "pages/pages_i.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/praxel_pages.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kSlotOverview = static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST);
constexpr int kSlotExit = static_cast<int>(PAGE_BEENDEN - PAGE_FIRST);
constexpr int kSlotMode = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);

class ExitFlowTest : public ::testing::Test {
 protected:
  ExitFlowTest() : scoped_clock_(clock_), scoped_timers_(timers_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  }
  ~ExitFlowTest() override {
    dlg_.reset();
    app_.ExitInstance();
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  void Open(bool online) {
    if (online) {
      std::string error;
      ASSERT_TRUE(sim_.Start(&error)) << error;
    }
    ASSERT_TRUE(app_.CreateObjects(false));
    shell::CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    gProfile.SetStringHKLM("User", "Wizard", "Done");
    app_.SetPageFactory(PagesIFactory(shell::PraxelPageFactory()));
    dlg_ = app_.NewMainDialog();
    dlg_->Create();
    Pump();
    RunArmedCommand();
    ASSERT_EQ(Current(), kSlotMode);
    auto* mode = dynamic_cast<DlgOnOffline*>(dlg_->GetEingabe().GetPage(kSlotMode));
    ASSERT_NE(mode, nullptr);
    (online ? mode->Online() : mode->Offline()).click();
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
    if (online) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && Current() == kSlotOverview; }, 30000));
    }
    ASSERT_EQ(Current(), kSlotOverview);
  }
  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
  }
  void RunArmedCommand() {
    timers_.Advance(milliseconds(shell::DlgHauptfenster::kCommandDelayMs));
    Pump();
  }
  void Post(unsigned message, shell::WPARAM w, shell::LPARAM l) {
    dlg_->PostMessage(message, w, l);
    Pump();
  }
  bool Idle() { return !dlg_->IsBusy() && !dlg_->IsCommandArmed(); }
  int Current() { return dlg_->GetEingabe().GetCurrent(); }
  // A change, then the bar's "Abbrechen" on the overview: the exit flow.
  DlgUngesicherteDaten* ExitWithChanges() {
    gpSettings->m_General.m_strIntGvName[0] = "Flur";
    gpSettings->SetModified(1);
    Post(BTN_ABBRECHEN, 1, 0);
    EXPECT_EQ(Current(), kSlotExit);
    return dynamic_cast<DlgUngesicherteDaten*>(dlg_->GetEingabe().GetPage(kSlotExit));
  }
  void Choose(DlgUngesicherteDaten* page, int id) {
    page->findChild<QAbstractButton*>(QString::number(id))->click();
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
  }

  platform::VirtualClock clock_{milliseconds(1000)};
  platform::ScopedClock scoped_clock_;
  shell::ManualTimerService timers_;
  shell::ScopedTimerService scoped_timers_;
  testsupport::QuarnSim sim_;
  testsupport::ScriptedDialogs dialogs_;
  shell::CConfigApp app_;
  std::unique_ptr<shell::DlgHauptfenster> dlg_;
};

TEST_F(ExitFlowTest, DiscardEndsTheProgramWithNothingSaved) {
  Open(false);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  Choose(page, DlgUngesicherteDaten::kDiscardId);
  EXPECT_TRUE(dlg_->IsEnded());
  EXPECT_EQ(gpSettings->IsModified(), 0);
}

TEST_F(ExitFlowTest, SaveToFileWritesTheChosenFileAndEnds) {
  Open(false);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  const std::string chosen = std::string(getenv("HOME")) + "/gesichert.cfg";
  dialogs_.ExpectFile(QString::fromStdString(chosen));
  Choose(page, DlgUngesicherteDaten::kFileId);
  EXPECT_TRUE(dlg_->IsEnded());
  EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(ExitFlowTest, CancelledFileDialogKeepsTheProgramRunning) {
  Open(false);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  dialogs_.ExpectFileCancel();
  Choose(page, DlgUngesicherteDaten::kFileId);
  EXPECT_FALSE(dlg_->IsEnded());
  EXPECT_EQ(Current(), kSlotExit);
}

TEST_F(ExitFlowTest, SaveToDeviceRunsTheDeviceSaveThenEnds) {
  Open(true);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  const long writes = sim_.Counter("writes");
  Choose(page, DlgUngesicherteDaten::kDeviceId);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->IsEnded(); }, 30000));
  EXPECT_GT(sim_.Counter("writes"), writes);
}

}  // namespace
}  // namespace pages::testing
