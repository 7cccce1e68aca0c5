// Compiling the largest LCR file the device takes (400 areas in 412 tree
// nodes, all 240 provider slots, 64 time rows) beside reading the same file
// with open/read/close, which is the floor for any compile. The compile is
// measured alone (no update file written) and with its ten update files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/bench_support.h"
#include "configdata/lcr_compiler.h"

namespace {

const std::string& LargeLcrPath() {
  static const std::string path = [] {
    const std::string& dir = bench::Folder();  // removed at exit
    std::ostringstream t;
    t << "[Version]\r\n999999;\r\n[Name]\r\nZEVRIN4;\r\n[Provider]\r\n";
    for (int slot = 0; slot < 240; ++slot)
      t << slot << "\t0" << (1000 + slot) << "\tProvider " << slot << ";\r\n";
    t << "[Area]\r\n";
    // The device's tree holds 499 nodes, so at most 498 numbers: 100 of three
    // digits and 300 of four that share them take 412 nodes.
    int areas = 0;
    for (int a = 0; a < 10; ++a) {
      for (int b = 0; b < 10; ++b) {
        t << "0" << a << b << "\t" << (areas % 64) << "\tArea " << areas << ";\r\n";
        ++areas;
        for (int c = 0; c < 3; ++c) {
          t << "0" << a << b << c << "\t" << (areas % 64) << "\tArea " << areas << ";\r\n";
          ++areas;
        }
      }
    }
    t << "[Time]\r\n";
    for (int row = 0; row < 64; ++row) {
      t << row;
      for (int v = 0; v < 48; ++v) t << "\t" << ((row + v) % 240);
      t << ";\r\n";
    }
    t << "[End]\r\n";
    const std::string file = dir + "/large.lcr";
    std::ofstream(file, std::ios::binary) << t.str();
    return file;
  }();
  return path;
}

constexpr int kAreasInFile = 400;

void SetCounters(benchmark::State& state) {
  state.counters["time_per_area"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kAreasInFile,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = LargeLcrPath();
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data() + got, buffer.size() - static_cast<size_t>(got))) > 0;)
      got += n;
    ::close(fd);
    if (got <= 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMicrosecond);

void BM_Compile(benchmark::State& state) {
  const std::string& path = LargeLcrPath();
  std::ostringstream messages;
  for (auto _ : state) {
    LcrCompileOutput out;
    if (LcrCompileTable(path, messages, &out) != kLcrOk) state.SkipWithError(messages.str().c_str());
    benchmark::DoNotOptimize(out.table.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMicrosecond);

void BM_CompileAndWrite(benchmark::State& state) {
  const std::string& path = LargeLcrPath();
  for (auto _ : state) {
    std::ostringstream messages;
    if (LcrCompile(path, messages, nullptr) != kLcrOk) state.SkipWithError(messages.str().c_str());
  }
  SetCounters(state);
}
BENCHMARK(BM_CompileAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
