/*
 * Exercises the update file reader and writer against real files under HOME. A test builds a text
 * of two header lines, hex records and ";block" ends, writes it out, then loads it through
 * LoadFile followed by ReadFile, or by ReadHeader and ReadBlock when the exact error code matters.
 * What was stored is checked as raw bytes, as records walked with GetLine, or as a memory image
 * that no longer depends on how the data was split into records. The music-on-hold tests go the
 * other way: they build a block in memory from samples and compare its layout byte by byte. The
 * helpers reuse fixed file names, so each call replaces the file of the one before.
 */
#include "devicelink/update_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testsupport/temp_home.h"

namespace fs = std::filesystem;
using namespace update_file;

namespace {

fs::path TempDir() {
  return fs::path(getenv("HOME"));
}

// The same seed gives the same bytes on every run, because the standard fixes the output of
// mt19937; a failing comparison can therefore be repeated.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// One record's text with its correct checksum (or `checksum_delta` off).
std::string Rec(uint8_t type, uint16_t address, std::vector<uint8_t> data, int checksum_delta = 0) {
  CUpdateFileWriter w;
  w.Record(type, address, data);
  std::string t = w.Text();
  if (checksum_delta != 0) {
    // The text ends in two checksum digits, CR and LF, so the digits start four characters from
    // the end. The mask keeps the changed value in one byte: 00 with a delta of -1 becomes FF.
    unsigned cs = std::stoul(t.substr(t.size() - 4, 2), nullptr, 16);
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", (cs + checksum_delta) & 0xFF);
    t.replace(t.size() - 4, 2, buf);
  }
  return t;
}

const std::string kHeader = ";V!Y-V3\r\n;050412\r\n";

// Reads `text` as an update file; the ReadFile result.
int ReadText(std::unique_ptr<CUpdateFile>& f, const std::string& text) {
  // Each call overwrites u.dat and replaces the object in `f`, so spans taken from an earlier file
  // must not be used afterwards. The object is handed back even when ReadFile fails, which lets a
  // test look at the header or the check result of a rejected file. LoadFile is expected to
  // succeed even for an empty text; only ReadFile turns that down.
  fs::path p = TempDir() / "u.dat";
  testsupport::WriteFileBytes(p, text);
  f = std::make_unique<CUpdateFile>(p.string());
  EXPECT_NE(f->LoadFile(), 0);
  return f->ReadFile();
}

// The first ReadBlock result after the header, for error codes.
int FirstBlockResult(const std::string& text) {
  fs::path p = TempDir() / "e.dat";
  testsupport::WriteFileBytes(p, text);
  auto f = std::make_unique<CUpdateFile>(p.string());
  EXPECT_NE(f->LoadFile(), 0);
  std::string v, t;
  EXPECT_EQ(f->ReadHeader(v, t), 1);
  std::vector<uint8_t> block;
  // Positive results are blocks and are read past, so an error in a later block is found as well.
  // The loop stops at 0, the regular end of the file, or at an error code.
  int r = f->ReadBlock(block);
  while (r > 0) r = f->ReadBlock(block);
  return r;
}

// Memory image (address -> byte) of a stored block's data records, applying
// segment (02) and linear (04) base records the way a loader does.
std::map<uint32_t, uint8_t> Image(std::span<const uint8_t> block) {
  // A stored record is a length byte, a big-endian address, a type byte and then the data, without
  // a checksum. Every record must be stored whole, since only its four leading bytes are checked
  // against the end of the block. Two records that write the same address leave one map entry, so
  // comparing the image size with the input size also shows overlaps.
  std::map<uint32_t, uint8_t> image;
  uint32_t base = 0;
  for (size_t at = 0; at + 4 <= block.size();) {
    uint8_t ll = block[at];
    uint16_t addr = static_cast<uint16_t>(block[at + 1] << 8 | block[at + 2]);
    uint8_t type = block[at + 3];
    const uint8_t* d = block.data() + at + 4;
    if (type == 0) {
      for (unsigned i = 0; i < ll; ++i) image[base + addr + i] = d[i];
    } else if (type == 2 && ll == 2) {
      // A segment base counts in units of 16 bytes: data 90 00 gives 0x9000 << 4 = 0x90000.
      base = static_cast<uint32_t>(d[0] << 8 | d[1]) << 4;
    } else if (type == 4 && ll == 2) {
      // A linear base is the upper half of the address: data 00 09 gives 0x0009 << 16, again
      // 0x90000.
      base = static_cast<uint32_t>(d[0] << 8 | d[1]) << 16;
    }
    // Steps over the four leading bytes and the data. Types not handled above, such as the end
    // record 01, are skipped here without touching the image.
    at += 4u + ll;
  }
  return image;
}

// Runs srec_cat through the shell, so the tool must be installed and on the PATH. The quotes keep
// a path with blanks in one argument. `extra` comes after the output format and so sets options of
// the written file, such as the record length.
std::string Srec(const fs::path& bin, uint32_t offset, const std::string& extra) {
  fs::path hex = bin.string() + ".hex";
  std::string cmd = "srec_cat '" + bin.string() + "' -binary -offset " + std::to_string(offset) + " -o '" +
                    hex.string() + "' -intel " + extra + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return testsupport::ReadFileBytes(hex);
}

}  // namespace

