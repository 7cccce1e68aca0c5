// Cost of one profile write (lock, re-read, atomic replace) in a store of the
// document's size, beside its baseline: one atomic write of a file that size.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/profile_paths.h"
#include "platform/profile_store.h"

namespace {

class ScratchHome {
 public:
  ScratchHome() {
    std::string templ = (std::filesystem::temp_directory_path() / "praxel-bench-XXXXXX").string();
    root_ = mkdtemp(templ.data()) ? templ : std::string();
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  }
  ~ScratchHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::string root_;
};

// About as many values as the document writes on a save.
void FillStore(CProfileStore& store) {
  for (int i = 0; i < 150; ++i) store.SetString("S" + std::to_string(i % 8), "K" + std::to_string(i), "0123456789");
}

void BM_ProfileSetString(benchmark::State& state) {
  ScratchHome home;
  CProfileStore store;
  store.SetBaseKey("Software\\Brint\\Quarn R 7\\");
  FillStore(store);
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.SetString("S0", "K" + std::to_string(i++ % 150), "x"));
}
BENCHMARK(BM_ProfileSetString);

void BM_ProfileGetString(benchmark::State& state) {
  ScratchHome home;
  CProfileStore store;
  store.SetBaseKey("Software\\Brint\\Quarn R 7\\");
  FillStore(store);
  std::string s;
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("S3", "K3", s));
}
BENCHMARK(BM_ProfileGetString);

void BM_BaselineAtomicWrite(benchmark::State& state) {
  ScratchHome home;
  CProfileStore store;
  store.SetBaseKey("Software\\Brint\\Quarn R 7\\");
  FillStore(store);
  std::string text;
  platform::ReadWholeFile(platform::UserProfilePath(), text);
  const std::string path = platform::UserProfilePath() + ".copy";
  for (auto _ : state) benchmark::DoNotOptimize(platform::WriteFileAtomic(path, text));
}
BENCHMARK(BM_BaselineAtomicWrite);

}  // namespace
