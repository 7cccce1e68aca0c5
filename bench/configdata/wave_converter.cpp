// Music-on-hold conversion of a 60-second 44.1 kHz stereo WAV file, beside
// sox doing the same work (the first 8.192 s to A-law at the image's rate) in
// the same run.
//
// Counters: "x_realtime" is seconds of input audio handled per second of
// wall time (8.192 s per conversion: what the image holds); "file_x_realtime"
// counts the whole 60-second file, i.e. how fast the user's request completes.
#include "configdata/wave_converter.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kFileSeconds = 60.0;
constexpr double kKeptSeconds = kWaveMaxDecoded / 2 / 16000.0;

struct Input {
  fs::path dir;
  fs::path wav;
  bool ok = false;
  Input() {
    std::string templ = (fs::temp_directory_path() / "praxel-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    dir = templ;
    wav = dir / "music.wav";
    std::string cmd = "sox -n -r 44100 -c 2 -b 16 '" + wav.string() +
                      "' synth 60 sine 300-3000 sine 440 vol 0.4 >/dev/null 2>&1";
    ok = std::system(cmd.c_str()) == 0;
  }
  ~Input() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Input& TheInput() {
  static Input input;
  return input;
}

void SetCounters(benchmark::State& state, double handled_seconds) {
  using benchmark::Counter;
  state.counters["x_realtime"] = Counter(handled_seconds, Counter::kIsIterationInvariantRate);
  state.counters["file_x_realtime"] = Counter(kFileSeconds, Counter::kIsIterationInvariantRate);
}

void BM_ConvertToMusicOnHold(benchmark::State& state) {
  const Input& in = TheInput();
  if (!in.ok) {
    state.SkipWithError("sox could not make the input");
    return;
  }
  const bool four_khz = state.range(0) != 0;
  for (auto _ : state) {
    CWaveConverter c;
    if (!c.ConvertDirect(in.wav.string(), four_khz)) {
      c.InitAcm();
      c.LoadFile(in.wav.string());
      benchmark::DoNotOptimize(c.ConvertAcm(in.wav.string(), four_khz));
    }
    benchmark::DoNotOptimize(c.GetData());
  }
  SetCounters(state, kKeptSeconds);
}
BENCHMARK(BM_ConvertToMusicOnHold)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("four_khz")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline: sox doing the same work, 8.192 s of the file converted to A-law
// at the image's rate (4000 per second for the four_khz image).
void BM_SoxSameWork(benchmark::State& state) {
  const Input& in = TheInput();
  if (!in.ok) {
    state.SkipWithError("sox could not make the input");
    return;
  }
  const std::string cmd = "sox '" + in.wav.string() + "' -r " + std::to_string(state.range(0)) +
                          " -c 1 -e a-law '" + (in.dir / "out.raw").string() + "' trim 0 8.192 2>/dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sox failed");
  }
  SetCounters(state, kKeptSeconds);
}
BENCHMARK(BM_SoxSameWork)
    ->Arg(8000)
    ->Arg(4000)
    ->ArgName("rate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
