// Encoding and decoding of the CAPI messages the device channel sends and
// receives most (a 127-byte data chunk), beside a plain copy of the same
// message bytes, all in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "devicelink/capi_message.h"

namespace {

// Four header bytes and 127 of payload, 131 in all. Byte 3 holds the payload length, so it must
// change with the vector's size; byte 2 stays 0 from the vector's initialisation.
std::vector<uint8_t> ChunkData() {
  std::vector<uint8_t> manu(4 + 127);
  manu[0] = 130;
  manu[1] = 3;
  manu[3] = 127;
  for (size_t i = 4; i < manu.size(); ++i) manu[i] = static_cast<uint8_t>(i);
  return manu;
}

std::vector<uint8_t> EncodedChunk() {
  static const std::vector<uint8_t> manu = ChunkData();
  CCapiMessage m(1);
  m.SetManufacturerReq(5, 97, manu.data());
  std::vector<uint8_t> out(CCapiMessage::kMaxMessage);
  // ToMessage returns the encoded length, which cuts the buffer down from kMaxMessage to the
  // message itself.
  out.resize(m.ToMessage(out.data(), out.size()));
  return out;
}

void BM_CopyMessage(benchmark::State& state) {
  const auto msg = EncodedChunk();
  std::vector<uint8_t> dst(msg.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), msg.data(), msg.size());
    benchmark::DoNotOptimize(dst.data());
    // Makes the copied bytes count as observed, so the compiler can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}

void BM_ToMessage(benchmark::State& state) {
  const auto manu = ChunkData();
  uint8_t buf[CCapiMessage::kMaxMessage];
  size_t n = 0;
  for (auto _ : state) {
    // Built anew in each pass, so the time covers construction and filling as well as encoding.
    CCapiMessage m(1);
    m.SetManufacturerReq(5, 97, manu.data());
    n = m.ToMessage(buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
  }
  // The input never changes, so the last pass's length holds for each pass.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_FromMessage(benchmark::State& state) {
  const auto msg = EncodedChunk();
  // One object takes every decode, which keeps its construction out of the time.
  CCapiMessage m(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.FromMessage(msg.data(), msg.size()));
    benchmark::DoNotOptimize(m.manufacturerData);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}

BENCHMARK(BM_CopyMessage);
BENCHMARK(BM_ToMessage);
BENCHMARK(BM_FromMessage);

}  // namespace
