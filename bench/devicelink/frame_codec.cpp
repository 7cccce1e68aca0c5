// Encode and decode throughput of the frame codec beside a plain copy of the
// same bytes, all in one run.
#include "devicelink/frame_codec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomMessage(size_t n) {
  std::mt19937 rng(7);
  std::vector<uint8_t> m(n);
  for (auto& b : m) b = static_cast<uint8_t>(rng());
  m[0] = 0xFF;
  return m;
}

void BM_Copy(benchmark::State& state) {
  const auto msg = RandomMessage(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> dst(msg.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), msg.data(), msg.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}

void BM_Encode(benchmark::State& state) {
  const auto msg = RandomMessage(static_cast<size_t>(state.range(0)));
  CFrameCodec codec;
  std::vector<uint8_t> frame;
  for (auto _ : state) {
    codec.EncodeCopy(msg.data(), msg.size(), frame);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}

void BM_Decode(benchmark::State& state) {
  const auto msg = RandomMessage(static_cast<size_t>(state.range(0)));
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}

BENCHMARK(BM_Copy)->Arg(64)->Arg(1024);
BENCHMARK(BM_Encode)->Arg(64)->Arg(1024);
BENCHMARK(BM_Decode)->Arg(64)->Arg(1024);

}  // namespace
