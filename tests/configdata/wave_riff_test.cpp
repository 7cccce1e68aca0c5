/*
 * Checks which wave files wioFileOpen accepts, what it fills into WIOINFO, and when it asks the
 * user first. Test files are assembled byte by byte from Riff, Chunk and Fmt, written to the
 * temporary folder and opened through Open. Where a question is expected, a ScriptedQuestions
 * object is installed for one scope and supplies the answer, so both the accepted and the refused
 * path run on the same bytes.
 */
#include "configdata/wave_riff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configdata/wave_questions.h"
#include "wave_test_util.h"

using namespace wavetest;

namespace {

// Gives the same answer to every question and records the wording, so a test can check both how
// often it was asked and what was said.
class ScriptedQuestions : public WaveQuestions {
 public:
  explicit ScriptedQuestions(bool answer) : answer_(answer) {}
  bool AskYesNo(const std::string& title, const std::string& text) override {
    titles.push_back(title);
    texts.push_back(text);
    return answer_;
  }
  std::vector<std::string> titles, texts;

 private:
  bool answer_;
};

// Each call overwrites the same r.wav, so a test closes an opened info before building its next
// file. The flags value 0x1234 is arbitrary and only has to come back in dwFlags.
uint32_t Open(const std::string& bytes, WIOINFO& info) {
  return wioFileOpen(&info, Write("r.wav", bytes).string(), 0x1234);
}

}  // namespace

TEST(WaveRiffTest, ReadsFormatDataAndSamples) {
  WIOINFO info;
  const std::string data(1000, '\x01');
  // The second data chunk must not replace the first: the size stays 1000, not 2.
  ASSERT_EQ(Open(Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + Chunk("LIST", "abc") + Chunk("data", data) +
                      Chunk("data", "xx")),
                 info),
            WIOERR_NOERROR);
  EXPECT_EQ(info.dwFlags, 0x1234u);
  EXPECT_EQ(info.Format().nChannels, 2);
  EXPECT_EQ(info.Format().nSamplesPerSec, 44100u);
  EXPECT_EQ(info.pwfx.size(), 18u);                 // a 16-byte format is zero-filled to 18
  EXPECT_EQ(info.dwDataOffset, 12u + 24 + 12 + 8);  // after the odd LIST chunk's pad byte
  EXPECT_EQ(info.dwDataBytes, 1000u);
  // Two channels of 16 bits give a block align of 4, so 1000 / 4 = 250.
  EXPECT_EQ(info.dwDataSamples, 250u);  // bytes / block align
  EXPECT_EQ(wioFileClose(&info, 0), WIOERR_NOERROR);
  EXPECT_EQ(info.hmmio, -1);
  EXPECT_TRUE(info.pwfx.empty());

  // A "fact" chunk gives the sample count of a compressed format.
  std::string fact;
  Put32(fact, 777);
  // Four bits in one channel make Fmt write a block align of 0, so the count cannot come from a
  // division here.
  ASSERT_EQ(
      Open(Riff(Chunk("fmt ", Fmt(0x11, 1, 8000, 4)) + Chunk("fact", fact) + Chunk("data", data)), info),
      WIOERR_NOERROR);
  EXPECT_EQ(info.dwDataSamples, 777u);
  wioFileClose(&info, 0);
}

