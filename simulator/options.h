// Command-line options of quarn-sim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Shares of frames (percent, 0-100) that the device mishandles on the way out,
// and the other faults a test can ask for.
struct FaultOptions {
  int drop = 0;
  int corrupt = 0;
  int delay = 0;
  int duplicate = 0;
  int delay_ms = 500;
  bool silent = false;      // the device answers no frame at all
  bool refuse_pin = false;  // every identification with a PIN is rejected (13)
  bool pin_timeout = false;  // every identification with a PIN times out (14)
  int pin_window_ms = 0;    // an identification later than this after the open gets 14; 0 = no limit
  int restart_ms = 3000;    // how long a restarting device refuses the data channel
  uint32_t seed = 1;
};

struct Options {
  int port = 0;           // 0 = any free port
  int control_port = -1;  // -1 = no control socket, 0 = any free port
  bool control_stdin = false;
  std::string state_file;  // empty = in memory only
  FaultOptions faults;
  bool help = false;
};

extern const char* const kUsage;

// Parses argv; false (with a message) on a malformed option.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

}  // namespace sim
