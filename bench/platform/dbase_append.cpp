// Appending and reading back 100 000 charge rows through the table layer,
// beside the same fixed-width records written with plain fwrite and read with
// fread (the physical floor), both with one sync at the end; and durable
// appends (a sync after every row, what each device record costs) of 1000
// rows, beside fwrite + fdatasync per row.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

void RunTable(benchmark::State& state, bool sync_each) {
  const int rows_wanted = sync_each ? kDurableRows : kRows;
  const std::string path = Folder() + "/Charges.dbf";
  for (auto _ : state) {
    std::filesystem::remove(path);
    std::filesystem::remove(Folder() + "/Charges.mdx");
    Code4& code = TableEngine();
    code.accessMode = Code4::kAccessExclusive;
    Data4* d = d4create(&code, path.c_str(), kFields, kTags);
    code.accessMode = Code4::kAccessShared;
    if (d == nullptr) {
      state.SkipWithError("create failed");
      return;
    }
    // Appends run on a shared open, as the lists hold their tables.
    d4close(d);
    d = d4open(&code, path.c_str());
    d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
    char rec[kRecordLen];
    for (int i = 0; i < rows_wanted; ++i) {
      MakeRecord(i, rec);
      d4appendStart(d, 0);
      std::memcpy(f4ptr(d4field(d, "DATUM")), rec + 1, kRecordLen - 1);
      d4append(d);
      if (sync_each) d4flush(d);
    }
    d4flush(d);
    d4close(d);
    // Read back in date order.
    d = d4open(&code, path.c_str());
    d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
    long sum = 0, rows = 0;
    Field4* dauer = d4field(d, "DAUER");
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++rows) sum += f4int(dauer);
    benchmark::DoNotOptimize(sum);
    if (rows != rows_wanted) state.SkipWithError("rows lost");
    d4close(d);
  }
  state.SetItemsProcessed(state.iterations() * rows_wanted);
  state.counters["rows"] = rows_wanted;
}

void RunFloor(benchmark::State& state, bool sync_each) {
  const int rows_wanted = sync_each ? kDurableRows : kRows;
  const std::string path = Folder() + "/floor.dat";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    char rec[kRecordLen];
    for (int i = 0; i < rows_wanted; ++i) {
      MakeRecord(i, rec);
      std::fwrite(rec, 1, kRecordLen, f);
      if (sync_each) {
        std::fflush(f);
        ::fdatasync(::fileno(f));
      }
    }
    std::fflush(f);
    ::fdatasync(::fileno(f));
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    long sum = 0, rows = 0;
    while (std::fread(rec, 1, kRecordLen, f) == kRecordLen) {
      sum += rec[50];
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    std::fclose(f);
    if (rows != rows_wanted) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * rows_wanted);
  state.counters["rows"] = rows_wanted;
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

}  // namespace