// Files made by srecord, with the header lines and block ends added, give
// back the binaries they were made from, block by block.
TEST(UpdateFileTest, SrecordFilesGiveBackTheirBinaries) {
  struct Part {
    size_t size;
    uint32_t offset;
    std::string options;
  };
  // The parts differ in record length, line ends and address range. The second one runs from
  // 0x90000 to 0xA1170 and so needs a new base at 0xA0000 in the middle of the data.
  const std::vector<Part> parts = {
      {1000, 0, "-obs=255"},
      {70000, 0x90000, ""},  // crosses 64 KiB: linear address records
      {5000, 0xF0000, "-obs=16 -crlf"},
  };
  std::string text = kHeader;
  std::vector<std::vector<uint8_t>> bins;
  for (size_t i = 0; i < parts.size(); ++i) {
    bins.push_back(RandomBytes(parts[i].size, static_cast<unsigned>(i + 1)));
    fs::path bin = TempDir() / ("b" + std::to_string(i) + ".bin");
    testsupport::WriteFileBytes(bin, std::string(bins[i].begin(), bins[i].end()));
    text += Srec(bin, parts[i].offset, parts[i].options);
    // srec_cat writes only hex records, so the block end is added by hand; each binary becomes one
    // block, with the tool's own end record stored inside it.
    text += ";block\r\n";
  }
  std::unique_ptr<CUpdateFile> f;
  ASSERT_EQ(ReadText(f, text), 1);
  EXPECT_EQ(f->GetTitle(), "V!Y-V3");
  EXPECT_EQ(f->GetVersion(), "05.04.12.");
  EXPECT_EQ(f->IsOpen(), 0u);
  EXPECT_TRUE(f->IsValid());
  ASSERT_EQ(f->GetBlockCount(), 3);
  for (int i = 0; i < 3; ++i) {
    std::map<uint32_t, uint8_t> image = Image(f->GetBlock(i));
    ASSERT_EQ(image.size(), bins[i].size()) << i;
    // Addresses are checked one after another from the part's offset. A gap makes image.at throw,
    // which fails the test too.
    uint32_t a = parts[i].offset;
    for (uint8_t b : bins[i]) ASSERT_EQ(image.at(a++), b) << i;
  }
  // GetLine walks the same records back to the end of the block.
  uint32_t offset = 0;
  // The longest record takes 4 + 255 = 259 bytes, which fits in the 288.
  std::array<uint8_t, 288> line{};
  int records = 0;
  size_t bytes = 0;
  for (int n; (n = f->GetLine(0, line, offset)) != -1; ++records) bytes += static_cast<size_t>(n);
  // The lengths GetLine returns include the four leading bytes, so their sum equals the block size
  // only if no stored byte is passed over.
  EXPECT_EQ(bytes, f->GetBlockSize(0));
  EXPECT_EQ(records, 4 + 2);  // 02/04 base, 4 data records, end record
}

