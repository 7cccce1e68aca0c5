/*
 * These tests check how WAV files become one-byte-per-sample images of at most 65536 bytes, with
 * 0xAA as silence. Plain 16-bit mono files at 8000 or 4000 take a direct path, and other formats
 * are decoded and resampled. A helper tries the direct path first and then the decoding calls in
 * their required order, and the results are compared with the code table, measured as tones or
 * built into a music-on-hold image. The decimation filters are also compared, bit for bit, with a
 * plain one-sample-at-a-time version. Much of the audio is produced by sox at run time.
 */
#include "configdata/wave_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "configdata/wave_code_table.h"
#include "configdata/wave_questions.h"
#include "devicelink/update_file.h"
#include "wave_test_util.h"

using namespace wavetest;
namespace fs = std::filesystem;

namespace {

// The music-on-hold command's calling order; `direct` tells which path ran.
int Convert(CWaveConverter& c, const fs::path& path, bool four_khz, bool* direct = nullptr) {
  // The result of LoadFile is not looked at: a file that cannot be loaded shows up in ConvertAcm's
  // return value and GetLastError.
  if (c.ConvertDirect(path.string(), four_khz)) {
    if (direct) *direct = true;
    return c.GetLength();
  }
  if (direct) *direct = false;
  c.InitAcm();
  c.LoadFile(path.string());
  return c.ConvertAcm(path.string(), four_khz);
}

// Returns a copy, so it stays valid when the same converter runs again.
std::vector<uint8_t> Output(const CWaveConverter& c) {
  return {c.GetData(), c.GetData() + c.GetLength()};
}

// The step of 97 is odd, so no value repeats within 65536 samples. It starts at -32768, -32671 and
// wraps at sample 676 to -32732, which covers both signs and makes misplaced samples visible.
std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(static_cast<int>(i * 97 % 65536) - 32768);
  return v;
}

// Gives a fixed reply and counts the questions, so a test can tell a refused conversion from one
// that did not ask.
class Answer : public WaveQuestions {
 public:
  explicit Answer(bool yes) : yes_(yes) {}
  bool AskYesNo(const std::string&, const std::string&) override {
    ++asked;
    return yes_;
  }
  int asked = 0;

 private:
  bool yes_;
};

}  // namespace

TEST(WaveConverterTest, Direct8kFileKeepsFileLength) {
  const std::vector<int16_t> samples = Ramp(20000);
  const fs::path p = Write("d8.wav", Pcm16(8000, samples));
  ASSERT_EQ(fs::file_size(p), 40044u);
  CWaveConverter c;
  // The output length follows the file, not the sample count: 20000 samples take 40000 bytes plus
  // a 44-byte header, giving 40044. The codes fill the first 20000 bytes and silence fills the
  // rest.
  ASSERT_TRUE(c.ConvertDirect(p.string(), false));
  std::vector<uint8_t> out = Output(c);
  ASSERT_EQ(out.size(), 40044u);
  for (size_t i = 0; i < 20000; ++i) ASSERT_EQ(out[i], WaveCode(samples[i])) << i;
  EXPECT_TRUE(std::all_of(out.begin() + 20000, out.end(), [](uint8_t b) { return b == 0xAA; }));

  // With the 4000-per-second output every second sample is taken.
  ASSERT_TRUE(c.ConvertDirect(p.string(), true));
  out = Output(c);
  for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(out[i], WaveCode(samples[2 * i])) << i;
  EXPECT_TRUE(std::all_of(out.begin() + 10000, out.end(), [](uint8_t b) { return b == 0xAA; }));
}

TEST(WaveConverterTest, Direct4kFile) {
  const std::vector<int16_t> samples = Ramp(3000);
  const fs::path p = Write("d4.wav", Pcm16(4000, samples));
  CWaveConverter c;
  // At 8000 bytes per second each sample is followed by silence.
  ASSERT_TRUE(c.ConvertDirect(p.string(), false));
  std::vector<uint8_t> out = Output(c);
  // 3000 samples take 6000 bytes plus the 44-byte header. Two output bytes per sample use the
  // first 6000, so silence padding starts at index 6000.
  ASSERT_EQ(out.size(), 6044u);
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(out[2 * i], WaveCode(samples[i])) << i;
    ASSERT_EQ(out[2 * i + 1], 0xAA) << i;
  }
  EXPECT_EQ(out[6000], 0xAA);
  // At 4000 the samples follow each other and the rest is silence (0xAA).
  ASSERT_TRUE(c.ConvertDirect(p.string(), true));
  out = Output(c);
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(out[i], WaveCode(samples[i])) << i;
  EXPECT_TRUE(std::all_of(out.begin() + 3000, out.end(), [](uint8_t b) { return b == 0xAA; }));
}

