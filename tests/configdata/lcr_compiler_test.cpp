/*
 * Runs input text through the LCR compiler and checks the table bytes, the messages and the Intel
 * HEX update files that come out. Most tests go through Compile, which stores the text under HOME,
 * runs LcrCompile and bundles return code, messages and output. Successful runs are checked by
 * single bytes at known offsets or by comparing whole tables made from differently written input.
 * Failing runs are checked by return code and by the start of the message, including the counted
 * input line.
 */
#include "configdata/lcr_compiler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "configdata/lcr_dat_writer.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Builds one [Time] statement: the area, then 48 cells with a tab before each. Cells with an even
// index take value_a, the odd ones value_b, so Row(1, 0, 2) starts 1, 0, 2, 0, 2 and a shift by
// one hour shows as a wrong byte.
std::string Row(int area, int value_a, int value_b) {
  std::string row = std::to_string(area);
  for (int i = 0; i < 48; ++i) row += "\t" + std::to_string(i % 2 ? value_b : value_a);
  return row + ";\r\n";
}

struct Compiled {
  int rc;
  std::string messages;
  LcrCompileOutput out;
};

// Overwrites path with text, then compiles it. The return code is kept and not asserted, so error
// tests can use this too; a test that goes on to index the table or the file list has to check rc
// first.
Compiled Compile(const fs::path& path, const std::string& text) {
  WriteFileBytes(path, text);
  Compiled c;
  std::ostringstream messages;
  c.rc = LcrCompile(path.string(), messages, &c.out);
  c.messages = messages.str();
  return c;
}

// Splits at CRLF and drops the line ends. A closing CRLF adds no empty entry, which the line
// counts below rely on. Text after the last CRLF is still returned, since end becomes the text
// size and pos then steps past it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Number 030 needs four tree nodes, the root and one for each digit. At 21 bytes a node, the table
// size of 5976 puts the tree at 5976 - 84 = 5892. Tests that edit a copy search for the literal
// name, so changing it here means changing it there.
const std::string kWorkedExample =
    "[Version]\r\n999999;\r\n[Name]\r\nVrenn!Y-V;\r\n[Area]\r\n030\t1\tBerlin;\r\n"
    "[Provider]\r\n0\t\tStandard;\r\n2\t01013\tSpar;\r\n[Time]\r\n###  Tag\r\n" +
    Row(1, 0, 2) + "[End]\r\n";

fs::path Dir() {
  return fs::path(getenv("HOME"));
}

TEST(LcrCompilerTest, WorkedExample) {
  const auto c = Compile(Dir() / "Quarn.lcr", kWorkedExample);
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  EXPECT_EQ(c.out.node_count, 4u);
  ASSERT_EQ(c.out.table.size(), 5976u);
  ASSERT_EQ(c.out.files.size(), 1u);
  EXPECT_EQ(c.out.files[0], (Dir() / "Quarn.dat").string());
  EXPECT_EQ(c.messages, "5976 Bytes LCR Table for 'Vrenn!Y-V' written (4 tree entries used)\n");

  const auto& t = c.out.table;
  EXPECT_EQ(t[0], 2);
  // Provider slots start at byte 4 and are 11 bytes wide, ten digits and a terminating zero, so
  // slot 2 begins at byte 26.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[4 + 2 * 11])), "01013");
  EXPECT_EQ(t[4], 0);                                // slot 0: empty predial
  EXPECT_EQ(t[lcr_table::kTimeOffset + 48 + 1], 2);  // area 1, second hour
  EXPECT_EQ(t[lcr_table::kTimeOffset + 0], 0);       // area 0 has no row
  // Root -> '0' -> '3' -> '0' (area 1).
  EXPECT_EQ(t[lcr_table::kTreeOffset], 255);
  // A node is one area byte, 255 where no number ends, followed by ten two-byte links, low byte
  // first. The link for digit 0 therefore sits at offset 1 and the one for digit 9 at offset 19.
  EXPECT_EQ(t[lcr_table::kTreeOffset + 1], 1);       // child for digit 0 is node 1
  EXPECT_EQ(t[lcr_table::kTreeOffset + 3 * 21], 1);  // node 3 ends "030" in area 1

  const auto lines = Lines(ReadFileBytes(c.out.files[0]));
  // Two heading lines, the address record, 24 data records, the end record and the block2 line. At
  // 255 bytes a record, 5976 bytes fill 23 records and leave 111 for the last.
  ASSERT_EQ(lines.size(), 2u + 1 + 24 + 2);
  EXPECT_EQ(lines[0], " ;Vrenn!Y-V");
  EXPECT_EQ(lines[1], " ;999999");
  // A type 02 record sets segment 0x9000, which is address 0x90000. The checksum brings the byte
  // sum to zero modulo 256: in hex, 02 + 02 + 90 is 94, and 94 + 6C is 100.
  EXPECT_EQ(lines[2], ":0200000290006C");
  for (int i = 0; i < 23; ++i) EXPECT_EQ(lines[3 + i].substr(0, 3), ":FF") << i;
  EXPECT_EQ(lines[26].substr(0, 9), ":6F16E900");  // 111 bytes at 0x16E9 (23 * 255)
  EXPECT_EQ(lines[27], ":00000001FF");
  EXPECT_EQ(lines[28], ";block2");
}

