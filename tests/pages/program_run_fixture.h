// The whole program as main() runs it, in virtual time against quarn-sim:
// the application's start-up with the welcome dialog, the main dialog with
// the program's pages, its end and the deletion of every object. A test says
// what the user does on the welcome dialog and in the main dialog; it drives
// them by clicks on controls found by their ids and by posted messages.
#pragma once

#include <configdata/ruf_umleitung.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <platform/profile_store.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "configdata/device_document_adapter.h"
#include "exchange_test_support.h"
#include "pages/dlg_on_offline.h"
#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/program_hooks.h"
#include "pages/wizard_page.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_willkommen.h"
#include "shell/eingabe.h"
#include "shell/menu.h"
#include "shell/praxel_pages.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {

class ProgramRunFixture : public ::testing::Test {
 protected:
  static constexpr int kSlotWizard = static_cast<int>(PAGE_ASSISTENT - PAGE_FIRST);
  static constexpr int kSlotOverview = static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST);
  static constexpr int kSlotIsdn = static_cast<int>(PAGE_ANRUFZUORDNUNG - PAGE_FIRST);
  static constexpr int kSlotExit = static_cast<int>(PAGE_BEENDEN - PAGE_FIRST);
  static constexpr int kSlotMode = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);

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
    app.SetPageFactory(WizardFactory(PagesIFactory(PagesIIFactory(shell::PraxelPageFactory()))));
    app.SetMainDialogHook(InstallProgramHooks);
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
    clock_.slept_ = nullptr;
    const std::map<long, std::string> before = Threads();
    app.InitInstance();
    clock_.settle_ = nullptr;
    clock_.slept_ = nullptr;
    dlg_ = nullptr;
    app_ = nullptr;
    app.ExitInstance();
    // As main() returns: every thread the program started has ended. Qt's
    // own pool (image scaling) is not the program's; a joined thread leaves
    // the kernel's list a moment after the join.
    QThreadPool::globalInstance()->waitForDone();
    if (!QTest::qWaitFor([&] { return NewThreads(before, Threads()).empty(); }, 2000))
      threads_left_ = NewThreads(before, Threads());
  }
  // The welcome dialog's "Weiter".
  void Weiter(shell::DlgWillkommen& welcome) {
    Click(welcome, BTN_OK_WEITER);
    EXPECT_TRUE(welcome.IsEnded());
  }

  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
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
  // The command timer fires.
  void RunArmedCommand() {
    timers_.Advance(std::chrono::milliseconds(shell::DlgHauptfenster::kCommandDelayMs));
    Pump();
  }
  void Post(unsigned message, shell::WPARAM w, shell::LPARAM l = 0) {
    dlg_->PostMessage(message, w, l);
    Pump();
  }
  bool Idle() const { return !dlg_->IsBusy() && !dlg_->IsCommandArmed(); }
  int Current() const { return dlg_->GetEingabe().GetCurrent(); }
  QWidget* Page(int slot) const { return dlg_->GetEingabe().GetPage(slot); }

  // The shown control `id` under `root`.
  static QWidget* Control(QWidget& root, int id) {
    for (QWidget* w : root.findChildren<QWidget*>(QString::number(id)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // A click as the user's: a button is clicked, any other control (the flat
  // buttons of the bar and the menu) is pressed with the mouse at its centre.
  static bool Click(QWidget& root, int id) {
    QWidget* w = Control(root, id);
    if (w == nullptr) {
      ADD_FAILURE() << "no control " << id << " shown in " << root.objectName().toStdString();
      return false;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->click();
    } else {
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    Pump();
    return true;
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

  // The ids and names of the process's threads.
  static std::map<long, std::string> Threads() {
    std::map<long, std::string> threads;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return threads;
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      threads[std::stol(e->d_name)] = name;
    }
    closedir(dir);
    return threads;
  }
  // The threads of `now` that `before` did not have.
  static std::string NewThreads(const std::map<long, std::string>& before,
                                const std::map<long, std::string>& now) {
    std::string added;
    for (const auto& [id, name] : now)
      if (before.count(id) == 0) added += (added.empty() ? "" : ", ") + std::to_string(id) + " " + name;
    return added;
  }

  // The MSN detection's reads wait for the records `arrived` expects of the
  // step (1: the user's forwardings, 3: the probe's answers).
  void SettleOn(std::function<bool(const CRufUmleitung&, int step)> arrived) {
    clock_.settle_ = [this, arrived = std::move(arrived), waited = -1,
                      ui = std::this_thread::get_id()]() mutable {
      if (std::this_thread::get_id() == ui) return;  // the UI thread's own pauses
      const int step = dlg_->GetMsnStep();
      if (step == waited) return;
      waited = step;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!arrived(app_->GetDiversionCopy()->Current(), step) &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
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
};

}  // namespace pages::testing
