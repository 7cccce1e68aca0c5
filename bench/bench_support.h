// What the benchmarks share: a scratch folder, the charge table's
// fixed-width record of row i, and work taken in turns with its floor.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dbase/d4.h"

namespace bench {

constexpr size_t kChargeRecordLen = 1 + 16 + 1 + 30 + 6 + 6 + 32;
constexpr size_t kChargeHeaderLen = 32 + 6 * 32 + 1;

// A folder of its own for the run, removed at exit.
inline const std::string& Folder() {
  static char name[64] = "/tmp/praxel-bench-XXXXXX";
  static const std::string folder = [] {
    if (::mkdtemp(name) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return std::string(name);
  }();
  return folder;
}

// Row i of the charge table as stored: delete flag, DATUM, SLOT, NUMMER,
// DAUER, EINH, MSN.
inline void MakeChargeRecord(int i, char* rec) {
  std::memset(rec, ' ', kChargeRecordLen);
  char datum[32];  // room for any int the format could get
  std::snprintf(datum, sizeof datum, "2004/%02d/%02d %02d/%02d", i / 8640 % 12 + 1, i / 288 % 28 + 1,
                i / 12 % 24, i % 12 * 5);
  std::memcpy(rec + 1, datum, 16);
  rec[17] = static_cast<char>('0' + i % 4);
  std::memcpy(rec + 18, "0301234567", 10);
  c4ltoa45(i % 3600, rec + 48, 6);
  c4ltoa45(i % 50, rec + 54, 6);
  std::memcpy(rec + 60, "4711", 4);
}

using TurnClock = std::chrono::steady_clock;

// Rows [0, rows) of a measured job and of its floor, taken in turns of
// `turn_rows`, the order swapped every turn, so that both meet the machine
// and its disk in the same state: on a shared machine the others' load moves
// either by more than the gap between them when they run one after the
// other. Each job's time is added to its own total.
template <typename Measured, typename Floor>
void TakeTurns(int rows, int turn_rows, Measured&& measured, Floor&& floor,
               TurnClock::duration& measured_time, TurnClock::duration& floor_time) {
  for (int first = 0; first < rows; first += turn_rows) {
    for (int side = 0; side < 2; ++side) {
      const bool measured_turn = (side == 0) == (first / turn_rows % 2 == 0);
      const TurnClock::time_point start = TurnClock::now();
      for (int i = first; i < std::min(first + turn_rows, rows); ++i) {
        if (measured_turn) {
          measured(i);
        } else {
          floor(i);
        }
      }
      (measured_turn ? measured_time : floor_time) += TurnClock::now() - start;
    }
  }
}

// The floor's mean time per iteration as the counter floor_ms, the baseline
// that scripts/bench_summary.py takes for such a benchmark.
inline void SetFloorCounter(benchmark::State& state, double floor_ms_total) {
  state.counters["floor_ms"] =
      floor_ms_total / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

}  // namespace bench
