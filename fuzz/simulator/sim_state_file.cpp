// quarn-sim's state file: loaded from arbitrary bytes; a state that loads
// is saved and must load again to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "simulator/sim_state.h"

namespace {

char gFolder[64] = "/tmp/fuzz-simstate-XXXXXX";

std::string Folder() {
  static const bool made = [] {
    if (::mkdtemp(gFolder) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(gFolder, ec);
    });
    return true;
  }();
  (void)made;
  return gFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/state";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  sim::SimState state(path);
  if (!state.Load(nullptr)) return 0;
  if (!state.Save()) return 0;
  sim::SimState again(path);
  if (!again.Load(nullptr) || again.values() != state.values()) __builtin_trap();
  return 0;
}