TEST(LcrCompilerTest, UpdateFileReadsBackWithSrecord) {
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) GTEST_SKIP() << "srecord missing";
  std::string text = kWorkedExample;
  text.replace(text.find("Vrenn!Y-V;"), 10, "ZEVRIN4;");
  const auto c = Compile(Dir() / "z.lcr", text);
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  ASSERT_EQ(Lines(ReadFileBytes(c.out.files[0]))[2], ":02000002F0000C");
  // The data sits at 0xF0000 for this device. Without the negative offset the binary would start
  // with that many filler bytes and could not equal the table.
  const fs::path bin = Dir() / "z.bin";
  const std::string cmd = "srec_cat '" + c.out.files[0] + "' -intel -offset -0xF0000 -o '" + bin.string() +
                          "' -binary 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string back = ReadFileBytes(bin);
  EXPECT_EQ(back, std::string(c.out.table.begin(), c.out.table.end()));
}

// With no [Name] section the compiler writes for ten devices and puts each name between the
// input's base name and .dat, as in allZEVRIN1.dat. A single named device gets plain Quarn.dat, as
// above.
TEST(LcrCompilerTest, WithoutNameWritesTenFiles) {
  std::string text = kWorkedExample;
  text.erase(text.find("[Name]"), std::string("[Name]\r\nVrenn!Y-V;\r\n").size());
  const auto c = Compile(Dir() / "all.lcr", text);
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  ASSERT_EQ(c.out.files.size(), 10u);
  const char* names[] = {"Vrenn!Y-V", "V!Y-V2",       "V!Y-USB",   "ZEVRIN1", "ZEVRIN3",
                         "V!Y-V3",    "ZEVRIN-BT_AP", "V!Y-BT_AP", "ZEVRIN4", "V!Y_LINUX"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(c.out.files[i], (Dir() / (std::string("all") + names[i] + ".dat")).string());
    const auto lines = Lines(ReadFileBytes(c.out.files[i]));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[2], i == 0 ? ":0200000290006C" : ":02000002F0000C") << names[i];
  }
}

// The message must contain an @: the loop replaces the first one with the input path, and replace
// throws if the search finds nothing.
struct ErrorCase {
  const char* name;
  std::string text;
  int rc;
  std::string message;  // expected start of the messages, after the file name is substituted
};

