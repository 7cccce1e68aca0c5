// Appending and reading back 100 000 charge rows through the table layer,
// beside the same fixed-width records written with plain fwrite and read with
// fread (the physical floor), both with one sync at the end; and durable
// appends (a sync after every row, what each device record costs) of 1000
// rows, beside fwrite + fdatasync per row. Each pair runs one after the other
// and again in turns within one benchmark, which is what the goals judge: on
// a shared machine the disk moves either by more than the gap between them.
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

// Flushes and closes the table and opens it again in date order.
Data4* ReopenTable(Data4* d, const std::string& path) {
  d4flush(d);
  d4close(d);
  d = d4open(&TableEngine(), path.c_str());
  d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
  return d;
}

// Row `i` of the table read back in date order (the first one from the top);
// false past the last.
bool ReadTableRow(Data4* d, Field4* dauer, int i, long& sum) {
  if ((i == 0 ? d4top(d) : d4skip(d, 1)) != 0) return false;
  sum += f4int(dauer);
  return true;
}

// Closes the table and reads it back in date order; the rows read.
long CloseAndReadTable(Data4* d, const std::string& path) {
  d = ReopenTable(d, path);
  long sum = 0, rows = 0;
  Field4* dauer = d4field(d, "DAUER");
  while (ReadTableRow(d, dauer, static_cast<int>(rows), sum)) ++rows;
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

// Syncs and closes the floor's file and opens it again for reading.
std::FILE* ReopenFloor(std::FILE* f, const std::string& path) {
  std::fflush(f);
  ::fdatasync(::fileno(f));
  std::fclose(f);
  return std::fopen(path.c_str(), "rb");
}

bool ReadFloorRow(std::FILE* f, long& sum) {
  char rec[kRecordLen];
  if (std::fread(rec, 1, kRecordLen, f) != kRecordLen) return false;
  sum += rec[50];
  return true;
}

// Syncs and closes the floor's file and reads it back; the rows read.
long CloseAndReadFloor(std::FILE* f, const std::string& path) {
  f = ReopenFloor(f, path);
  long sum = 0, rows = 0;
  while (ReadFloorRow(f, sum)) ++rows;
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

// The appends and reads again, taking turns of `turn_rows` rows with the
// floor's (bench::TakeTurns): the appends, each side's sync and reopen, then
// the reads back. The table's time is the benchmark's, the floor's the
// counter floor_ms.
void RunTurns(benchmark::State& state, bool sync_each, int turn_rows) {
  using Clock = bench::TurnClock;
  const int rows_wanted = sync_each ? kDurableRows : kRows;
  const std::string path = Folder() + "/Charges.dbf";
  const std::string floor_path = Folder() + "/floor.dat";
  double floor_ms = 0;
  // Runs `step`, its time added to `total`.
  const auto timed = [](Clock::duration& total, auto&& step) {
    const Clock::time_point start = Clock::now();
    step();
    total += Clock::now() - start;
  };
  for (auto _ : state) {
    Clock::duration table_time{}, floor_time{};
    Data4* d = nullptr;
    std::FILE* f = nullptr;
    timed(table_time, [&] { d = CreateTable(path); });
    timed(floor_time, [&] { f = std::fopen(floor_path.c_str(), "wb"); });
    if (d == nullptr || f == nullptr) {
      if (f != nullptr) std::fclose(f);
      state.SkipWithError("create failed");
      break;
    }
    bench::TakeTurns(
        rows_wanted, turn_rows, [&](int i) { AppendRow(d, i, sync_each); },
        [&](int i) { FloorRow(f, i, sync_each); }, table_time, floor_time);
    timed(table_time, [&] { d = ReopenTable(d, path); });
    timed(floor_time, [&] { f = ReopenFloor(f, floor_path); });
    long table_sum = 0, floor_sum = 0, table_rows = 0, floor_rows = 0;
    Field4* dauer = d4field(d, "DAUER");
    bench::TakeTurns(
        rows_wanted, turn_rows, [&](int i) { table_rows += ReadTableRow(d, dauer, i, table_sum) ? 1 : 0; },
        [&](int) { floor_rows += ReadFloorRow(f, floor_sum) ? 1 : 0; }, table_time, floor_time);
    benchmark::DoNotOptimize(table_sum);
    benchmark::DoNotOptimize(floor_sum);
    timed(table_time, [&] { d4close(d); });
    timed(floor_time, [&] { std::fclose(f); });
    if (table_rows != rows_wanted || floor_rows != rows_wanted) state.SkipWithError("rows lost");
    state.SetIterationTime(std::chrono::duration<double>(table_time).count());
    floor_ms += std::chrono::duration<double, std::milli>(floor_time).count();
  }
  state.SetItemsProcessed(state.iterations() * rows_wanted);
  state.counters["rows"] = rows_wanted;
  bench::SetFloorCounter(state, floor_ms);
}

void BM_TableAppendReadTurns(benchmark::State& state) {
  RunTurns(state, false, 1000);
}
void BM_TableDurableAppendTurns(benchmark::State& state) {
  RunTurns(state, true, 25);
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
BENCHMARK(BM_TableAppendReadTurns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TableDurableAppendTurns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