TEST(WaveConverterTest, DirectOutputIsCappedAndSilenceIsAA) {
  CWaveConverter c;
  // 40000 samples make a file of 80044 bytes, which is more than the image can hold.
  ASSERT_TRUE(c.ConvertDirect(Write("long.wav", Pcm16(8000, Ramp(40000))).string(), false));
  EXPECT_EQ(c.GetLength(), 65536);
  ASSERT_TRUE(c.ConvertDirect(Write("zero.wav", Pcm16(8000, std::vector<int16_t>(5000, 0))).string(), false));
  std::vector<uint8_t> out = Output(c);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAA; }));
}

// Only plain 16-bit mono PCM at 8000 or 4000 goes the direct way; the rest is
// decoded instead of being read as samples from byte 44.
TEST(WaveConverterTest, DirectPathDeclines) {
  const std::string data = Samples(Ramp(8000));
  // `decodes` tells whether the decoding path must produce output once the direct path has refused
  // the file.
  struct Case {
    const char* what;
    std::string bytes;
    bool decodes;
  };
  // The LIST chunk takes 8 bytes of header and 4 of content, which moves the samples from byte 44
  // to 56. The last case ends at byte 40, before the size of its data chunk.
  const Case cases[] = {
      {"stereo", Riff(Chunk("fmt ", Fmt(1, 2, 8000, 16)) + Chunk("data", data)), true},
      {"8 bit", Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8)) + Chunk("data", data)), true},
      {"16 kHz", Riff(Chunk("fmt ", Fmt(1, 1, 16000, 16)) + Chunk("data", data)), true},
      {"chunk before data",
       Riff(Chunk("fmt ", Fmt(1, 1, 8000, 16)) + Chunk("LIST", "info") + Chunk("data", data)), true},
      {"header cut short", Pcm16(8000, {}).substr(0, 40), false},
  };
  for (const Case& c : cases) {
    CWaveConverter conv;
    const fs::path p = Write("x.wav", c.bytes);
    EXPECT_FALSE(conv.ConvertDirect(p.string(), false)) << c.what;
    conv.LoadFile(p.string());
    int n = conv.ConvertAcm(p.string(), false);
    if (c.decodes) {
      EXPECT_GT(n, 0) << c.what;
    } else {
      // Failure can be either 0 or -1, so anything below 1 is accepted.
      EXPECT_LT(n, 1) << c.what;
    }
  }
}

// The return value separates the failures: 0 comes with a code in GetLastError, for an unreadable
// file or a format without a decoder, while a file with no data chunk gives -1.
TEST(WaveConverterTest, DecodingPathResults) {
  CWaveConverter c;
  fs::path p = Write("text.wav", "this is not a wave file at all");
  EXPECT_EQ(Convert(c, p, false), 0);
  EXPECT_EQ(c.GetLastError(), WIOERR_FILEERROR);

  p = Write("nodata.wav", Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16))));
  EXPECT_EQ(Convert(c, p, false), -1);

  // Compressed formats without a fact chunk lead to a question, so this file has one and the
  // unknown format is the only thing left to refuse.
  std::string fact;
  Put32(fact, 100);
  p = Write("unknown.wav", Riff(Chunk("fmt ", Fmt(0x7777, 1, 8000, 8)) + Chunk("fact", fact) +
                                Chunk("data", std::string(100, 'x'))));
  EXPECT_EQ(Convert(c, p, false), 0);
  EXPECT_EQ(c.GetLastError(), kWaveNotPossible);

  std::vector<int16_t> some(16);
  // The second argument selects the output rate. 8 gives the 2:1 path used further down; 3 is not
  // accepted.
  EXPECT_EQ(c.Resample(some, 3), -1);
}