// Each way a block can be malformed has its own code, and the last two cases show what the reader
// tolerates.
TEST(UpdateFileTest, ReadBlockErrorCodes) {
  const std::string rec = Rec(0, 0x1234, {1, 2, 3});
  struct Case {
    const char* what;
    std::string body;
    int result;
  };
  // The valid record 03 12 34 00 01 02 03 adds up to 4F, so its checksum is B1; the lower-case
  // case spells the same value as b1. For the wrong checksum, 01 00 00 00 09 adds up to 0A, which
  // calls for F6, and the delta of 1 makes it F7. The record cut short announces three data bytes
  // and brings one, which is reported as a read error and not as a missing block end.
  const Case cases[] = {
      {"no block end at all", rec + rec, kErrNoBlockEnd},
      {"block end cut short", rec + ";blo", kErrNoBlockEnd},
      {"not a hex digit", ":03123400010G03B0\r\n;block\r\n", kErrNotHex},
      {"other semicolon line", rec + ";comment\r\n" + rec + ";block\r\n", kErrBadSemicolon},
      {"wrong checksum", rec + Rec(0, 0, {9}, 1) + ";block\r\n", kErrChecksum},
      {"record cut short", ":0312340001", kErrRead},
      {"lower-case digits", ":03123400010203b1\r\n;block\r\n", 0},
      {"blanks between records", " \t" + rec + "  \n" + rec + ";block", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstBlockResult(kHeader + c.body), c.result) << c.what;
}

// One bad block fails the whole file, even when the blocks before it were read correctly.
TEST(UpdateFileTest, FailedReadsFailTheFile) {
  const std::string rec = Rec(0, 0, {1, 2});
  const std::string bad = Rec(0, 0, {1, 2}, -1);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"no block end", kHeader + rec},
      {"checksum in a later block", kHeader + rec + ";block\r\n" + rec + bad + ";block\r\n"},
      {"no version line", ";V!Y-V3\r\n"},
      {"no record", kHeader + ";block\r\n"},
      {"records after an empty block", kHeader + rec + ";block\r\n;block\r\n" + rec + ";block\r\n"},
      {"empty", ""},
  };
  // The title matches and the version is newer than the given one, so the 0 from CheckUpdateFile
  // can only come from the failed read.
  for (const Case& c : cases) {
    std::unique_ptr<CUpdateFile> f;
    EXPECT_EQ(ReadText(f, c.text), 0) << c.what;
    EXPECT_EQ(CheckUpdateFile(f.get(), "V!Y-V3", "01.01.01"), 0) << c.what;
  }
  CUpdateFile missing((TempDir() / "missing.dat").string());
  EXPECT_EQ(missing.LoadFile(), 0);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(CheckUpdateFile(nullptr, "", ""), 0);
}

// Fixes the limit on the number of blocks: a file with one block too many is rejected as a whole
// instead of being cut to the first 49.
TEST(UpdateFileTest, FortyNineBlocksAreReadFiftyAreNot) {
  auto file = [](int blocks) {
    std::string t = kHeader;
    for (int i = 0; i < blocks; ++i)
      t += Rec(0, static_cast<uint16_t>(i), {static_cast<uint8_t>(i)}) + ";block\r\n";
    return t;
  };
  std::unique_ptr<CUpdateFile> f;
  ASSERT_EQ(ReadText(f, file(49)), 1);
  EXPECT_EQ(f->GetBlockCount(), 49);
  // Index 4 is the first data byte after the record's four leading bytes. Each block carries its
  // own number there, so 48 shows that the last block is in its place.
  EXPECT_EQ(f->GetBlock(48)[4], 48);
  EXPECT_EQ(ReadText(f, file(50)), 0);
  // The last block may also end with the data instead of ";block".
  ASSERT_EQ(ReadText(f, file(2) + Rec(0, 7, {7})), 1);
  // The open ending is accepted only after a completed block; a file whose first block has no end
  // fails with kErrNoBlockEnd.
  EXPECT_EQ(f->GetBlockCount(), 3);
}

