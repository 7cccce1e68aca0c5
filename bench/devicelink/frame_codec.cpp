// Encode and decode throughput of the frame codec beside a plain copy of the
// same bytes, all in one run. The runs with a fixed iteration count are the
// ones scripts/bench_codec_callgrind.sh counts instructions in.
#include "devicelink/frame_codec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kCountedIterations = 5000;

// range(1): 0 random bytes, 1 nothing but 0x7E (every byte escaped).
std::vector<uint8_t> Message(const benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<uint8_t> m(static_cast<size_t>(state.range(0)));
  for (auto& b : m) b = state.range(1) != 0 ? 0x7E : static_cast<uint8_t>(rng());
  m[0] = 0xFF;
  return m;
}

void SetBytes(benchmark::State& state, size_t n) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.counters["message_bytes"] = static_cast<double>(n);
}

void BM_Copy(benchmark::State& state) {
  const auto msg = Message(state);
  std::vector<uint8_t> dst(msg.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), msg.data(), msg.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, msg.size());
}

void BM_Encode(benchmark::State& state) {
  const auto msg = Message(state);
  CFrameCodec codec;
  std::vector<uint8_t> frame;
  for (auto _ : state) {
    codec.EncodeCopy(msg.data(), msg.size(), frame);
    benchmark::DoNotOptimize(frame.data());
  }
  SetBytes(state, msg.size());
}

// The block decoder over the whole received frame, as the simulator feeds it.
void BM_Decode(benchmark::State& state) {
  const auto msg = Message(state);
  CFrameCodec codec;
  std::vector<uint8_t> frame;
  codec.EncodeCopy(msg.data(), msg.size(), frame);
  for (auto _ : state) {
    uint32_t got = 0;
    const uint8_t* p = frame.data();
    size_t left = frame.size();
    while (left > 0) {
      const uint8_t* m = nullptr;
      uint32_t len = 0;
      size_t used = 0;
      if (codec.DecodeBytes(0, p, left, &used, &m, &len) == CFrameCodec::kDecodeMessage) got += len;
      p += used;
      left -= used;
    }
    if (got != msg.size()) state.SkipWithError("message lost");
    benchmark::DoNotOptimize(got);
  }
  SetBytes(state, msg.size());
}

// One call per byte, as the device port's receiver feeds it.
void BM_DecodeByte(benchmark::State& state) {
  const auto msg = Message(state);
  CFrameCodec codec;
  std::vector<uint8_t> frame;
  codec.EncodeCopy(msg.data(), msg.size(), frame);
  for (auto _ : state) {
    uint32_t got = 0;
    for (uint8_t b : frame) {
      const uint8_t* m = nullptr;
      uint32_t len = 0;
      if (codec.DecodeByte(0, b, &m, &len) == CFrameCodec::kDecodeMessage) got += len;
    }
    benchmark::DoNotOptimize(got);
  }
  SetBytes(state, msg.size());
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "all_7e"})->Args({64, 0})->Args({1024, 0})->Args({1024, 1});
}
void Counted(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "all_7e"})->Args({1024, 0})->Args({1024, 1})->Iterations(kCountedIterations);
}

BENCHMARK(BM_Copy)->Apply(Cases);
BENCHMARK(BM_Encode)->Apply(Cases);
BENCHMARK(BM_Decode)->Apply(Cases);
BENCHMARK(BM_DecodeByte)->Apply(Cases);
BENCHMARK(BM_Encode)->Apply(Counted);
BENCHMARK(BM_Decode)->Apply(Counted);
BENCHMARK(BM_DecodeByte)->Apply(Counted);

}  // namespace
