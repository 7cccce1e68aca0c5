// quarn-sim's state file: loaded from arbitrary bytes; a state that loads
// is saved and must load again to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/temp_folder.h"
#include "simulator/sim_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::TempFolder("simstate") + "/state";
  fuzz::PutFile(path, data, size);
  sim::SimState state(path);
  if (!state.Load(nullptr)) return 0;
  if (!state.Save()) return 0;
  sim::SimState again(path);
  if (!again.Load(nullptr) || again.values() != state.values()) __builtin_trap();
  return 0;
}