TEST(UpdateFileTest, RecordsAreStoredWithoutChecksum) {
  std::unique_ptr<CUpdateFile> f;
  ASSERT_EQ(ReadText(f, kHeader + ":0212340055AAb9\r\n:00000001FF\r\n;block2\r\n"), 1);
  ASSERT_EQ(f->GetBlockCount(), 1);
  std::vector<uint8_t> stored(f->GetBlock(0).begin(), f->GetBlock(0).end());
  // The first record takes 4 + 2 bytes and the end record 4, ten in all. The checksums B9 and FF
  // are checked while reading and then dropped.
  EXPECT_EQ(stored, (std::vector<uint8_t>{0x02, 0x12, 0x34, 0x00, 0x55, 0xAA, 0x00, 0x00, 0x00, 0x01}));
  uint32_t offset = 0;
  std::array<uint8_t, 288> line{};
  EXPECT_EQ(f->GetLine(0, line, offset), 6);
  // The next record needs four bytes and the span has three. The offset stays where it is, so the
  // following call with the full buffer still gets the record; -1 alone does not mean that the
  // block is finished.
  EXPECT_EQ(f->GetLine(0, std::span<uint8_t>(line.data(), 3), offset), -1);  // does not fit
  EXPECT_EQ(f->GetLine(0, line, offset), 4);
  EXPECT_EQ(offset, 10u);
  EXPECT_EQ(f->GetLine(0, line, offset), -1);
  // The offset is set back to 0 so that the -1 comes from the block index, which is out of range,
  // and not from the end of the data.
  EXPECT_EQ(f->GetLine(1, line, offset = 0), -1);
}

TEST(UpdateFileTest, HeaderLines) {
  struct Case {
    std::string text;
    const char* title;
    const char* version;
  };
  // Both header texts are limited in length: the title of 40 letters comes back shorter, and
  // thirty digits give fewer than fifteen pairs. Each pair of version digits is followed by a dot,
  // the last one included. A line without a semicolon between title and version is passed over.
  const Case cases[] = {
      {";V!Y-V3\r\n;050412\r\n", "V!Y-V3", "05.04.12."},
      {";" + std::string(40, 'T') + "\r\nskipped\r\n;0504\r\n", "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", "05.04."},
      // The LCR compiler's lines begin with a blank: no title, the version reads.
      {" ;ZEVRIN4\r\n ;999999\r\n", "", "99.99.99."},
      {";T\r\n;" + std::string(30, '1') + "\r\n", "T", "11.11.11.11.11.11.11.11.11.11."},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CUpdateFile> f;
    // The result is ignored because only the two header texts matter here.
    ReadText(f, c.text + Rec(0, 0, {1}) + ";block");
    EXPECT_EQ(f->GetTitle(), c.title) << c.text;
    EXPECT_EQ(f->GetVersion(), c.version) << c.text;
  }
}

TEST(UpdateFileTest, IsNewerAndCheck) {
  std::unique_ptr<CUpdateFile> f;
  ASSERT_EQ(ReadText(f, kHeader + Rec(0, 0, {1}) + ";block"), 1);  // 05.04.12.
  struct Case {
    const char* device;
    bool newer;
  };
  // The first pair that differs decides. 05.05.01 is not older than 05.04.12 although 01 is below
  // 12, and 04.99.99 is older because 04 is below 05. A device version with fewer than three pairs
  // never counts as older.
  const Case cases[] = {{"05.04.11", true},  {"05.04.12", false}, {"05.05.01", false}, {"04.99.99", true},
                        {"06.00.00", false}, {"05.04", false},    {"", false}};
  for (const Case& c : cases) EXPECT_EQ(f->IsNewer(c.device), c.newer) << c.device;
  // The title is compared first: 1 means another device type, 2 the right type but not newer, 3
  // the right type and newer.
  EXPECT_EQ(CheckUpdateFile(f.get(), "V!Y-V2", "01.00.00"), 1);
  EXPECT_EQ(CheckUpdateFile(f.get(), "V!Y-V3", "05.04.12"), 2);
  EXPECT_EQ(CheckUpdateFile(f.get(), "V!Y-V3", "05.04.11"), 3);
  // A title line that does not begin with ';' names no device type.
  ASSERT_EQ(ReadText(f, " " + kHeader + Rec(0, 0, {1}) + ";block"), 1);
  EXPECT_EQ(CheckUpdateFile(f.get(), "V!Y-V3", "05.04.11"), 1);
  ASSERT_EQ(ReadText(f, kHeader + Rec(0, 0, {1}) + ";block"), 1);

  // A file whose own version is too short is never newer.
  ASSERT_EQ(ReadText(f, ";V!Y-V3\r\n;0504\r\n" + Rec(0, 0, {1}) + ";block"), 1);
  EXPECT_FALSE(f->IsNewer("00.00.00"));
}