TEST(LcrCompilerTest, ErrorsAndWarnings) {
  const std::string head = "[Version]\r\n999999;\r\n[Name]\r\nZEVRIN4;\r\n";
  const std::string prov = "[Provider]\r\n0\t\tStd;\r\n";
  // Two provider cases reach the same conflict from both sides: 15 digits in slot 10 spill into
  // 11, so a later line for 11 finds it used; with 11 taken first, 12 digits in slot 10 find no
  // room. In the missing provider case, tree point 3 is the last node of 030 and Time 1 the
  // zero-based cell holding 17.
  const ErrorCase cases[] = {
      {"duplicate different area", head + "[Area]\r\n0301\t1;\r\n030\t2;\r\n0301\t3;\r\n", kLcrDuplicate,
       "ERROR @,8: duplikate Entry for number (0301) with different Areas\n"},
      {"duplicate same area", head + "[Area]\r\n030\t2;\r\n030\t2;\r\n", kLcrDuplicate,
       "ERROR @,7: duplikate Entry for number (030)\n"},
      {"area above 64", head + "[Area]\r\n030\t65;\r\n", kLcrSyntax,
       "ERROR @,6: [Area] Area value=65 illegal\n"},
      {"long number", head + "[Area]\r\n012345678901234567890\t1;\r\n", kLcrSyntax,
       "ERROR @,6: [Area] number(012345678901234567890) len(21) > 20\n"},
      {"two statements", head + "[Area]\r\n030\t1; 040\t2;\r\n", kLcrSyntax,
       "ERROR @,6: line illegal (more then one ';' or char's after ';' on previous line)\n"},
      {"chars at begin", head + "[Area]\r\nx030\t1;\r\n", kLcrSyntax,
       "ERROR @,6: line illegal (chars at begin)\n"},
      {"no semicolon", head + "[Area]\r\n" + std::string(600, '1') + "\r\n", kLcrSyntax,
       "ERROR @,6: line illegal (to long or no ';')\n"},
      {"provider twice", head + prov + "10\t012345678901234\tLong;\r\n11\t0190\tX;\r\n", kLcrSyntax,
       "ERROR @,8: [Provider] Number=11 used twice\n"},
      {"provider next not free", head + prov + "11\t0190\tX;\r\n10\t012345678901\tLong;\r\n", kLcrSyntax,
       "ERROR @,8: [Provider: 10] predial length =12 illegal (Provider 11 not free)\n"},
      {"predial too long", head + prov + "10\t0123456789012345678901\tLong;\r\n", kLcrSyntax,
       "ERROR @,7: [Provider: 10] predial length =22 illegal\n"},
      {"provider illegal", head + prov + "250\t01\tX;\r\n", kLcrSyntax,
       "ERROR @,7: [Provider] Number=250 illegal\n"},
      {"time area", head + "[Time]\r\n64\t0;\r\n", kLcrSyntax, "ERROR @,6: [Time] Area value=64 illegal\n"},
      {"time twice", head + "[Time]\r\n3\t0;\r\n3\t0;\r\n", kLcrSyntax,
       "ERROR @,7: [Time] Area value=3 used twice\n"},
      {"time value", head + "[Time]\r\n3\t0 0 250;\r\n", kLcrSyntax,
       "ERROR @,6: [Time] Provider value=250 illegal (position 2)\n"},
      {"restriction port", head + "[Restriction]\r\n9 1;\r\n", kLcrSyntax,
       "ERROR @,6: [Restriction] Port=9 illegal\n"},
      {"restriction area", head + "[Restriction]\r\n2 64 65;\r\n", kLcrSyntax,
       "ERROR @,6: [Restriction] Port=2 Area=65 illegal\n"},
      {"flags timer area", head + "[FlagsTimer]\r\n64\t1;\r\n", kLcrSyntax,
       "ERROR @,6: [TimerFlags] Area=64 illegal\n"},
      {"missing provider", head + prov + "[Area]\r\n030\t1;\r\n[Time]\r\n1\t0 17;\r\n", kLcrInconsistent,
       "ERROR @: Provider value 17 does not exist\n(Tree point 3, Area value 1, Time 1)\n"},
      {"warning only", head + prov + "245\t01\tX;\r\n", kLcrOk,
       "WARNING @,7: [Provider] Number=245 ignored\n"},
      {"bad version goes on", "[Version]\r\n12345;\r\n[Name]\r\nZEVRIN4;\r\n", kLcrOk,
       "ERROR @,2: [Verison] Version length=5 illegal (should be 6)\n"},
      {"device name with a slash", "[Name]\r\n../evil;\r\n", kLcrNoOutput,
       "ERROR @: No or wrong outputfile(s)!\n"},
      {"empty name list", "[Name]\r\n", kLcrNoOutput, "ERROR @: No or wrong outputfile(s)!\n"},
  };
  for (const auto& ec : cases) {
    const fs::path path = Dir() / "case.lcr";
    // Cases ending in kLcrOk leave a case.dat behind, which would spoil the check after a later
    // error case.
    fs::remove(Dir() / "case.dat");
    const auto c = Compile(path, ec.text);
    EXPECT_EQ(c.rc, ec.rc) << ec.name << "\n" << c.messages;
    std::string expected = ec.message;
    expected.replace(expected.find('@'), 1, path.string());
    EXPECT_EQ(c.messages.substr(0, expected.size()), expected) << ec.name;
    if (ec.rc != kLcrOk) {
      EXPECT_FALSE(fs::exists(Dir() / "case.dat")) << ec.name;
    }
  }
}

