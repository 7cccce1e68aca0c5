// Appending and reading back 100 000 charge rows through the table layer,
// beside the same fixed-width records written with plain fwrite and read with
// fread (the physical floor), both with one sync at the end; and durable
// appends (a sync after every row, what each device record costs) of 1000
// rows, beside fwrite + fdatasync per row.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/dbase/d4.h"

namespace {

constexpr int kRows = 100000;
constexpr int kDurableRows = 1000;
const Field4Info kFields[] = {{"DATUM", 'C', 16, 0}, {"SLOT", 'N', 1, 0}, {"NUMMER", 'C', 30, 0},
                              {"DAUER", 'N', 6, 0},  {"EINH", 'N', 6, 0}, {"MSN", 'C', 32, 0},
                              {nullptr, 0, 0, 0}};
const Tag4Info kTags[] = {{"T_DATE", "DATUM", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
constexpr size_t kRecordLen = bench::kChargeRecordLen;

std::string Folder() {
  return bench::Folder();
}

void MakeRecord(int i, char* rec) {
  bench::MakeChargeRecord(i, rec);
}

// A new table, opened shared as the lists hold their tables; null when it
// cannot be made.
Data4* CreateTable(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(Folder() + "/Charges.mdx");
  Code4& code = TableEngine();
  code.accessMode = Code4::kAccessExclusive;
  Data4* d = d4create(&code, path.c_str(), kFields, kTags);
  code.accessMode = Code4::kAccessShared;
  if (d == nullptr) return nullptr;
  d4close(d);
  d = d4open(&code, path.c_str());
  d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
  return d;
}

void AppendRow(Data4* d, int i, bool sync) {
  char rec[kRecordLen];
  MakeRecord(i, rec);
  d4appendStart(d, 0);
  std::memcpy(f4ptr(d4field(d, "DATUM")), rec + 1, kRecordLen - 1);
  d4append(d);
  if (sync) d4flush(d);
}

// Closes the table and reads it back in date order; the rows read.
long CloseAndReadTable(Data4* d, const std::string& path) {
  d4flush(d);
  d4close(d);
  d = d4open(&TableEngine(), path.c_str());
  d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
  long sum = 0, rows = 0;
  Field4* dauer = d4field(d, "DAUER");
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++rows) sum += f4int(dauer);
  benchmark::DoNotOptimize(sum);
  d4close(d);
  return rows;
}

void FloorRow(std::FILE* f, int i, bool sync) {
  char rec[kRecordLen];
  MakeRecord(i, rec);
  std::fwrite(rec, 1, kRecordLen, f);
  if (sync) {
    std::fflush(f);
    ::fdatasync(::fileno(f));
  }
}

// Syncs and closes the floor's file and reads it back; the rows read.
long CloseAndReadFloor(std::FILE* f, const std::string& path) {
  std::fflush(f);
  ::fdatasync(::fileno(f));
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  char rec[kRecordLen];
  long sum = 0, rows = 0;
  while (std::fread(rec, 1, kRecordLen, f) == kRecordLen) {
    sum += rec[50];
    ++rows;
  }
  benchmark::DoNotOptimize(sum);
  std::fclose(f);
  return rows;
}

void RunTable(benchmark::State& state, bool sync_each) {
  const int rows_wanted = sync_each ? kDurableRows : kRows;
  const std::string path = Folder() + "/Charges.dbf";
  for (auto _ : state) {
    Data4* d = CreateTable(path);
    if (d == nullptr) {
      state.SkipWithError("create failed");
      return;
    }
    for (int i = 0; i < rows_wanted; ++i) AppendRow(d, i, sync_each);
    if (CloseAndReadTable(d, path) != rows_wanted) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * rows_wanted);
  state.counters["rows"] = rows_wanted;
}

void RunFloor(benchmark::State& state, bool sync_each) {
  const int rows_wanted = sync_each ? kDurableRows : kRows;
  const std::string path = Folder() + "/floor.dat";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < rows_wanted; ++i) FloorRow(f, i, sync_each);
    if (CloseAndReadFloor(f, path) != rows_wanted) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * rows_wanted);
  state.counters["rows"] = rows_wanted;
}

// The durable appends and their floor again, taking turns of 25 rows
// (bench::TakeTurns); each side's making and reading back is timed with it.
// The table's time is the benchmark's, the floor's the counter floor_ms.
void BM_TableDurableAppendTurns(benchmark::State& state) {
  using Clock = bench::TurnClock;
  const std::string path = Folder() + "/Charges.dbf";
  const std::string floor_path = Folder() + "/floor.dat";
  double floor_ms = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    Data4* d = CreateTable(path);
    Clock::duration table_time = Clock::now() - start;
    start = Clock::now();
    std::FILE* f = std::fopen(floor_path.c_str(), "wb");
    Clock::duration floor_time = Clock::now() - start;
    if (d == nullptr || f == nullptr) {
      if (f != nullptr) std::fclose(f);
      state.SkipWithError("create failed");
      break;
    }
    bench::TakeTurns(
        kDurableRows, 25, [&](int i) { AppendRow(d, i, true); }, [&](int i) { FloorRow(f, i, true); },
        table_time, floor_time);
    start = Clock::now();
    const long table_rows = CloseAndReadTable(d, path);
    table_time += Clock::now() - start;
    start = Clock::now();
    const long floor_rows = CloseAndReadFloor(f, floor_path);
    floor_time += Clock::now() - start;
    if (table_rows != kDurableRows || floor_rows != kDurableRows) state.SkipWithError("rows lost");
    state.SetIterationTime(std::chrono::duration<double>(table_time).count());
    floor_ms += std::chrono::duration<double, std::milli>(floor_time).count();
  }
  state.SetItemsProcessed(state.iterations() * kDurableRows);
  state.counters["rows"] = kDurableRows;
  bench::SetFloorCounter(state, floor_ms);
}

void BM_TableAppendRead(benchmark::State& state) {
  RunTable(state, false);
}
void BM_FloorFwriteFread(benchmark::State& state) {
  RunFloor(state, false);
}
void BM_TableAppendFlushEachRead(benchmark::State& state) {
  RunTable(state, true);
}
void BM_FloorFwriteSyncEachFread(benchmark::State& state) {
  RunFloor(state, true);
}

// Wall time: the syncs wait for the disk.
BENCHMARK(BM_TableAppendRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FloorFwriteFread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TableAppendFlushEachRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FloorFwriteSyncEachFread)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TableDurableAppendTurns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