TEST(UpdateFileTest, RestartSeconds) {
  // Blocks of 255-byte records (259 stored bytes each) plus a tail record.
  auto block = [](size_t stored) {
    // `stored` is the size in the block, not the number of data bytes. After the full records the
    // rest must be 0 or at least 4, because four bytes go to the record head. For 65535 there are
    // 253 records with 65527 bytes, and the 8 left over become a record with 4 data bytes.
    std::string t;
    std::vector<uint8_t> data(255, 0x11);
    for (; stored >= 259; stored -= 259) t += Rec(0, 0, data);
    if (stored) t += Rec(0, 0, std::vector<uint8_t>(stored - 4, 0x22));
    return t + ";block\r\n";
  };
  struct Case {
    std::vector<size_t> sizes;
    int seconds;
  };
  // Only the last block counts: 65536 followed by 100 gives 8 seconds, the reverse order 10. The
  // values fit 8 seconds plus 2 for each full 64 KiB, so 140000 bytes give 8 + 2 * 2 = 12.
  const Case cases[] = {
      {{65535}, 8}, {{65536}, 10}, {{65536, 100}, 8}, {{100, 65536}, 10}, {{100, 100, 140000}, 12},
  };
  for (const Case& c : cases) {
    std::string t = kHeader;
    for (size_t s : c.sizes) t += block(s);
    std::unique_ptr<CUpdateFile> f;
    ASSERT_EQ(ReadText(f, t), 1);
    ASSERT_EQ(f->GetBlockSize(f->GetBlockCount() - 1), c.sizes.back());
    EXPECT_EQ(f->GetRestartSeconds(), c.seconds) << c.sizes.back();
  }
}

TEST(UpdateFileTest, MusicOnHoldImageLayout) {
  std::vector<uint8_t> samples(kMohSampleBytes);
  // Neighbouring samples differ by 7 modulo 256, so data shifted by any distance that is not a
  // multiple of 256 shows up in the comparison, including a shift by one record of 255.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + 1);
  auto f = std::make_unique<CUpdateFile>(samples.data(), samples.size());
  f->SetWaveType(7);  // no marker: the sample bytes stay
  ASSERT_TRUE(f->AddWaveUpdate());
  f->AddEndRecords();
  ASSERT_EQ(f->GetBlockCount(), 1);
  std::span<const uint8_t> img = f->GetBlock(0);
  // The 65536 samples fill 257 records of 255 bytes and leave one sample over: 257 * 259 + 5 for
  // the one-byte record + 4 for the end record = 66572.
  ASSERT_EQ(img.size(), 66572u);
  for (size_t r = 0; r < 257; ++r) {
    const uint8_t* rec = img.data() + r * 259;
    ASSERT_EQ(rec[0], 0xFF);
    ASSERT_EQ(rec[1] << 8 | rec[2], static_cast<int>(r * 255));
    ASSERT_EQ(rec[3], 0);
    for (size_t k = 0; k < 255; ++k) ASSERT_EQ(rec[4 + k], samples[r * 255 + k]) << r << " " << k;
  }
  // 257 * 259 = 66563 is where the one-byte record starts; its address 0xFFFF is that of the last
  // sample.
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + 66563, img.begin() + 66568),
            (std::vector<uint8_t>{0x01, 0xFF, 0xFF, 0x00, samples[65535]}));
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + 66568, img.end()), (std::vector<uint8_t>{0, 0, 0, 1}));

  // The records read back through GetLine as the transfer sends them.
  uint32_t offset = 0;
  std::array<uint8_t, 288> line{};
  int records = 0;
  while (f->GetLine(0, line, offset) != -1) ++records;
  EXPECT_EQ(records, 259);
  EXPECT_EQ(f->GetRestartSeconds(), 10);

  fs::path moh = TempDir() / "MOH.dat";
  ASSERT_TRUE(f->WriteBlocks(moh.string()));
  std::string written = testsupport::ReadFileBytes(moh);
  // WriteBlocks puts out the stored binary records as they are, without header lines or hex text.
  EXPECT_EQ(written, std::string(img.begin(), img.end()));
  EXPECT_FALSE(f->WriteBlocks((TempDir() / "no/such/folder/MOH.dat").string()));
}