TEST(WaveRiffTest, ResultCodes) {
  const std::string fmt = Chunk("fmt ", Fmt(1, 1, 8000, 16));
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t result;
  };
  // A missing fmt chunk gives WIOERR_FORMAT, while a damaged one gives WIOERR_FILEERROR. A missing
  // data chunk is no error at all, so callers cannot take success to mean that there are samples.
  const Case cases[] = {
      {"not RIFF", "RIFX" + std::string(100, '\0'), WIOERR_FILEERROR},
      {"not WAVE", "RIFF\x10\0\0\0AVI " + fmt, WIOERR_FILEERROR},
      {"too short", "RIFF", WIOERR_FILEERROR},
      {"no fmt", Riff(Chunk("data", "abcd")), WIOERR_FORMAT},
      {"fmt shorter than PCM", Riff(Chunk("fmt ", std::string(14, '\1')) + Chunk("data", "ab")),
       WIOERR_FILEERROR},
      {"PCM with block align 0", Riff(Chunk("fmt ", Fmt(1, 0, 8000, 16)) + Chunk("data", "ab")),
       WIOERR_FILEERROR},
      {"fmt cut by the file end", Riff(fmt).substr(0, 30), WIOERR_FILEERROR},
      {"no data chunk", Riff(fmt), WIOERR_NOERROR},
  };
  for (const Case& c : cases) {
    WIOINFO info;
    EXPECT_EQ(Open(c.bytes, info), c.result) << c.what;
    // Close also runs after a failed open.
    wioFileClose(&info, 0);
  }
  WIOINFO info;
  EXPECT_EQ(wioFileOpen(&info, (TempDir() / "missing.wav").string(), 0), WIOERR_FILEERROR);
  EXPECT_EQ(wioFileOpen(&info, TempDir().string(), 0), WIOERR_FILEERROR);
  EXPECT_EQ(wioFileOpen(nullptr, "x", 0), WIOERR_BADPARAM);
  EXPECT_EQ(wioFileClose(nullptr, 0), WIOERR_BADPARAM);
}

TEST(WaveRiffTest, ChunkBeyondRiffAsks) {
  // The RIFF size (86) ends inside the 100-byte data chunk.
  std::string bytes = Riff(Chunk("fmt ", Fmt(1, 1, 8000, 16)) + Chunk("data", std::string(100, '\0')));
  // The real size is 136, which fits in the low byte, so changing this byte alone is enough. The
  // RIFF chunk now ends at 8 + 86 = 94, while the data runs from 44 to 144.
  bytes[4] = 86;
  for (bool yes : {true, false}) {
    ScriptedQuestions q(yes);
    // Declared after q, so it is destroyed before the object it refers to.
    ScopedWaveQuestions installed(q);
    WIOINFO info;
    EXPECT_EQ(Open(bytes, info), yes ? WIOERR_NOERROR : WIOERR_USERCANCEL);
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_EQ(q.titles[0], "wioFileOpen");
    // The id is the four characters of "data" read as a little-endian number and printed in hex,
    // hence 61746164.
    EXPECT_EQ(
        q.texts[0],
        "This wave file might be corrupt. The RIFF chunk.ckid '61746164' (data offset at 44) specifies a "
        "cksize of 100 that extends beyond what the RIFF header cksize of 86 allows. Attempt to load?");
    EXPECT_EQ(info.dwDataOffset, yes ? 44u : 0u);
    EXPECT_EQ(info.dwDataBytes, yes ? 100u : 0u);
    wioFileClose(&info, 0);
  }
  // Without a user interface the damaged file is refused.
  WIOINFO info;
  EXPECT_EQ(Open(bytes, info), WIOERR_USERCANCEL);
  // A file cut short inside its data chunk is not asked about (its RIFF size is whole).
  std::string cut = bytes;
  cut[4] = static_cast<char>(bytes.size() - 8);
  cut.resize(cut.size() - 10);
  EXPECT_EQ(Open(cut, info), WIOERR_NOERROR);
  // The size is the one the chunk header claims, although only 90 bytes are left in the file. Code
  // that reads the samples has to apply the file's end itself.
  EXPECT_EQ(info.dwDataBytes, 100u);
  wioFileClose(&info, 0);
}

TEST(WaveRiffTest, CompressedWithoutFactAsks) {
  const std::string bytes =
      Riff(Chunk("fmt ", Fmt(0x11, 1, 8000, 4)) + Chunk("data", std::string(256, '\0')));
  for (bool yes : {true, false}) {
    ScriptedQuestions q(yes);
    ScopedWaveQuestions installed(q);
    WIOINFO info;
    EXPECT_EQ(Open(bytes, info), yes ? WIOERR_NOERROR : WIOERR_USERCANCEL);
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_EQ(
        q.texts[0],
        "This wave file does not have a 'fact' chunk and requires one! This is completely invalid and MUST "
        "be fixed! Attempt to load it anyway?");
    if (yes) {
      // Accepting the file leaves the sample count at 0; it is not estimated from the 256 data
      // bytes.
      EXPECT_EQ(info.dwDataSamples, 0u);
    }
    wioFileClose(&info, 0);
  }
}
