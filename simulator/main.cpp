// quarn-sim: a simulated Quarn R 7 telephone system reached through
// libcapi20's remote CAPI transport. Usage: quarn-sim --help.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "simulator/options.h"
#include "simulator/simulator.h"

namespace {

sim::Simulator* g_simulator = nullptr;

void OnSignal(int) {
  if (g_simulator) g_simulator->Stop();
}

}  // namespace

int main(int argc, char** argv) {
  // Without this, writing to a socket whose peer has closed would end the process instead of
  // failing with EPIPE.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  sim::Options options;
  std::string error;
  if (!sim::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "quarn-sim: %s\n%s", error.c_str(), sim::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(sim::kUsage, stdout);
    return 0;
  }
  sim::Simulator simulator(options);
  if (!simulator.Start(error)) {
    std::fprintf(stderr, "quarn-sim: %s\n", error.c_str());
    return 1;
  }
  // Set before the handlers go in, so a signal they catch finds the simulator.
  g_simulator = &simulator;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  std::printf("quarn-sim listening on 127.0.0.1:%d control %d\n", simulator.port(), simulator.control_port());
  // Stdout is fully buffered when it goes to a pipe, so a script waiting for the ports would not
  // see them while Run is busy.
  std::fflush(stdout);
  simulator.Run();
  // Cleared while the simulator still exists, so a later signal does nothing.
  g_simulator = nullptr;
  return 0;
}