TEST(UpdateFileTest, MusicOnHoldMarkersAndShortSamples) {
  const std::vector<std::vector<uint8_t>> markers = {
      {0xAA, 0xAA, 0xAA, 0xAA}, {0xAA, 0xAB, 0xAA, 0xAA}, {0xAB, 0xAA, 0xAA, 0xAA},
      {0xAB, 0xAB, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xAB, 0xAB, 0xAB, 0xAA},
  };
  std::vector<uint8_t> samples(100, 0x13);
  // The marker replaces the first four samples instead of being put in front of them: the sample
  // bytes from index 4 on are still at their places. A sample shorter than the full 64 KiB is
  // filled up with 0xAA, so the block size does not change.
  for (uint32_t type = 0; type < 6; ++type) {
    auto f = std::make_unique<CUpdateFile>(samples.data(), samples.size());
    f->SetWaveType(type);
    ASSERT_TRUE(f->AddWaveUpdate());
    f->AddEndRecords(0);
    std::span<const uint8_t> img = f->GetBlock(0);
    ASSERT_EQ(img.size(), 66572u);
    EXPECT_EQ(std::vector<uint8_t>(img.begin() + 4, img.begin() + 8), markers[type]) << type;
    for (size_t k = 4; k < 100; ++k) ASSERT_EQ(img[4 + k], 0x13) << k;
    // Every other data byte is silence.
    for (size_t r = 0; r < 257; ++r) {
      for (size_t k = (r == 0 ? 100 : 0); k < 255; ++k)
        ASSERT_EQ(img[r * 259 + 4 + k], 0xAA) << r << " " << k;
    }
    EXPECT_EQ(img[66567], 0xAA);
  }
}

// Text from the writer reads back to the same records.
TEST(UpdateFileTest, WriterOutputReadsBack) {
  struct Case {
    uint32_t address;
    const char* first_record;
  };
  // The writer uses segment records, so the base is the address divided by 16: 0x90000 gives 9000.
  // The bytes 02, 02 and 90 add up to 94, and the checksum is 6C.
  const Case cases[] = {{0x90000, ":0200000290006C\r\n"}, {0xF0000, ":02000002F0000C\r\n"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> table = RandomBytes(5892 + 21 * 7, 3);
    CUpdateFileWriter w;
    w.HeaderLine(" ;", "ZEVRIN4");
    w.HeaderLine(" ;", "999999");
    w.Data(c.address, table);
    w.EndRecord();
    w.BlockEnd("2");
    const std::string& text = w.Text();
    // The two header lines take 11 and 10 characters, so the first record begins at index 21,
    // where the next check picks it up.
    EXPECT_EQ(text.substr(0, 22), " ;ZEVRIN4\r\n ;999999\r\n:");
    EXPECT_EQ(text.substr(21, 17), c.first_record);
    EXPECT_EQ(text.substr(text.size() - 22), ":00000001FF\r\n;block2\r\n");

    std::unique_ptr<CUpdateFile> f;
    ASSERT_EQ(ReadText(f, text), 1);
    std::map<uint32_t, uint8_t> image = Image(f->GetBlock(0));
    ASSERT_EQ(image.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
      ASSERT_EQ(image.at(c.address + static_cast<uint32_t>(i)), table[i]);
  }
  // Data running over 64 KiB starts a new segment.
  CUpdateFileWriter w;
  // Sixteen bytes lie below 0x10000 and 48 above, so a second segment record with base 1000 has to
  // follow, which is the text searched for at the end.
  w.Data(0xFFF0, RandomBytes(64, 4));
  std::unique_ptr<CUpdateFile> f;
  ASSERT_EQ(ReadText(f, kHeader + w.Text() + ";block"), 1);
  EXPECT_EQ(Image(f->GetBlock(0)).size(), 64u);
  EXPECT_EQ(Image(f->GetBlock(0)).begin()->first, 0xFFF0u);
  EXPECT_NE(w.Text().find(":02000002100"), std::string::npos);
}
