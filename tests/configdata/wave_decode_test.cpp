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
