// Praxel's full load from the telephone system and full save to it, each as
// the user starts it (the mode page's "online" and the save page's "in die
// Tk-Anlage speichern"), through the real main dialog with its pages, the real
// clock and Qt's timers, against quarn-sim over libcapi20. Each figure is the
// time from the bar's "OK" to the overview shown with no worker left, beside
// the floor: the sum of the pauses the program has to make on that path.
//
// Load floor (from the mode page, offline before):
//   the command timer                                            50 ms
//   listen on controller 1, then the channel opens              2000 ms
//   before reading all blocks                                    100 ms
//   GetAll's nine progress reports: the MSN table, the five of
//   the settings, ring lock, diversions, and its done      9 x 250 ms
//   The block requests wait only for their answers.
// Save floor (after that load, so the transfers report "done"):
//   the command timer                                            50 ms
//   SetEinstellungen: five reports and its done                  6 x 250 ms
//   SetMsnTable inside it: two reports and its done              3 x 250 ms
//   SetKurzWahlListe: two reports and its done                   3 x 250 ms
//   SetRingLock: one report and its done                         2 x 250 ms
//   SetInternalDiversions: one report and its done               2 x 250 ms
//   No exchange forwarding is pending after a load from the device, so no
//   forwarding record and none of its waits; the last misc write reports
//   nothing.
#include <benchmark/benchmark.h>
#include <configdata/config_settings.h>
#include <platform/profile_store.h>
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "pages/dlg_on_offline.h"
#include "pages/dlg_speichern_laden.h"
#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/program_hooks.h"
#include "pages/wizard_page.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/eingabe.h"
#include "shell/praxel_pages.h"
#include "shell/shell_ids.h"
#include "testsupport/quarn_sim_fixture.h"
#include "testsupport/temp_home.h"

namespace {

constexpr int kPauseMs = 250;
constexpr double kLoadFloorMs = shell::DlgHauptfenster::kCommandDelayMs + 2000 + 100 + 9 * kPauseMs;
constexpr double kSaveFloorMs = shell::DlgHauptfenster::kCommandDelayMs + (6 + 3 + 3 + 2 + 2) * kPauseMs;

constexpr int kSlotOverview = static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST);
constexpr int kSlotMode = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);
constexpr int kSlotSave = static_cast<int>(PAGE_SPEICHERN_LADEN - PAGE_FIRST);
constexpr int kWaitMs = 60000;

using SteadyClock = std::chrono::steady_clock;

// Runs the event loop until `done`; it is asked every millisecond, so the
// figures carry at most about 1 ms of it.
bool WaitUntil(const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  bool timed_out = false;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    timed_out = true;
    loop.quit();
  });
  poll.start(1);
  limit.start(kWaitMs);
  loop.exec();
  return !timed_out;
}

// The program as main() builds it, with its own quarn-sim, shown up to the
// mode selection.
class Program {
 public:
  ~Program() {
    dlg_.reset();
    app_.ExitInstance();
  }

  bool Open(std::string* error) {
    if (!sim_.Start(error)) return false;
    if (!app_.CreateObjects(false)) return Fail(error, "CreateObjects failed");
    shell::CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    gProfile.SetStringHKLM("User", "Wizard", "Done");
    app_.SetPageFactory(
        pages::WizardFactory(pages::PagesIFactory(pages::PagesIIFactory(shell::PraxelPageFactory()))));
    app_.SetMainDialogHook(pages::InstallProgramHooks);
    dlg_ = app_.NewMainDialog();
    dlg_->Create();
    if (!WaitUntil([&] { return Idle() && Current() == kSlotMode; })) return Fail(error, "no mode selection");
    return true;
  }

  // "Konfiguration Online starten" and "OK": milliseconds to the overview.
  double Load(std::string* error) {
    auto* mode = dynamic_cast<pages::DlgOnOffline*>(dlg_->GetEingabe().GetPage(kSlotMode));
    if (mode == nullptr) return Fail(error, "no mode page"), -1;
    mode->Online().click();
    const auto start = SteadyClock::now();
    dlg_->PostMessage(BTN_OK, 1, 0);
    if (!WaitUntil([&] { return Idle() && Current() == kSlotOverview; }))
      return Fail(error, "load hangs"), -1;
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    if (gpSettings == nullptr || !gpSettings->m_bOnline) return Fail(error, "not online"), -1;
    return ms;
  }

  // The save page's "Konfiguration in die Tk-Anlage speichern" and "OK":
  // milliseconds to the overview.
  double Save(std::string* error) {
    dlg_->PostMessage(PAGE_SPEICHERN_LADEN, 1, 0);
    if (!WaitUntil([&] { return Idle() && Current() == kSlotSave; })) return Fail(error, "no save page"), -1;
    auto* page = dynamic_cast<pages::DlgSpeichernLaden*>(dlg_->GetEingabe().GetPage(kSlotSave));
    if (page == nullptr) return Fail(error, "no save page"), -1;
    page->Radio(0).click();
    const long writes_before = sim_.Counter("commits");
    const auto start = SteadyClock::now();
    dlg_->PostMessage(BTN_OK, 1, 0);
    if (!WaitUntil([&] { return Idle() && Current() == kSlotOverview; }))
      return Fail(error, "save hangs"), -1;
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    if (writes_before >= 0 && sim_.Counter("commits") <= writes_before)
      return Fail(error, "nothing committed"), -1;
    return ms;
  }

 private:
  static bool Fail(std::string* error, const char* why) {
    if (error != nullptr && error->empty()) *error = why;
    return false;
  }
  bool Idle() const { return !dlg_->IsBusy() && !dlg_->IsCommandArmed(); }
  int Current() const { return dlg_->GetEingabe().GetCurrent(); }

  testsupport::QuarnSim sim_;
  shell::CConfigApp app_;
  std::unique_ptr<shell::DlgHauptfenster> dlg_;
};

// The program of the last load, online: the saves run on it.
std::unique_ptr<Program> gProgram;

void BM_ProgramLoadFromDevice(benchmark::State& state) {
  for (auto _ : state) {
    gProgram.reset();
    auto program = std::make_unique<Program>();
    std::string error;
    const double ms = program->Open(&error) ? program->Load(&error) : -1;
    if (ms < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    gProgram = std::move(program);
  }
  state.counters["floor_ms"] = kLoadFloorMs;
}

void BM_ProgramSaveToDevice(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    if (gProgram == nullptr) {
      auto program = std::make_unique<Program>();
      if (!program->Open(&error) || program->Load(&error) < 0) {
        state.SkipWithError(error.c_str());
        return;
      }
      gProgram = std::move(program);
    }
    const double ms = gProgram->Save(&error);
    if (ms < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
  }
  state.counters["floor_ms"] = kSaveFloorMs;
}

BENCHMARK(BM_ProgramLoadFromDevice)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramSaveToDevice)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("TZ", "Europe/Berlin", 1);
  setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  // The program's files, its profile and libcapi20's .capi20rc go into a
  // HOME of the run's own.
  testsupport::TempHome home;
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  gProgram.reset();
  benchmark::Shutdown();
  return 0;
}
