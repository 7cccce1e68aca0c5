/*
 * Checks the byte format of CCfgArchive: little-endian numbers, strings behind a length prefix
 * that widens with the length, and string lists. An archive made without arguments collects what
 * is written and hands out its bytes. One made over bytes reads them back in the same order, and
 * throws CCfgArchiveException when they run out or a length cannot be true.
 */
#include "configdata/cfg_archive.h"

#include <gtest/gtest.h>

namespace {

std::string Hex(const std::string& bytes, size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n && i < bytes.size(); ++i) {
    if (i) out += ' ';
    // The cast keeps bytes above 0x7F from turning into a negative index where char is signed.
    out += d[static_cast<unsigned char>(bytes[i]) >> 4];
    out += d[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return out;
}

TEST(CfgArchiveTest, StringPrefixes) {
  struct Case {
    size_t length;
    std::string prefix;
  };
  // 0xFF announces a 16-bit length, and 0xFFFF after it a 32-bit one, so 254 is the longest that
  // fits one byte. 0xFFFE already takes the long form because FF FE FF marks UTF-16.
  const Case cases[] = {{0, "00"},         {254, "FE"},          {255, "FF FF 00"},
                        {300, "FF 2C 01"}, {0xFFFD, "FF FD FF"}, {0xFFFE, "FF FF FF FE FF 00 00"}};
  for (const auto& c : cases) {
    CCfgArchive out;
    out.WriteString(std::string(c.length, 'x'));
    const size_t prefix_bytes = out.Bytes().size() - c.length;
    EXPECT_EQ(Hex(out.Bytes(), prefix_bytes), c.prefix) << c.length;
    CCfgArchive in(out.Bytes());
    EXPECT_EQ(in.ReadString().size(), c.length);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST(CfgArchiveTest, NumbersAreLittleEndian) {
  CCfgArchive out;
  out.WriteInt(10);
  out.WriteInt(0x10002E);
  out.WriteFloat(0.06f);
  out.WriteDouble(1.5);
  out.WriteByte(7);
  // 0.06f is 0x3D75C28F, stored lowest byte first.
  EXPECT_EQ(Hex(out.Bytes(), 12), "0A 00 00 00 2E 00 10 00 8F C2 75 3D");
  CCfgArchive in(out.Bytes());
  EXPECT_EQ(in.ReadInt(), 10u);
  EXPECT_EQ(in.ReadInt(), 0x10002Eu);
  EXPECT_FLOAT_EQ(in.ReadFloat(), 0.06f);
  EXPECT_DOUBLE_EQ(in.ReadDouble(), 1.5);
  EXPECT_EQ(in.ReadByte(), 7);
  EXPECT_THROW(in.ReadByte(), CCfgArchiveException);
}

TEST(CfgArchiveTest, Utf16StringsAreConverted) {
  // FF FE FF marks UTF-16; then the length in characters.
  const std::string bytes(
      "\xFF\xFE\xFF\x03"
      "A\0\xE4\0\xAC\x20",
      10);
  CCfgArchive in(bytes);
  EXPECT_EQ(in.ReadString(), "A\xE4\x80");
}

TEST(CfgArchiveTest, DamagedLengthsThrowInsteadOfAllocating) {
  const std::string cases[] = {
      std::string("\x05"
                  "abc",
                  4),                                  // string runs past the end
      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7),  // 2 GiB string
      std::string("\xFF\xFE\xFF\xFF\xFE\xFF\x01", 7),  // a second UTF-16 marker
      std::string("\xFF\xFE\xFF\x10"
                  "ab",
                  6),  // UTF-16 past the end
  };
  for (const auto& bytes : cases) {
    CCfgArchive in(bytes);
    EXPECT_THROW(in.ReadString(), CCfgArchiveException);
  }
  const std::string huge_count("\xFF\xFF\xFF\x0F", 4);  // must outlive the archive
  CCfgArchive list(huge_count);
  std::list<std::string> l{"keep"};
  EXPECT_THROW(list.ReadStringList(l), CCfgArchiveException);
}

TEST(CfgArchiveTest, StringListRoundTrip) {
  CCfgArchive out;
  std::list<std::string> l{"eins", "", "dr\xFC"};
  out.StringList(l);
  CCfgArchive in(out.Bytes());
  std::list<std::string> back{"old"};
  // The same call writes or reads, depending on how the archive was made. Reading replaces what
  // the list held.
  in.StringList(back);
  EXPECT_EQ(back, l);
}

}  // namespace