// Every encoding sox writes into WAV files converts, within 65536 bytes.
TEST(WaveConverterTest, SoxFilesConvert) {
  struct Case {
    const char* name;
    const char* format;
    bool direct;
  };
  const Case cases[] = {
      {"pcm8k", "-r 8000 -c 1 -b 16", true},
      {"pcm4k", "-r 4000 -c 1 -b 16", true},
      {"stereo44k", "-r 44100 -c 2 -b 16", false},
      {"u8", "-r 11025 -c 1 -b 8", false},
      {"ima", "-r 8000 -c 1 -e ima-adpcm", false},
      {"msadpcm", "-r 22050 -c 2 -e ms-adpcm", false},
      {"gsm", "-r 8000 -c 1 -e gsm-full-rate", false},
      {"alaw", "-r 8000 -c 1 -e a-law", false},
      {"float48k", "-r 48000 -c 1 -e floating-point -b 32", false},
  };
  for (const Case& k : cases) {
    // 12 s: longer than the output holds.
    const fs::path p = Sox(k.format, std::string(k.name) + ".wav", "synth 12 sine 700 vol 0.5");
    ASSERT_FALSE(p.empty()) << k.name;
    for (bool four : {false, true}) {
      CWaveConverter c;
      bool direct = false;
      int n = Convert(c, p, four, &direct);
      EXPECT_GT(n, 0) << k.name;
      EXPECT_LE(n, 65536) << k.name;
      EXPECT_EQ(direct, k.direct) << k.name;
      if (!k.direct) {
        // Only the decoding path has a length set by the audio: 65536 / 8000 is 8.192 s, which at
        // 4000 per second is 32768 bytes. The direct path takes its length from the file size.
        EXPECT_EQ(n, four ? 32768 : 65536) << k.name;  // 8.192 s of decoded audio
      }
      // Something other than silence came out (a 4 kHz file at 8000 bytes
      // per second is half silence).
      std::vector<uint8_t> out = Output(c);
      // When every second byte is silence, at most 32768 of 65536 can differ from 0xAA, so the
      // limit is a third, 21845, rather than a half.
      EXPECT_GT(std::count_if(out.begin(), out.end(), [](uint8_t b) { return b != 0xAA; }), n / 3) << k.name;
    }
  }
}

TEST(WaveConverterTest, ToneKeepsItsFrequency) {
  struct Case {
    const char* format;
    bool four_khz;
  };
  const Case cases[] = {{"-r 16000 -c 1 -b 16", false},
                        {"-r 16000 -c 1 -b 16", true},
                        {"-r 44100 -c 2 -b 16", false},
                        {"-r 44100 -c 2 -b 16", true},
                        {"-r 8000 -c 1 -b 16", false}};
  for (const Case& k : cases) {
    const fs::path p = Sox(k.format, "tone.wav", "synth 2 sine 1000 vol 0.5");
    ASSERT_FALSE(p.empty());
    CWaveConverter c;
    int n = Convert(c, p, k.four_khz);
    ASSERT_GT(n, 0);
    const double rate = k.four_khz ? 4000 : 8000;
    // Skip the filters' settling at the start.
    std::vector<double> x = Decode(c.GetData() + 100, static_cast<size_t>(rate * 1.5));
    EXPECT_EQ(PeakFrequency(x, rate), 1000) << k.format << " " << k.four_khz;
    // Half of full scale is about 16384, so this allows the tone to lose roughly half its
    // amplitude.
    EXPECT_GT(Amplitude(x, rate, 1000), 8000) << k.format << " " << k.four_khz;
  }
}

// Output at 4000 per second can only carry tones below 2000 Hz. The 1000 Hz tone must pass, and
// the 3900 Hz tone must be removed before samples are dropped, since it could not be separated
// afterwards.
TEST(WaveConverterTest, AliasIsSuppressedAtFourToOne) {
  auto level = [](int frequency) {
    const fs::path p =
        Sox("-r 16000 -c 1 -b 16", "t.wav", "synth 2 sine " + std::to_string(frequency) + " vol 0.5");
    EXPECT_FALSE(p.empty());
    CWaveConverter c;
    EXPECT_GT(Convert(c, p, true), 0);
    return Rms(Decode(c.GetData() + 100, 6000));
  };
  const double pass = level(1000);
  const double alias = level(3900);  // would fold to 100 Hz at 4000 per second
  EXPECT_GT(pass, 5000);
  EXPECT_LT(alias, pass / 100) << pass << " " << alias;  // at least 40 dB down
}

