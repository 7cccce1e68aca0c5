/*
 * Checks how CIniFile reads sections, strings, numbers, lists and emergency numbers from small
 * files written for each test. The getters that fill a caller's variable use its current content
 * as the default, so what a variable held before a call is part of the expected result. Lookups
 * ignore letter case, and the first match wins for sections and keys alike.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "tests/testsupport/temp_home.h"

namespace {

class CIniFileTest : public ::testing::Test {
 protected:
  // Writes the same t.ini on each call, so a test has one such file at a time. It returns the path
  // for the CIniFile constructor.
  std::string Write(const std::string& text) {
    const auto path = home_.root() / "t.ini";
    testsupport::WriteFileBytes(path, text);
    return path.string();
  }
  // A new fixture object is made for each test, so each one starts with its own folder.
  testsupport::TempHome home_;
};

TEST_F(CIniFileTest, ProfileStringSemantics) {
  CIniFile ini(Write("; comment\r\n[ Controller ]\r\n  Key = value with blanks  \r\nquoted=\"  q  \"\r\n"
                     "KEY=second\r\nempty=\r\n[controller]\r\nlater=1\r\n"),
               "controller");
  std::string v = "default";
  // Key and KEY are the same name here; the first line answers, with its outer blanks removed.
  // Quotes, as in the next value, protect blanks.
  EXPECT_TRUE(ini.GetString("key", v));
  EXPECT_EQ(v, "value with blanks");
  EXPECT_TRUE(ini.GetString("Quoted", v));
  EXPECT_EQ(v, "  q  ");
  v = "kept";
  EXPECT_TRUE(ini.GetString("missing", v));  // the default is the current text
  EXPECT_EQ(v, "kept");
  // The key exists but has no text: the result is false and the variable is not cleared.
  EXPECT_FALSE(ini.GetString("empty", v));
  EXPECT_EQ(v, "kept");
  // A repeated section is not searched: the first one answers.
  EXPECT_EQ(ini.ReadString("Controller", "later", "d"), "d");
  EXPECT_EQ(ini.ReadString("nosection", "k", "dflt  "), "dflt");
  // The limit of 6 counts the terminator, so five characters remain.
  EXPECT_EQ(ini.ReadString("Controller", "key", "", 6), "value");
  char buf[8] = "abc";
  EXPECT_TRUE(ini.GetStringBuf("nokey", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(ini.GetStringBuf("key", buf, sizeof(buf)));
  EXPECT_STREQ(buf, "value w");
}

TEST_F(CIniFileTest, NumbersAndLists) {
  CIniFile ini(Write("[S]\nCLIP=1,0,1,0\nDienstmerkmal=-1,300,2,3\nAnklopfton=0102\nshort=5,,6\n"
                     "n=-12x\nbad=x\n"),
               "S");
  EXPECT_EQ(ini.GetInt("n", 7), -12);
  // A key that is present but not numeric gives 0; the default 7 is only for a missing key.
  EXPECT_EQ(ini.GetInt("bad", 7), 0);
  EXPECT_EQ(ini.GetInt("none", 7), 7);
  uint32_t a = 9, b = 9, c = 9, d = 9;
  EXPECT_EQ(ini.GetIntList4("CLIP", a, b, c, d), 0);
  EXPECT_EQ((std::vector<uint32_t>{a, b, c, d}), (std::vector<uint32_t>{1, 0, 1, 0}));
  // Each value is cut to one byte: -1 becomes 255, and 300 - 256 gives 44.
  EXPECT_EQ(ini.GetIntList4("Dienstmerkmal", a, b, c, d), 0);
  EXPECT_EQ((std::vector<uint32_t>{a, b, c, d}), (std::vector<uint32_t>{255, 44, 2, 3}));
  // The 2 and 3 expected below are left over from the Dienstmerkmal call.
  EXPECT_EQ(ini.GetIntList4("short", a, b, c, d), 0);  // empty values skipped, the rest kept
  EXPECT_EQ((std::vector<uint32_t>{a, b, c, d}), (std::vector<uint32_t>{5, 6, 2, 3}));
  EXPECT_EQ(ini.GetIntList4("none", a, b, c, d), -1);
  uint8_t bytes[4] = {9, 9, 9, 9};
  // Two hex digits make one byte, so "0102" gives 1 and 2; the rest of the buffer is zeroed.
  EXPECT_EQ(ini.GetHexBytes("Anklopfton", bytes, 4), 0);
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)), (std::vector<uint8_t>{1, 2, 0, 0}));
  EXPECT_EQ(ini.GetHexBytes("none", bytes, 4), -1);
}

TEST_F(CIniFileTest, EmergencyCallFallsBackOnlyWhileTheOwnSectionGaveNothing) {
  const std::string path = Write(
      "[DEU]\nEmergency Call 1=Polizei,110\n[Default]\nEmergency Call 2=Feuerwehr,112\n"
      "Emergency Call 3=NoComma\n[XYZ]\n");
  // An empty section name selects the first section of the file.
  CIniFile ini(path, "");
  EXPECT_EQ(ini.GetSection(), "DEU");
  std::string label, number;
  EXPECT_TRUE(ini.GetEmergencyCall(1, label, number));
  EXPECT_EQ(label, "Polizei");
  EXPECT_EQ(number, "110");
  // DEU has already supplied entry 1, so entry 2 is not taken from Default, and the old number is
  // cleared. XYZ has no entries and does fall back.
  EXPECT_FALSE(ini.GetEmergencyCall(2, label, number));
  EXPECT_EQ(number, "");
  CIniFile other(path, "XYZ");
  EXPECT_TRUE(other.GetEmergencyCall(2, label, number));
  EXPECT_EQ(number, "112");
  // An entry without a comma counts as found, yet label and number both come back empty.
  EXPECT_TRUE(other.GetEmergencyCall(3, label, number));
  EXPECT_EQ(label, "");
  EXPECT_EQ(number, "");
}

TEST_F(CIniFileTest, MissingFileReadsAsEmpty) {
  CIniFile ini((home_.root() / "none.ini").string(), "S");
  std::string v = "x";
  EXPECT_TRUE(ini.GetString("k", v));
  EXPECT_EQ(v, "x");
  EXPECT_EQ(ini.GetInt("k", 3), 3);
}

}  // namespace
