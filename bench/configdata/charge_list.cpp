// The charge list over its table: reading 100 000 rows with ReadFirst /
// ReadNext beside fread of the same records, each in one run; and durable
// appends (the device reporting a call: append and flush, the list kept open)
// taking turns with fwrite + fdatasync per row.
#include "configdata/charge_list.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "platform/dbase/d4.h"

namespace {

constexpr int kRows = 100000;
constexpr int kDurableRows = 1000;
constexpr size_t kHeaderLen = bench::kChargeHeaderLen;
constexpr size_t kRecordLen = bench::kChargeRecordLen;

std::string Folder() {
  return bench::Folder();
}

CChargeRecord Record(int i) {
  return CChargeRecord("4711", "0301234567", 0, static_cast<uint32_t>(i % 4), static_cast<uint32_t>(i % 50),
                       static_cast<uint32_t>(i % 3600), static_cast<std::time_t>(1088000000 + 60 * i));
}

// A charge table of kRows rows: created by the list, filled through the
// table calls in one batch (the list flushes every row it appends).
const std::string& FullTable() {
  static const std::string path = [] {
    const std::string p = Folder() + "/Full.dbf";
    {
      CChargeList list;
      if (!list.Open(p) || list.AppendRecord(Record(0), true) != 0) std::abort();
      list.Close();
    }
    Code4& code = TableEngine();
    code.accessMode = Code4::kAccessShared;
    Data4* d = d4open(&code, p.c_str());
    if (d == nullptr) std::abort();
    d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
    char rec[kRecordLen];
    for (int i = 1; i < kRows; ++i) {
      bench::MakeChargeRecord(i, rec);
      d4appendStart(d, 0);
      std::memcpy(f4ptr(d4field(d, "DATUM")), rec + 1, kRecordLen - 1);
      if (d4append(d) != 0) std::abort();
    }
    if (d4flush(d) != 0 || d4close(d) != 0) std::abort();
    return p;
  }();
  return path;
}

void BM_ChargeListRead(benchmark::State& state) {
  const std::string& path = FullTable();
  for (auto _ : state) {
    CChargeList list;
    if (!list.Open(path)) state.SkipWithError("open failed");
    CChargeRecord rec;
    long rows = 0, sum = 0;
    for (long n = list.ReadFirst(rec); n > 0; n = list.ReadNext(rec), ++rows) sum += rec.GetDuration();
    benchmark::DoNotOptimize(sum);
    list.Close();
    if (rows != kRows) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FloorFreadSameRecords(benchmark::State& state) {
  const std::string& path = FullTable();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    char rec[kRecordLen];
    std::fseek(f, static_cast<long>(kHeaderLen), SEEK_SET);
    long rows = 0, sum = 0;
    while (rows < kRows && std::fread(rec, 1, kRecordLen, f) == kRecordLen) {
      sum += rec[50];
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    std::fclose(f);
    if (rows != kRows) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// One floor row: the record written and synced on its own.
void FloorRow(std::FILE* f, int i) {
  char rec[kRecordLen];
  bench::MakeChargeRecord(i, rec);
  std::fwrite(rec, 1, kRecordLen, f);
  std::fflush(f);
  ::fdatasync(::fileno(f));
}

// Durable appends and the floor take turns of 25 rows (bench::TakeTurns).
// The list's time is the benchmark's, the floor's the counter floor_ms.
void BM_ChargeListDurableAppend(benchmark::State& state) {
  const std::string path = Folder() + "/Durable.dbf";
  const std::string floor_path = Folder() + "/floor.dat";
  double floor_ms = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    std::filesystem::remove(Folder() + "/Durable.mdx");
    CChargeList list;
    std::FILE* f = std::fopen(floor_path.c_str(), "wb");
    if (!list.Open(path) || f == nullptr) {
      if (f != nullptr) std::fclose(f);
      state.SkipWithError("open failed");
      break;
    }
    bench::TurnClock::duration list_time{}, floor_time{};
    bench::TakeTurns(
        kDurableRows, 25,
        [&](int i) {
          if (list.AppendRecord(Record(i), true) != 0) state.SkipWithError("append failed");
        },
        [&](int i) { FloorRow(f, i); }, list_time, floor_time);
    std::fclose(f);
    list.Close();
    state.SetIterationTime(std::chrono::duration<double>(list_time).count());
    floor_ms += std::chrono::duration<double, std::milli>(floor_time).count();
  }
  state.SetItemsProcessed(state.iterations() * kDurableRows);
  state.counters["rows"] = kDurableRows;
  bench::SetFloorCounter(state, floor_ms);
}

BENCHMARK(BM_ChargeListRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FloorFreadSameRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ChargeListDurableAppend)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