TEST(LcrCompilerTest, TreeAndProviderEdges) {
  // 0301 and 030 share a path: root, 0, 3, 0, 1.
  auto c = Compile(Dir() / "t.lcr", "[Name]\r\nZEVRIN4;\r\n[Area]\r\n0301\t1;\r\n030\t2;\r\n");
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  EXPECT_EQ(c.out.node_count, 5u);

  // A 10-digit predial fits one slot; 11 digits take the next one too.
  c = Compile(Dir() / "p.lcr",
              "[Name]\r\nZEVRIN4;\r\n[Provider]\r\n4\t0123456789\tA;\r\n5\t01\tB;\r\n6\t01234567890\tC;\r\n");
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  const auto& t = c.out.table;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[4 + 4 * 11])), "0123456789");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[4 + 5 * 11])), "01");
  // Eleven digits and the terminating zero take 12 bytes, so the zero lands in the first byte of
  // slot 7 and the string reads on across the slot border.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[4 + 6 * 11])), "01234567890");

  // A value 240-249 needs no provider line; 64 in [Restriction] is ignored.
  c = Compile(Dir() / "v.lcr",
              "[Name]\r\nZEVRIN4;\r\n[Provider]\r\n0\t\tStd;\r\n[Area]\r\n030\t1;\r\n[Time]\r\n1\t245;\r\n["
              "Restriction]\r\n3 1 64;\r\n"
              "[FlagsTimer]\r\n10\t3;\r\n");
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  EXPECT_EQ(c.out.table[lcr_table::kTimeOffset + 48], 245);
  EXPECT_EQ(c.out.table[lcr_table::kRestrictionOffset + 1], 1 << 2);
  EXPECT_EQ(c.out.table[lcr_table::kFlagsTimerOffset + 10], 3);
}

TEST(LcrCompilerTest, LinesAreReadInPiecesOf511Characters) {
  // 511 characters before the LF: the LF is a piece (and a line) of its own.
  const std::string line = "030" + std::string(504, ' ') + "\t1;\r";
  ASSERT_EQ(line.size(), 511u);
  const auto c = Compile(Dir() / "l.lcr", "[Name]\r\nZEVRIN4;\r\n[Area]\r\n" + line + "\nx;\r\n");
  EXPECT_EQ(c.rc, kLcrSyntax);
  EXPECT_EQ(c.messages, "ERROR " + (Dir() / "l.lcr").string() + ",6: line illegal (chars at begin)\n");
}

TEST(LcrCompilerTest, TreeFull) {
  std::string text = "[Name]\r\nZEVRIN4;\r\n[Area]\r\n";
  // Each 20-digit number below adds up to 20 new nodes.
  for (int i = 0; i < 30; ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%02d%018d", i, 0);
    text += std::string(number) + "\t1;\r\n";
  }
  const auto c = Compile(Dir() / "full.lcr", text);
  EXPECT_EQ(c.rc, kLcrTreeFull);
  EXPECT_NE(c.messages.find("Telefon locate tree too large"), std::string::npos);
}

TEST(LcrCompilerTest, MissingInput) {
  std::ostringstream messages;
  const std::string path = (Dir() / "none").string();
  EXPECT_EQ(LcrCompile(path, messages, nullptr), kLcrNoInput);
  EXPECT_EQ(messages.str(), "ERROR " + path + ": does not exist!\n");
  // ".lcr" is tried as well.
  WriteFileBytes(Dir() / "none.lcr", "[Name]\r\nZEVRIN4;\r\n");
  EXPECT_EQ(LcrCompile(path, messages, nullptr), kLcrOk);
  EXPECT_TRUE(fs::exists(Dir() / "none.dat"));
}

// The area statement has its semicolon but no CRLF and is dropped without an error. With no area
// left the tree has no node, not even a root.
TEST(LcrCompilerTest, LastLineWithoutLineEndIsNotUsed) {
  const auto c = Compile(Dir() / "e.lcr", "[Name]\r\nZEVRIN4;\r\n[Area]\r\n030\t1;");
  ASSERT_EQ(c.rc, kLcrOk) << c.messages;
  EXPECT_EQ(c.out.node_count, 0u);
}

