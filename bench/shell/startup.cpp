// Praxel's start: from the process start to the first page shown (the mode
// selection; the welcome dialog's ten seconds are left out) and the memory of
// the running program once idle, beside a bare Qt widget program with one
// window of the same size. Each run is a process of its own: this program
// started again with "--child praxel" or "--child bare".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"

extern char** environ;

namespace {

constexpr int kModeSelectionSlot = 11;
// Holds the path of the running executable. main fills it first, because RunChild spawns this path
// and Child gives it to Qt as argv[0].
char gSelf[4096];

// Each pass reads the first word of a line and drops the rest, up to 4096 characters. "VmRSS:
// 20480 kB" gives 20480; without such a line the result is -1.
long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

void Idle(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void ReportShownAndIdle() {
  QCoreApplication::processEvents();
  // Into a pipe stdout is fully buffered, so without the flush the parent would see "shown" only
  // at the exit and its time would include the idle phase.
  std::printf("shown\n");
  std::fflush(stdout);
  Idle(300);
  std::printf("rss_kb %ld\n", RssKb());
  std::fflush(stdout);
}

int Child(const std::string& mode) {
  int argc = 1;
  char* argv[] = {gSelf, nullptr};
  QApplication app(argc, argv);
  if (mode == "praxel") {
    shell::CConfigApp praxel;
    // Leaving without "shown" makes RunChild return false, and Start then ends the benchmark with
    // an error.
    if (!praxel.CreateObjects(false)) return 1;
    shell::CConfigApp::LoadInterfaceResources();
    praxel.LoadDataFiles();
    std::unique_ptr<shell::DlgHauptfenster> dlg = praxel.NewMainDialog();
    dlg->Create();
    // Creating the dialog does not yet count as shown: events are handled until the input stands
    // at the mode selection slot, and only then does the report go out.
    while (dlg->GetEingabe().GetCurrent() != kModeSelectionSlot)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ReportShownAndIdle();
    return 0;
  }
  QWidget window;
  window.resize(792, 552);
  QLabel label(QStringLiteral("Konfiguration"), &window);
  window.show();
  ReportShownAndIdle();
  return 0;
}

// One child run: seconds to "shown" and its idle memory in MB.
bool RunChild(const char* mode, double* seconds, double* rss_mb) {
  int out[2];
  // Both ends close on exec. The duplicate on descriptor 1 stays open, so the child's stdout is
  // its link to the pipe.
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  char* argv[] = {gSelf, const_cast<char*>("--child"), const_cast<char*>(mode), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, gSelf, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return false;
  }
  std::string text;
  char buf[256];
  bool shown = false;
  ssize_t n;
  // Ends when the last write end is closed, normally at the child's exit; the parent closed its
  // own copy above, or read would never return 0.
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    // Searches all the text so far, since one read may end inside the word: "sho" and then "wn\n"
    // still match.
    if (!shown && text.find("shown\n") != std::string::npos) {
      shown = true;
      *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The number starts 7 characters after the match, the length of "rss_kb ", and is turned from kB
  // into MB: 20480 gives 20.0. A run counts only if both reports arrived.
  const size_t at = text.find("rss_kb ");
  if (!shown || at == std::string::npos) return false;
  *rss_mb = std::strtod(text.c_str() + at + 7, nullptr) / 1024.0;
  return true;
}

void Start(benchmark::State& state, const char* mode) {
  double rss = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunChild(mode, &seconds, &rss)) {
      state.SkipWithError("the child did not start");
      return;
    }
    // The manual time covers the spawn up to "shown"; the idle phase and the child's exit stay
    // outside it.
    state.SetIterationTime(seconds);
  }
  // Each run overwrites rss, so the counter holds the value of the last one.
  state.counters["idle_MB"] = rss;
}

void BM_BareQtWindowStart(benchmark::State& state) {
  Start(state, "bare");
}
void BM_PraxelStartToModeSelection(benchmark::State& state) {
  Start(state, "praxel");
}
BENCHMARK(BM_BareQtWindowStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PraxelStartToModeSelection)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // readlink writes no terminator, so one byte is kept free for it.
  const ssize_t len = ::readlink("/proc/self/exe", gSelf, sizeof gSelf - 1);
  if (len <= 0) return 1;
  gSelf[len] = '\0';
  // A child turns off before the setup below and works with the environment its parent prepared.
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2]);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The program's files go to a scratch home, never the user's.
  char home[] = "/tmp/bench-praxel-XXXXXX";
  if (::mkdtemp(home) == nullptr) return 1;
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home, 1);
  setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
