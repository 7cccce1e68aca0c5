// Command-line options of quarn-sim.
#pragma once

#include <cstddef>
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
  bool silent = false;       // the device answers no frame at all
  bool refuse_pin = false;   // every identification with a PIN is rejected (13)
  bool pin_timeout = false;  // every identification with a PIN times out (14)
  int pin_window_ms = 0;     // an identification later than this after the open gets 14; 0 = no limit
  int restart_ms = 3000;     // how long a restarting device refuses the data channel
  uint32_t seed = 1;
};

// Fixed properties of the simulated device: the forms it stores and answers
// in. A write in another form is refused, never converted.
struct DeviceOptions {
  bool hotdial_block = false;   // speed dials as one 800-byte block, else 74-byte records
  bool msn_per_port = false;    // the older 240-byte per-port MSN form, else the 250-byte block
  size_t ring_size = 8;         // ring-circuit bytes: 8 (flags and values) or 4 (flags only)
  int update_restart_ms = -1;   // restart after an update block; -1: the time the block's size gives
  std::string updated_version;  // the version reported after a firmware update; empty: unchanged
};

struct Options {
  int port = 0;           // 0 = any free port
  int control_port = -1;  // -1 = no control socket, 0 = any free port
  bool control_stdin = false;
  std::string state_file;  // empty = in memory only
  FaultOptions faults;
  DeviceOptions device;
  bool help = false;
};

extern const char* const kUsage;

// Parses argv; false (with a message) on a malformed option.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

}  // namespace sim