// Statements on one line are parsed where they lie, statements spread over
// lines through the joining buffer: both give the same table, and compiling
// without writing gives it too, with no update file.
TEST(LcrCompilerTest, OneLineAndSpreadStatementsGiveTheSameTable) {
  std::string one = "[Version]\r\n123456;\r\n[Name]\r\nZEVRIN4;\r\n[Provider]\r\n";
  // Fills slots 0 to 237 in steps of 3, with six-digit predials that fit one slot. The time cells
  // below are (row + v) % 80 * 3, which yields just these slots, so no cell names a missing
  // provider.
  for (int slot = 0; slot < 240; slot += 3)
    one += std::to_string(slot) + "\t0" + std::to_string(10000 + slot * 37) + "\tP " + std::to_string(slot) +
           ";\r\n";
  one += "[Area]\r\n";
  for (int a = 0; a < 120; ++a)
    one += "0" + std::to_string(300 + a * 7) + "\t" + std::to_string(a % 60) + "\tArea;\r\n";
  one += "[Time]\r\n";
  for (int row = 0; row < 60; ++row) {
    one += std::to_string(row);
    for (int v = 0; v < 48; ++v) one += (v % 5 == 0 ? " \t" : "\t") + std::to_string((row + v) % 80 * 3);
    one += ";\r\n";
  }
  one += "[Restriction]\r\n3\t1 2 64 7;\r\n[FlagsTimer]\r\n5\t4000000000;\r\n[End]\r\n";
  // The same statements with every tab turned into a line end.
  std::string spread;
  for (char c : one) spread += c == '\t' ? std::string("\r\n") : std::string(1, c);

  const auto a = Compile(Dir() / "one.lcr", one);
  const auto b = Compile(Dir() / "spread.lcr", spread);
  ASSERT_EQ(a.rc, kLcrOk) << a.messages;
  ASSERT_EQ(b.rc, kLcrOk) << b.messages;
  EXPECT_EQ(a.out.table, b.out.table);
  EXPECT_EQ(a.out.node_count, b.out.node_count);
  EXPECT_EQ(a.out.table[lcr_table::kFlagsTimerOffset + 5], 0x00);  // 4000000000 & 0xFF
  EXPECT_EQ(a.out.table[lcr_table::kTimeOffset + 48 * 7 + 2], (7 + 2) % 80 * 3);

  // Compile has already written one.dat; it has to go before the last check can show that
  // LcrCompileTable writes none.
  fs::remove(Dir() / "one.dat");
  std::ostringstream messages;
  LcrCompileOutput only;
  ASSERT_EQ(LcrCompileTable((Dir() / "one.lcr").string(), messages, &only), kLcrOk);
  EXPECT_EQ(only.table, a.out.table);
  EXPECT_EQ(only.version, "123456");
  EXPECT_TRUE(only.files.empty());
  EXPECT_EQ(messages.str(), "");
  EXPECT_FALSE(fs::exists(Dir() / "one.dat"));
}

// The input is read whole whatever its kind and size: from a pipe, which
// cannot tell where it ends, and from files around the room the first read
// has and far beyond it, with the statements at their very end.
TEST(LcrCompilerTest, TheWholeInputIsRead) {
  const std::string body =
      "[Name]\r\nZEVRIN4;\r\n[Provider]\r\n0\t01;\r\n[Area]\r\n030\t0;\r\n[Time]\r\n0\t0;\r\n[End]\r\n";
  const auto compile_table = [](const std::string& path, LcrCompileOutput& out) {
    std::ostringstream messages;
    const int rc = LcrCompileTable(path, messages, &out);
    EXPECT_EQ(messages.str(), "");
    return rc;
  };
  LcrCompileOutput plain;
  WriteFileBytes(Dir() / "plain.lcr", body);
  ASSERT_EQ(compile_table((Dir() / "plain.lcr").string(), plain), kLcrOk);
  ASSERT_EQ(plain.node_count, 4u);

  for (size_t size : {65343, 65344, 65345, 65536, 200000}) {
    std::string text;
    while (text.size() + body.size() < size) {
      // A comment line needs at least 3 characters, the # and CRLF. Taking 80 only when 83 or more
      // are left keeps room for one more line. With 81 left, an 80-character line would leave 1
      // and left - 3 would wrap around, so that line becomes 81 long.
      const size_t left = size - body.size() - text.size();  // a comment line of 80 or what is left
      text += "#" + std::string(left >= 83 ? 77 : left - 3, 'c') + "\r\n";
    }
    text += body;
    ASSERT_EQ(text.size(), size);
    WriteFileBytes(Dir() / "big.lcr", text);
    LcrCompileOutput out;
    ASSERT_EQ(compile_table((Dir() / "big.lcr").string(), out), kLcrOk) << size;
    EXPECT_EQ(out.table, plain.table) << size;
  }

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The body is small enough for the pipe to hold, so the write does not wait for a reader. The
  // write end is closed before compiling because the end of input is reported only once no writer
  // is left, and this process is the writer.
  ASSERT_EQ(::write(fds[1], body.data(), body.size()), static_cast<ssize_t>(body.size()));
  ::close(fds[1]);
  LcrCompileOutput piped;
  EXPECT_EQ(compile_table("/dev/fd/" + std::to_string(fds[0]), piped), kLcrOk);
  ::close(fds[0]);
  EXPECT_EQ(piped.table, plain.table);
}

}  // namespace
