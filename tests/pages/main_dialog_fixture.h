// The program's main dialog with its pages and hooks as main() sets them up,
// offline or online against quarn-sim, in virtual time; the test drives it by
// posted messages from the mode page on.
#pragma once

#include <configdata/config_settings.h>
#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QTest>
#include <functional>
#include <memory>

#include "main_dialog_driver.h"
#include "pages/dlg_on_offline.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"
#include "shell/eingabe.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {

class MainDialogFixture : public ::testing::Test, protected MainDialogDriver {
 protected:
  static constexpr int kSlotOverview = SlotOf(PAGE_UEBERSICHT);
  static constexpr int kSlotMode = SlotOf(PAGE_ONOFFLINE);

  MainDialogFixture() : scoped_clock_(clock_), scoped_timers_(timers_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  }
  ~MainDialogFixture() override {
    dlg_.reset();
    app_.ExitInstance();
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  // Up to the overview, offline or online; `before` runs once the data files
  // are loaded.
  void Open(bool online, const std::function<void()>& before = {}) {
    OpenToModeChoice(online, before, true);
    if (HasFatalFailure()) return;
    if (online) {
      ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
    }
    ASSERT_EQ(Current(), kSlotOverview);
  }
  // Lets the UI thread deliver while a worker talks to the device.
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

  platform::VirtualClock clock_{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped_clock_;
  shell::ManualTimerService timers_;
  shell::ScopedTimerService scoped_timers_;
  testsupport::QuarnSim sim_;
  testsupport::ScriptedDialogs dialogs_;
  shell::CConfigApp app_;
  std::unique_ptr<shell::DlgHauptfenster> dlg_;

  // As Open, on a machine where the wizard never ran: online, the first
  // connection opens it. Ends idle on the page the start leads to.
  void OpenFirstRun(bool online) {
    OpenToModeChoice(online, {}, false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Idle() && Current() != kSlotMode; }));
  }

  shell::DlgHauptfenster& Driven() const override { return *dlg_; }
  shell::ManualTimerService& CommandTimers() override { return timers_; }

  // The program's start as main() makes it, up to the mode page's choice
  // (online against quarn-sim or offline) and its "OK"; `before` runs once
  // the data files are loaded, `wizard_ran` marks the machine as one that ran
  // the wizard.
  void OpenToModeChoice(bool online, const std::function<void()>& before, bool wizard_ran) {
    if (online) {
      std::string error;
      ASSERT_TRUE(sim_.Start(&error)) << error;
    }
    ASSERT_TRUE(app_.CreateObjects(false));
    shell::CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    if (before) before();
    if (wizard_ran) gProfile.SetStringHKLM("User", "Wizard", "Done");
    InstallProgramPages(app_);
    dlg_ = app_.NewMainDialog();
    dlg_->Create();
    Pump();
    RunArmedCommand();
    ASSERT_EQ(Current(), kSlotMode);
    auto* mode = dynamic_cast<DlgOnOffline*>(Page(kSlotMode));
    ASSERT_NE(mode, nullptr);
    (online ? mode->Online() : mode->Offline()).click();
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
  }
};

}  // namespace pages::testing