// The 2:1 path removes a constant offset; its first output sample still shows it.
TEST(WaveConverterTest, DcIsBlockedAtTwoToOne) {
  CWaveConverter c;
  std::vector<int16_t> dc(32000, 8000);
  ASSERT_EQ(c.Resample(dc, 8), 16000);
  std::vector<double> x = Decode(c.GetData(), 16000);
  // The symmetric 64-tap filter delays its input by about 32 samples, so output 20 reflects an
  // input near sample 10. By then the offset has decayed only to a little over half of its start.
  EXPECT_GT(std::fabs(x[20]), 4000);
  for (size_t i = 8000; i < x.size(); ++i) ASSERT_LT(std::fabs(x[i]), 64) << i;
}

TEST(WaveConverterTest, SilenceStaysSilentOnBothRates) {
  const fs::path p = Write("silent16k.wav", Pcm16(16000, std::vector<int16_t>(32000, 0)));
  for (bool four : {false, true}) {
    CWaveConverter c;
    ASSERT_GT(Convert(c, p, four), 0);
    const uint8_t* d = c.GetData();
    // The check runs past the converted length: 2 s give 16000 or 8000 codes, yet all 65536 bytes
    // of the buffer must be silence. Zero input also has no peak to scale by at the 4:1 rate.
    EXPECT_TRUE(std::all_of(d, d + 65536, [](uint8_t b) { return b == 0xAA; })) << four;
  }
}

TEST(WaveConverterTest, CompressedWithoutFactNeedsYes) {
  const fs::path src = Sox("-r 8000 -c 1 -e ima-adpcm", "ima.wav", "synth 1 sine 500");
  ASSERT_FALSE(src.empty());
  // Drop the "fact" chunk (sox writes it right after "fmt ").
  std::string bytes = testsupport::ReadFileBytes(src);
  size_t fact = bytes.find("fact");
  ASSERT_NE(fact, std::string::npos);
  // The chunk is 12 bytes: name, size and one 32-bit count. The RIFF size in the header is left as
  // it was, and the file must still convert.
  bytes.erase(fact, 12);
  const fs::path p = Write("nofact.wav", bytes);
  for (bool yes : {true, false}) {
    // Declared before the scoped installation, so it outlives the period in which the converter
    // may ask it.
    Answer a(yes);
    ScopedWaveQuestions installed(a);
    CWaveConverter c;
    int n = Convert(c, p, false);
    EXPECT_EQ(a.asked, 1);
    if (yes) {
      EXPECT_GT(n, 0);
    } else {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(c.GetLastError(), WIOERR_USERCANCEL);
    }
  }
}

// A converted file goes through the music-on-hold image builder.
TEST(WaveConverterTest, ConvertedFileBuildsMusicOnHoldImage) {
  const fs::path p = Sox("-r 44100 -c 2 -b 16", "music.wav", "synth 3 sine 440 vol 0.5");
  ASSERT_FALSE(p.empty());
  CWaveConverter c;
  const int n = Convert(c, p, false);
  ASSERT_GT(n, 0);
  CUpdateFile image(c.GetData(), static_cast<size_t>(c.GetLength()));
  image.SetWaveType(3);
  ASSERT_TRUE(image.AddWaveUpdate());
  image.AddEndRecords();
  const fs::path moh = TempDir() / "MOH.dat";
  ASSERT_TRUE(image.WriteBlocks(moh.string()));
  const std::string dat = testsupport::ReadFileBytes(moh);
  // The image is 257 blocks of 4 header bytes and 255 data bytes, 66563 in all, followed by 9
  // bytes of end records.
  ASSERT_EQ(dat.size(), 66572u);
  auto byte = [&](size_t i) { return static_cast<uint8_t>(dat[i]); };
  EXPECT_EQ(std::vector<uint8_t>({byte(4), byte(5), byte(6), byte(7)}),
            (std::vector<uint8_t>{0xAB, 0xAB, 0xAA, 0xAA}));
  // The first four data bytes hold the marker checked above, so the comparison starts at 4. Every
  // 255 data bytes skip another block header: k = 255 is found at 259 + 4 = 263.
  for (size_t k = 4; k < static_cast<size_t>(n) && k < 65535; ++k) {
    ASSERT_EQ(byte((k / 255) * 259 + 4 + k % 255), c.GetData()[k]) << k;
  }
  EXPECT_EQ(byte(66563), 0x01);
  EXPECT_EQ(byte(66571), 0x01);
}

