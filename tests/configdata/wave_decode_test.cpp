#include "configdata/wave_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configdata/wave_converter.h"
#include "configdata/wave_riff.h"
#include "wave_test_util.h"

using namespace wavetest;

namespace {

std::vector<int16_t> DecodeFile(const std::string& bytes, size_t max = 1 << 20) {
  auto p = Write("dec.wav", bytes);
  WIOINFO info;
  EXPECT_EQ(wioFileOpen(&info, p.string(), 0), WIOERR_NOERROR);
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  std::vector<int16_t> out;
  EXPECT_TRUE(DecodeWaveTo16kMono(info, file, max, out));
  wioFileClose(&info, 0);
  return out;
}

std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(static_cast<int>(i * 131 % 60000) - 30000);
  return v;
}

}  // namespace

// 16 kHz mono samples pass unchanged; other rates are resampled to 16 kHz.
TEST(WaveDecodeTest, SixteenKilohertzMonoIsNotResampled) {
  const std::vector<int16_t> ramp = Ramp(5000);
  EXPECT_EQ(DecodeFile(Pcm16(16000, ramp)), ramp);
  EXPECT_EQ(DecodeFile(Pcm16(16000, ramp), 1234).size(), 1234u);

  const std::vector<int16_t> out = DecodeFile(Pcm16(8000, std::vector<int16_t>(4000, 1000)));
  EXPECT_NEAR(static_cast<double>(out.size()), 8000, 2);
  EXPECT_NEAR(out[4000], 1000, 2);

  // Stereo is mixed down to the mean of its channels.
  std::vector<int16_t> stereo;
  for (int i = 0; i < 1000; ++i) {
    stereo.push_back(3000);
    stereo.push_back(-1000);
  }
  const std::vector<int16_t> mixed =
      DecodeFile(Riff(Chunk("fmt ", Fmt(1, 2, 16000, 16)) + Chunk("data", Samples(stereo))));
  ASSERT_EQ(mixed.size(), 1000u);
  EXPECT_EQ(mixed[500], 1000);
}

// The samples come from the "data" chunk the reader found, not from the
// first place the bytes "data" appear.
TEST(WaveDecodeTest, UsesTheReadersDataChunk) {
  const std::vector<int16_t> ramp = Ramp(3000);
  std::string decoy = "data";
  Put32(decoy, 200);
  decoy += std::string(200, '\x55');
  const std::string plain = Pcm16(16000, ramp);
  const std::string tricky =
      Riff(Chunk("LIST", decoy) + Chunk("fmt ", Fmt(1, 1, 16000, 16)) + Chunk("data", Samples(ramp)));
  EXPECT_EQ(DecodeFile(tricky), ramp);

  CWaveConverter a, b;
  auto pa = Write("plain.wav", plain);
  auto pb = Write("tricky.wav", tricky);
  a.LoadFile(pa.string());
  b.LoadFile(pb.string());
  ASSERT_GT(a.ConvertAcm(pa.string(), false), 0);
  ASSERT_EQ(b.ConvertAcm(pb.string(), false), a.GetLength());
  EXPECT_EQ(std::vector<uint8_t>(a.GetData(), a.GetData() + a.GetLength()),
            std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength()));
}

// A data chunk that claims more than the file holds is read up to the file's end.
TEST(WaveDecodeTest, DataChunkBoundedByFile) {
  const std::vector<int16_t> ramp = Ramp(1000);
  std::string bytes = Pcm16(16000, ramp);
  bytes.resize(bytes.size() - 400);
  const std::vector<int16_t> out = DecodeFile(bytes);
  ASSERT_EQ(out.size(), 800u);
  EXPECT_EQ(out, std::vector<int16_t>(ramp.begin(), ramp.begin() + 800));
}

// The resampler keeps a tone's frequency and level and the input's duration,
// from rates above and below 16 kHz.
TEST(WaveDecodeTest, ResampledToneKeepsFrequencyLevelAndLength) {
  for (const char* format : {"-r 44100 -c 2 -b 16", "-r 48000 -c 1 -b 16", "-r 22050 -c 1 -b 16",
                             "-r 11025 -c 1 -b 16", "-r 96000 -c 1 -b 24"}) {
    const auto p = Sox(format, "tone.wav", "synth 1.5 sine 1000 vol 0.5");
    ASSERT_FALSE(p.empty()) << format;
    const std::string bytes = testsupport::ReadFileBytes(p);
    const std::vector<int16_t> out = DecodeFile(bytes);
    EXPECT_NEAR(static_cast<double>(out.size()), 24000, 1) << format;
    std::vector<double> x(out.begin() + 1000, out.begin() + 23000);
    EXPECT_EQ(PeakFrequency(x, 16000), 1000) << format;
    EXPECT_NEAR(Amplitude(x, 16000, 1000), 16384, 16384 * 0.01) << format;  // within 0.1 dB
    // Nothing else above the noise: 60 dB below the tone at 3 kHz and 7 kHz.
    EXPECT_LT(Amplitude(x, 16000, 3000), 16.4) << format;
    EXPECT_LT(Amplitude(x, 16000, 7000), 16.4) << format;
  }
}

// A tone that folds into the telephone band when not filtered (11 kHz at
// 44.1 kHz lands on 5 kHz at 16 kHz, and on 3 kHz after the 2:1 step) is
// stopped by the resampler.
TEST(WaveDecodeTest, ResamplerStopsWhatWouldFoldIntoTheBand) {
  const auto p = Sox("-r 44100 -c 1 -b 16", "high.wav", "synth 1 sine 11000 vol 0.5");
  ASSERT_FALSE(p.empty());
  const std::vector<int16_t> out = DecodeFile(testsupport::ReadFileBytes(p));
  std::vector<double> x(out.begin() + 1000, out.end() - 1000);
  EXPECT_LT(Rms(x), 16384 / 1000.0);  // at least 60 dB down
}
