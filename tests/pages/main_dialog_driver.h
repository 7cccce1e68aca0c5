// What the flow fixtures share to drive a real main dialog as the user does:
// the program's pages and hooks, posted messages delivered, the command timer fired, the page shown and the
// slot's page, controls by their object name (= control id), and the
// process's threads for the check that the program's have ended. UI thread
// only.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "pages/dialog_driving.h"
#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/program_hooks.h"
#include "pages/wizard_page.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/praxel_pages.h"
#include "shell/timer_service.h"

namespace pages::testing {

class MainDialogDriver {
 protected:
  virtual ~MainDialogDriver() = default;
  // The main dialog driven now, and the timers its command runs by.
  virtual shell::DlgHauptfenster& Driven() const = 0;
  virtual shell::ManualTimerService& CommandTimers() = 0;

  // The program's pages and hooks on `app`, as main() sets them.
  static void InstallProgramPages(shell::CConfigApp& app) {
    app.SetPageFactory(WizardFactory(PagesIFactory(PagesIIFactory(shell::PraxelPageFactory()))));
    app.SetMainDialogHook(InstallProgramHooks);
  }

  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
  }
  // The command timer fires.
  void RunArmedCommand() {
    CommandTimers().Advance(std::chrono::milliseconds(shell::DlgHauptfenster::kCommandDelayMs));
    Pump();
  }
  void Post(unsigned message, shell::WPARAM w, shell::LPARAM l = 0) {
    Driven().PostMessage(message, w, l);
    Pump();
  }
  bool Idle() const { return IsIdle(Driven()); }
  int Current() const { return CurrentSlot(Driven()); }
  QWidget* Page(int slot) const { return PageAt(Driven(), slot); }

  // The first control `id` under `window`, shown or not.
  template <class T = QWidget>
  static T* Control(QWidget* window, int id) {
    return ChildById<T>(window, id);
  }
  // A click as the user's on the shown, enabled control `id` under `root`: a
  // button is clicked, any other control (the flat buttons of the bar and the
  // menu) is pressed with the mouse at its centre. False when there is none.
  static bool Click(QWidget* root, int id) {
    QWidget* w = ShownChildById(root, id);
    if (w == nullptr || !w->isEnabled()) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->click();
    } else {
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    Pump();
    return true;
  }

  // The ids and names of the process's threads. ThreadSanitizer starts a
  // thread of its own, which never ends, at the process's first thread
  // start: one is started and joined before the first list is taken.
  static std::map<long, std::string> Threads() {
    static const bool first_started = [] {
      std::thread([] {}).join();
      return true;
    }();
    (void)first_started;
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
  // The threads started since `before` that are still there after two
  // seconds; "" when none: a joined thread leaves the kernel's list a moment
  // after the join.
  static std::string ThreadsLeft(const std::map<long, std::string>& before) {
    if (QTest::qWaitFor([&] { return NewThreads(before, Threads()).empty(); }, 2000)) return {};
    return NewThreads(before, Threads());
  }
};

}  // namespace pages::testing