namespace {

// The filters one output at a time, straight from their description: the
// block forms must give the same samples to the bit, and leave the same
// delay line behind.
struct PlainFilters {
  // Half of a symmetric 64-tap filter: tap t uses entry t below 32 and entry 63 - t above. These
  // are floats and the 4:1 taps are doubles; changing either type would alter the rounding and
  // break the exact match.
  static constexpr float kTaps8k[32] = {
      0.00144811301f,  -0.000542866008f, -0.00189138704f, 9.64229985e-05f, 0.00267572096f,  0.00076275802f,
      -0.00371541409f, -0.00239780289f,  0.00470632408f,  0.00510299904f,  -0.00512673892f, -0.00900030136f,
      0.00427887216f,  0.013948068f,     -0.00136291096f, -0.0194759462f,  -0.00443505123f, 0.0247504078f,
      0.0138718048f,   -0.0285576656f,   -0.0276414827f,  0.0292547122f,   0.0465292409f,   -0.0245473776f,
      -0.071969524f,   0.0106338663f,    0.107917562f,    0.0213200301f,   -0.169058546f,   -0.106274955f,
      0.354000658f,    0.835000455f};
  static constexpr double kTaps4k[32] = {
      -0.00171650136615, -0.00378584874513, -0.0067099767538,  -0.00959242710161, -0.0112803048884,
      -0.0105752920137,  -0.00674039374072, 1.596611158e-05,   0.00833816810422,  0.0159513453738,
      0.0203586132969,   0.0197951383292,   0.0140800536418,   0.00498003840418,  -0.00419067592597,
      -0.00969402007851, -0.00886608050061, -0.00141262731731, 0.010096481599,    0.0208800252217,
      0.0256570389087,   0.0208636808055,   0.0065352697256,   -0.012976339559,   -0.0299132358395,
      -0.0355066475936,  -0.0231179325853,  0.00898954741131,  0.056329506621,    0.108942831007,
      0.154106275416,    0.180158324032};
  // The previous input and output of the offset filter. They carry over between calls, and the
  // output is rounded to float before it is reused.
  float dc_x = 0, dc_y = 0;
  int16_t delay[128] = {};
  unsigned pos = 0;

  // Fractions are cut off toward zero, not rounded, and values out of range are held at the 16-bit
  // limits.
  static int16_t Clip(double y) {
    if (std::fabs(y) <= 32767.0) return static_cast<int16_t>(y);
    return y < 0 ? -32768 : 32767;
  }
  // Each sample is stored twice, 64 apart, so the last 64 can be read from `pos` onward, oldest
  // first, without wrapping. The highest index read is 63 + 63 = 126.
  void Put(int16_t v) {
    delay[pos] = delay[pos + 64] = v;
    pos = (pos + 1) % 64;
  }
  // Works in place and returns the output size in bytes: 5 samples give 2 outputs and the result
  // 4. An odd last sample updates the offset filter but does not enter the delay line.
  size_t To8k(std::vector<int16_t>& s) {
    for (int16_t& x : s) {
      const float in = x;
      // A constant input cancels in the two 0.96953 terms, which leaves only the old output,
      // shrinking by 0.93906 per sample.
      const double y = 0.96953 * in + 0.93906 * dc_y - 0.96953 * dc_x;
      dc_x = in;
      dc_y = static_cast<float>(y);
      x = Clip(y);
    }
    const size_t pairs = s.size() / 2;
    for (size_t j = 0; j < pairs; ++j) {
      Put(s[2 * j]);
      Put(s[2 * j + 1]);
      // The running sum is cut to an integer after every tap, so the order of the additions
      // affects the result and has to stay.
      int sum = 0;
      for (unsigned t = 0; t < 64; ++t)
        sum = static_cast<int>(static_cast<float>(sum) +
                               static_cast<float>(delay[pos + t]) * kTaps8k[t < 32 ? t : 63 - t]);
      s[j] = Clip(sum / 2.0);
    }
    return pairs * 2;
  }
  size_t To4k(std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t x : s) peak = std::max(peak, std::abs(static_cast<int>(x)));
    // Each call scales its own peak to 4096: a peak of 7 is multiplied by about 585, one of 32767
    // by about 0.125. Silent or empty input gets 0 instead of a division by zero.
    const double gain = peak > 0 ? 4096.0 / peak : 0.0;
    // Only the position restarts; the samples from the previous call stay in the delay line and
    // still affect the first outputs.
    pos = 0;
    const size_t groups = s.size() / 4;
    for (size_t j = 0; j < groups; ++j) {
      for (size_t k = 0; k < 4; ++k) Put(static_cast<int16_t>(s[4 * j + k] * gain));
      double sum = 0;
      for (unsigned t = 0; t < 64; ++t) sum += delay[pos + t] * kTaps4k[t < 32 ? t : 63 - t];
      // The float 0.1f widened to double is not exactly 0.1, and the match depends on that value.
      // The division raises the level tenfold, so a peak of 4096 can exceed 32767 and be clipped.
      s[j] = Clip(sum / static_cast<double>(0.1f));
    }
    return groups * 2;
  }
};

