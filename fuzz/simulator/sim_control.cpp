// quarn-sim's control commands: every line of the input is run as one
// command on a fresh simulator (memory-only state, no control socket).
#include <cstddef>
#include <cstdint>
#include <string>

#include "simulator/simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  sim::Options options;
  sim::Simulator simulator(options);
  std::string error;
  if (!simulator.Start(error)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  while (from <= text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    const std::string answer = simulator.Execute(text.substr(from, nl - from));
    if (answer.rfind("OK", 0) != 0 && answer.rfind("ERR", 0) != 0) __builtin_trap();
    from = nl + 1;
  }
  return 0;
}
