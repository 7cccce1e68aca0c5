// Arbitrary bytes as an LCR source, compiled by the compiler on both of its
// paths and by the line parser it replaced: result, messages and table must
// be the same.
#include <cstdlib>
#include <sstream>

#include "configdata/lcr_compiler.h"
#include "configdata/lcr_compiler_testing.h"
#include "lcr_fuzz_util.h"
#include "tests/testsupport/lcr_compiler_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("diff.lcr", data, size);
  using lcr_reference::RunCompile;
  const auto ref = RunCompile(lcr_reference::ReferenceLcrCompileTable, path);
  const bool wide = LcrCompilerSetWide(false);
  const auto portable = RunCompile(LcrCompileTable, path);
  LcrCompilerSetWide(wide);
  if (lcr_reference::FirstDifference(portable, ref)) abort();
  if (lcr_reference::FirstDifference(RunCompile(LcrCompileTable, path), ref)) abort();
  return 0;
}
