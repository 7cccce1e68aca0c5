// Compiling the largest LCR file the device takes (400 areas in 412 tree
// nodes, all 240 provider slots, 64 time rows)
// beside reading the same file, which is the floor for any compile.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "configdata/lcr_compiler.h"

namespace {

const std::string& LargeLcrPath() {
  static const std::string path = [] {
    std::string dir = "/tmp/praxel-bench-XXXXXX";
    if (!mkdtemp(dir.data())) abort();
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

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = LargeLcrPath();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(text);
  }
  state.counters["time_per_area"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kAreasInFile,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMicrosecond);

void BM_Compile(benchmark::State& state) {
  const std::string& path = LargeLcrPath();
  for (auto _ : state) {
    std::ostringstream messages;
    if (LcrCompile(path, messages, nullptr) != kLcrOk) state.SkipWithError(messages.str().c_str());
  }
  state.counters["time_per_area"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kAreasInFile,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMicrosecond);

}  // namespace
