// Arbitrary bytes as an ".lcr" file: loading never crashes, and what loads
// saves and loads again.
#include "configdata/lcr_file.h"
#include "lcr_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("in.lcr", data, size);
  CLcrFile model;
  if (model.Load(path)) {
    const std::string out = FuzzScratchDir() + "/out.lcr";
    if (model.Save(out)) {
      CLcrFile again;
      if (!again.Load(out)) abort();
    }
  }
  return 0;
}
