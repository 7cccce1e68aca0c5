// Compiling the largest LCR file the device takes (400 areas in 412 tree
// nodes, all 240 provider slots, 64 time rows) beside reading the same file
// with open/read/close, which is the floor for any compile. The compile is
// measured alone (no update file written), taking turns with that read in the
// same run, and with its ten update files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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

// The floor: the file read whole with open/read/close.
void ReadOnce(benchmark::State& state, const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t got = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data() + got, buffer.size() - static_cast<size_t>(got))) > 0;)
    got += n;
  ::close(fd);
  if (got <= 0) state.SkipWithError("read failed");
  benchmark::DoNotOptimize(buffer.data());
  benchmark::ClobberMemory();
}

void CompileOnce(benchmark::State& state, const std::string& path, std::ostringstream& messages) {
  LcrCompileOutput out;
  if (LcrCompileTable(path, messages, &out) != kLcrOk) state.SkipWithError(messages.str().c_str());
  benchmark::DoNotOptimize(out.table.data());
}

// The floor on its own, for information: the goal is judged against the one
// that BM_Compile measures in its own run.
void BM_ReadFile(benchmark::State& state) {
  const std::string& path = LargeLcrPath();
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) ReadOnce(state, path, buffer);
  SetCounters(state);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMicrosecond);

// Compiles and reads take turns of kTurn each (bench::TakeTurns), so both
// meet the machine in the same state. The compile's time is the benchmark's
// (per compile), the read's the counter read_us (per read), and x_read the
// one over the other.
void BM_Compile(benchmark::State& state) {
  constexpr int kTurn = 4;  // a clock reading is a few thousandths of a turn
  const std::string& path = LargeLcrPath();
  std::ostringstream messages;
  std::vector<char> buffer(1 << 16);
  bench::TurnClock::duration compile_time{}, read_time{};
  // Two turns of each per batch, one in either order.
  while (state.KeepRunningBatch(2 * kTurn)) {
    const bench::TurnClock::duration before = compile_time;
    bench::TakeTurns(
        2 * kTurn, kTurn, [&](int) { CompileOnce(state, path, messages); },
        [&](int) { ReadOnce(state, path, buffer); }, compile_time, read_time);
    state.SetIterationTime(std::chrono::duration<double>(compile_time - before).count());
  }
  SetCounters(state);
  // One read per compile: averaged over the iterations, a read's time.
  state.counters["read_us"] = benchmark::Counter(std::chrono::duration<double, std::micro>(read_time).count(),
                                                 benchmark::Counter::kAvgIterations);
  state.counters["x_read"] = read_time.count() > 0 ? std::chrono::duration<double>(compile_time).count() /
                                                         std::chrono::duration<double>(read_time).count()
                                                   : 0;
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMicrosecond)->UseManualTime();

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