// Values lie from -amplitude to +amplitude: 7 gives a remainder of 0 to 14, shifted to -7 to 7.
std::vector<int16_t> Noise(std::mt19937& rng, size_t n, int amplitude) {
  std::vector<int16_t> v(n);
  for (auto& x : v) x = static_cast<int16_t>(static_cast<int>(rng() % (2 * amplitude + 1)) - amplitude);
  return v;
}

}  // namespace

// Lengths around the block sizes, loud and quiet inputs, and a second call
// that continues from the delay line the first one left.
TEST(WaveConverterTest, BlockFiltersMatchThePlainFilters) {
  std::mt19937 rng(2026);
  for (size_t n :
       {0u, 1u, 2u, 3u, 5u, 15u, 16u, 17u, 31u, 33u, 63u, 64u, 65u, 127u, 130u, 1001u, 4096u, 40001u}) {
    for (int amplitude : {32767, 3000, 7}) {
      // One converter per ratio, so that neither delay line holds samples from the other filter.
      CWaveConverter fast8, fast4;
      PlainFilters plain8, plain4;
      for (int call = 0; call < 2; ++call) {
        // The second call is 37 samples longer, so it starts from a used delay line with a
        // different remainder; for n = 0 it is the first with any input.
        const std::vector<int16_t> in = Noise(rng, n + static_cast<size_t>(call) * 37, amplitude);
        std::vector<int16_t> a = in, b = in;
        ASSERT_EQ(fast8.DecimateTo8k(a), plain8.To8k(b));
        // Compares the whole vectors, so the samples left behind after the shortened output must
        // agree as well.
        ASSERT_EQ(a, b) << "2:1, n=" << n << " amplitude=" << amplitude << " call " << call;
        a = in;
        b = in;
        ASSERT_EQ(fast4.DecimateTo4k(a), plain4.To4k(b));
        ASSERT_EQ(a, b) << "4:1, n=" << n << " amplitude=" << amplitude << " call " << call;
      }
    }
  }
}

// Through the whole decoding path a 44.1 kHz tone comes out of the 8000 per
// second image at its frequency and level, and the image is full length.
TEST(WaveConverterTest, ToneKeepsItsLevelThroughTheImage) {
  const fs::path p = Sox("-r 44100 -c 2 -b 16", "level.wav", "synth 10 sine 1000 vol 0.5");
  ASSERT_FALSE(p.empty());
  CWaveConverter c;
  // 10 s is more than the 8.192 s that fit, so the image must be full.
  ASSERT_EQ(Convert(c, p, false), 65536);
  const std::vector<double> x = Decode(c.GetData() + 100, 64000);
  EXPECT_EQ(PeakFrequency(x, 8000), 1000);
  // Half of full scale is 16384, and 3 % of that allows a deviation of about 491.
  EXPECT_NEAR(Amplitude(x, 8000, 1000), 16384, 16384 * 0.03);
}
