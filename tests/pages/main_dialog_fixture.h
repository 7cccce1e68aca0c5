// The program's main dialog with its pages and hooks as main() sets them up,
// offline or online against quarn-sim, in virtual time; the test drives it by
// posted messages from the mode page on.
#pragma once

#include <configdata/config_settings.h>
#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "pages/dlg_on_offline.h"
#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/program_hooks.h"
#include "pages/wizard_page.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"
#include "shell/eingabe.h"
#include "shell/praxel_pages.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {

class MainDialogFixture : public ::testing::Test {
 protected:
  static constexpr int kSlotOverview = static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST);
  static constexpr int kSlotMode = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);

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
    if (online) {
      std::string error;
      ASSERT_TRUE(sim_.Start(&error)) << error;
    }
    ASSERT_TRUE(app_.CreateObjects(false));
    shell::CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    if (before) before();
    gProfile.SetStringHKLM("User", "Wizard", "Done");
    app_.SetPageFactory(WizardFactory(PagesIFactory(PagesIIFactory(shell::PraxelPageFactory()))));
    app_.SetMainDialogHook(InstallProgramHooks);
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
      ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
    }
    ASSERT_EQ(Current(), kSlotOverview);
  }
  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
  }
  // Lets the UI thread deliver while a worker talks to the device.
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }
  // The command timer fires.
  void RunArmedCommand() {
    timers_.Advance(std::chrono::milliseconds(shell::DlgHauptfenster::kCommandDelayMs));
    Pump();
  }
  void Post(unsigned message, shell::WPARAM w, shell::LPARAM l) {
    dlg_->PostMessage(message, w, l);
    Pump();
  }
  bool Idle() { return !dlg_->IsBusy() && !dlg_->IsCommandArmed(); }
  int Current() { return dlg_->GetEingabe().GetCurrent(); }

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
    if (online) {
      std::string error;
      ASSERT_TRUE(sim_.Start(&error)) << error;
    }
    ASSERT_TRUE(app_.CreateObjects(false));
    shell::CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    app_.SetPageFactory(WizardFactory(PagesIFactory(PagesIIFactory(shell::PraxelPageFactory()))));
    app_.SetMainDialogHook(InstallProgramHooks);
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
    ASSERT_TRUE(WaitFor([&] { return Idle() && Current() != kSlotMode; }));
  }
};

}  // namespace pages::testing
