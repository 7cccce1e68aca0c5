// Arbitrary bytes as an LCR source: the compiler never crashes, and a table it
// writes is within the device's limits.
#include <sstream>

#include "configdata/lcr_compiler.h"
#include "lcr_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("in.lcr", data, size);
  std::ostringstream messages;
  LcrCompileOutput out;
  if (LcrCompile(path, messages, &out) == kLcrOk) {
    if (out.table.size() > lcr_table::kTreeOffset + lcr_table::kNodeBytes * lcr_table::kMaxNodes) abort();
    for (const auto& file : out.files) std::remove(file.c_str());
  }
  return 0;
}
