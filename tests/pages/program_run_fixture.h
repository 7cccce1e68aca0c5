// The whole program as main() runs it, in virtual time against quarn-sim:
// the application's start-up with the welcome dialog, the main dialog with
// the program's pages, its end and the deletion of every object. A test says
// what the user does on the welcome dialog and in the main dialog; it drives
// them by clicks on controls found by their ids and by posted messages.
#pragma once

#include <configdata/ruf_umleitung.h>
#include <gtest/gtest.h>
#include <platform/profile_store.h>

#include <QTest>
#include <QThreadPool>
#include <functional>
#include <map>
#include <string>

#include "configdata/device_document_adapter.h"
#include "exchange_test_support.h"
#include "main_dialog_driver.h"
#include "pages/dlg_on_offline.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_willkommen.h"
#include "shell/eingabe.h"
#include "shell/menu.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {

class ProgramRunFixture : public ::testing::Test, protected MainDialogDriver {
 protected:
  static constexpr int kSlotWizard = SlotOf(PAGE_ASSISTENT);
  static constexpr int kSlotOverview = SlotOf(PAGE_UEBERSICHT);
  static constexpr int kSlotIsdn = SlotOf(PAGE_ANRUFZUORDNUNG);
  static constexpr int kSlotExit = SlotOf(PAGE_BEENDEN);
  static constexpr int kSlotMode = SlotOf(PAGE_ONOFFLINE);

  ProgramRunFixture() : scoped_clock_(clock_), scoped_timers_(timers_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  }
  ~ProgramRunFixture() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  void StartSim() {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
  }

  // One run of the program, from the start-up to the deletion of its
  // objects. `welcome` acts on the welcome dialog, `user` in the main
  // dialog; a run they leave open (a failed expectation) ends unsaved.
  void RunProgram(const std::function<void(shell::DlgWillkommen&)>& welcome,
                  const std::function<void()>& user) {
    shell::CConfigApp app;
    InstallProgramPages(app);
    app.m_OnWelcome = [&](shell::DlgWillkommen& dlg) {
      welcome(dlg);
      if (!dlg.IsEnded()) {
        ADD_FAILURE() << "the welcome dialog is still open";
        dlg.EndDialog(0);
      }
    };
    app.m_OnMainDialog = [&](shell::DlgHauptfenster& dlg) {
      dlg_ = &dlg;
      app_ = &app;
      reached_main_ = true;
      user();
      if (!dlg.IsEnded()) {
        ADD_FAILURE() << "the program is still running";
        dlg.EndDialog(0);
      }
    };
    reached_main_ = false;
    clock_.Release();
    const std::map<long, std::string> before = Threads();
    app.InitInstance();
    clock_.Release();
    dlg_ = nullptr;
    app_ = nullptr;
    app.ExitInstance();
    // As main() returns: every thread the program started has ended. Qt's
    // own pool (image scaling) is not the program's.
    QThreadPool::globalInstance()->waitForDone();
    threads_left_ = ThreadsLeft(before);
  }
  // The welcome dialog's "Weiter".
  void Weiter(shell::DlgWillkommen& welcome) {
    Click(welcome, BTN_OK_WEITER);
    EXPECT_TRUE(welcome.IsEnded());
  }

  // Lets the UI thread deliver while a worker talks to the device.
  static bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
          Pump();
          return done();
        },
        60000);
  }
  // The shown control `id` under `root`.
  static QWidget* Control(QWidget& root, int id) { return ShownChildById(&root, id); }
  // A click as the user's on the shown, enabled control `id`.
  static bool Click(QWidget& root, int id) {
    if (MainDialogDriver::Click(&root, id)) return true;
    ADD_FAILURE() << "no control " << id << " shown and enabled in " << root.objectName().toStdString();
    return false;
  }
  bool ClickBar(unsigned message) { return Click(dlg_->GetSteuerung(), static_cast<int>(message)); }
  bool ClickMenu(unsigned page_id) {
    return Click(dlg_->GetMenu(), static_cast<int>(page_id) + shell::MenuItem::kIdToMessage);
  }

  // Mode selection "online" and its "OK": the load from the device runs
  // until a page other than the progress page is shown.
  void GoOnline() {
    RunArmedCommand();
    ASSERT_EQ(Current(), kSlotMode);
    ASSERT_TRUE(Click(*Page(kSlotMode), DlgOnOffline::kOnlineId));
    ASSERT_TRUE(ClickBar(BTN_OK));
    RunArmedCommand();
    ASSERT_TRUE(WaitFor([&] { return Idle() && Current() != shell::Eingabe::kSlotProgress; }));
  }

  std::string WizardValue() {
    std::string value;
    gProfile.GetStringHKLM("User", "Wizard", value);
    return value;
  }

  // The MSN detection's reads wait for the records `arrived` expects of the
  // step (1: the user's forwardings, 3: the probe's answers).
  void SettleOn(std::function<bool(const CRufUmleitung&, int step)> arrived) {
    clock_.HoldEachStep([this] { return dlg_->GetMsnStep(); },
                        [this, arrived = std::move(arrived)](int step) {
                          return arrived(app_->GetDiversionCopy()->Current(), step);
                        });
  }

  SettlingClock clock_;
  platform::ScopedClock scoped_clock_;
  shell::ManualTimerService timers_;
  shell::ScopedTimerService scoped_timers_;
  testsupport::QuarnSim sim_;
  testsupport::ScriptedDialogs dialogs_;
  shell::DlgHauptfenster* dlg_ = nullptr;  // while the main dialog runs
  shell::CConfigApp* app_ = nullptr;       // while the main dialog runs
  bool reached_main_ = false;
  std::string threads_left_;  // by the last run, once its objects were deleted

  shell::DlgHauptfenster& Driven() const override { return *dlg_; }
  shell::ManualTimerService& CommandTimers() override { return timers_; }
};

}  // namespace pages::testing
