// The compiler against the plain line parser it replaced: for generated,
// spread, damaged and mutated inputs both must give the same result code, the
// same messages and the same table, byte for byte; the compiler's 64-byte
// paths and its portable ones alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "configdata/lcr_compiler.h"
#include "configdata/lcr_compiler_testing.h"
#include "testsupport/lcr_compiler_reference.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

using lcr_reference::CompileResult;
using lcr_reference::RunCompile;

::testing::AssertionResult SameAs(const CompileResult& now, const CompileResult& ref, const std::string& text,
                                  const char* path) {
  const char* what = lcr_reference::FirstDifference(now, ref);
  if (!what) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " differs on the " << path << " path for input (" << text.size() << " bytes):\n"
         << text.substr(0, 2000) << "\nnow: rc " << now.rc << " " << now.messages << "\nref: rc " << ref.rc
         << " " << ref.messages;
}

// Compiles `text` with the compiler, on both its paths, and with the line
// parser, and reports the first difference.
::testing::AssertionResult SameResult(const std::string& text) {
  const fs::path path = fs::path(getenv("HOME")) / "diff.lcr";
  testsupport::WriteFileBytes(path, text);
  const CompileResult ref = RunCompile(lcr_reference::ReferenceLcrCompileTable, path.string());
  const bool wide = LcrCompilerSetWide(false);
  const CompileResult portable = RunCompile(LcrCompileTable, path.string());
  LcrCompilerSetWide(wide);
  if (auto same = SameAs(portable, ref, text, "portable"); !same) return same;
  return SameAs(RunCompile(LcrCompileTable, path.string()), ref, text, wide ? "64-byte" : "portable");
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
  }

  std::string Blank() {
    static const std::vector<std::string> kBlanks = {"\t", "\t", "\t", " ", "  ", "\t ", " \t\t", ""};
    return Chance(85) ? "\t" : Pick(kBlanks);
  }
  std::string LineEnd() {
    static const std::vector<std::string> kEnds = {"\r\n", "\n", " \r\n", "\t\n", "\r\r\n", " \t \r\n"};
    return Chance(80) ? "\r\n" : Pick(kEnds);
  }
  // A decimal number, now and then with leading zeros or out of range.
  std::string Number(int lo, int hi) {
    std::string n = std::to_string(Int(lo, hi));
    if (Chance(3)) n = std::string(static_cast<size_t>(Int(1, 9)), '0') + n;
    if (Chance(1)) n = std::to_string(Int(hi + 1, hi + 1000));
    if (Chance(1)) n = "4294967296123";
    return n;
  }
  std::string Digits(int lo, int hi) {
    std::string s;
    const int n = Int(lo, hi);
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Int(0, 9));
    return s;
  }

  // One statement of a section, without its line end; sometimes spread over
  // two or three lines.
  std::string Statement(const std::string& section) {
    std::string s;
    if (Chance(5)) s += Blank();
    if (section == "[Provider]") {
      s += Number(0, Chance(95) ? 239 : 260) + Blank() + Digits(0, Chance(90) ? 10 : 24) + Blank() +
           "Provider " + std::to_string(Int(0, 999));
    } else if (section == "[Area]") {
      s += Digits(1, Chance(95) ? 5 : 23) + Blank() + Number(0, Chance(95) ? 63 : 70) + Blank() + "Area " +
           std::to_string(Int(0, 999));
    } else if (section == "[Time]") {
      s += Number(0, Chance(95) ? 63 : 70);
      const int values = Chance(85) ? 48 : Int(0, 60);
      for (int i = 0; i < values; ++i) s += Blank() + Number(0, Chance(98) ? 239 : 260);
      if (Chance(5)) s += Blank() + "x" + Blank() + "7";
    } else if (section == "[Restriction]") {
      s += Number(0, 9);
      const int areas = Int(0, 70);
      for (int i = 0; i < areas; ++i) s += Blank() + Number(0, 66);
    } else if (section == "[FlagsTimer]") {
      s += Number(0, 66);
      if (Chance(90)) s += Blank() + Number(0, 4000);
    } else if (section == "[Name]") {
      static const std::vector<std::string> kNames = {"ZEVRIN4", "V!Y-V2", "Vrenn!Y-V", "a/b", "x..y", ""};
      s += Pick(kNames);
      if (Chance(5)) s += std::string(static_cast<size_t>(Int(30, 50)), 'N');
    } else {
      s += Chance(90) ? Digits(6, 6) : Digits(0, 12);
    }
    if (Chance(3)) s += ";" + Blank() + "tail";
    s += Chance(97) ? ";" : "";
    if (Chance(6)) {  // spread over lines at a blank
      for (size_t at = s.find('\t', 1); at != std::string::npos; at = s.find('\t', at + 1)) {
        if (Chance(40)) {
          s.insert(at, LineEnd());
          break;
        }
      }
    }
    return s;
  }

  std::string File() {
    static const std::vector<std::string> kSections = {"[Provider]",   "[Area]", "[Time]",    "[Restriction]",
                                                       "[FlagsTimer]", "[Name]", "[Version]", "[Other]"};
    std::string t;
    if (Chance(50)) t += "[Version]" + LineEnd() + Digits(6, 6) + ";" + LineEnd();
    const int sections = Int(0, 9);
    for (int k = 0; k < sections; ++k) {
      const std::string& section = Pick(kSections);
      t += section + (Chance(10) ? " x" : "") + LineEnd();
      const int statements = section == "[Time]" ? Int(0, 20) : Int(0, 60);
      for (int i = 0; i < statements; ++i) {
        if (Chance(4)) t += "# note" + LineEnd();
        if (Chance(3)) t += "###  Tag" + LineEnd();
        if (Chance(2)) t += LineEnd();
        t += Statement(section) + LineEnd();
      }
    }
    if (Chance(70)) t += "[End]" + LineEnd();
    if (Chance(20)) t += "1\t2;" + LineEnd();
    if (Chance(10)) t += "5\t1\tno line end;";
    return t;
  }

  // Small edits with the characters the scanners care about.
  std::string Mutate(std::string t) {
    static const std::string kChars = "0123456789 \t\r\n;#[]x";
    const int edits = Int(1, 8);
    for (int e = 0; e < edits && !t.empty(); ++e) {
      const size_t at = static_cast<size_t>(Int(0, static_cast<int>(t.size()) - 1));
      const char c = kChars[static_cast<size_t>(Int(0, static_cast<int>(kChars.size()) - 1))];
      switch (Int(0, 4)) {
        case 0:
          t[at] = c;
          break;
        case 1:
          t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        case 2:
          t.erase(at, 1);
          break;
        case 3:
          t.insert(at, std::string(static_cast<size_t>(Int(1, 600)), Chance(50) ? '7' : ' '));
          break;
        default:
          t.resize(at);
          break;
      }
    }
    return t;
  }

 private:
  std::mt19937 rng_;
};

TEST(LcrCompilerDiffTest, GeneratedFilesMatchTheLineParser) {
  Generator gen(20261219);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(SameResult(gen.File())) << "case " << i;
  }
}

TEST(LcrCompilerDiffTest, MutatedFilesMatchTheLineParser) {
  Generator gen(7);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(SameResult(gen.Mutate(gen.File()))) << "case " << i;
  }
}

// Lines and rows at the limits that the fast paths test: the 511-character
// pieces, the 512-character statement buffer, 48 values, three-digit values at
// the range's edge, four digits, the file's first and last bytes.
TEST(LcrCompilerDiffTest, EdgeInputsMatchTheLineParser) {
  auto row = [](const std::string& area, const std::string& sep, const std::string& value, int count) {
    std::string r = area;
    for (int i = 0; i < count; ++i) r += sep + value;
    return r;
  };
  std::vector<std::string> cases = {
      "",
      "\n",
      ";",
      "[Time]\n",
      "[Time]\n1;",
      "[Time]\n1;\n",
      "[Time]\r\n" + row("5", "\t", "249", 48) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "250", 48) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "249", 47) + "\t250;\r\n",
      "[Time]\r\n" + row("5", "\t", "249", 48) + "\t250;\r\n",
      "[Time]\r\n" + row("5", "\t", "0249", 48) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "00000000000000000007", 20) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "199", 49) + "x;\r\n",
      "[Time]\r\n" + row("5", " \t ", "7", 60) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "1", 30) + "x" + row("", "\t", "300", 10) + ";\r\n",
      "[Time]\r\n" + row("5", "", "", 0) + "\t\t;\r\n",
      "[Time]\r\n" + row("64", "\t", "1", 48) + ";\r\n",
      "[Time]\r\n" + row("7", "\t", "12", 48) + ";;\r\n",
      "[Time]\r\n" + row("7", "\t", "12", 48) + "; x\r\n",
      "[Time]\r\n" + row("7", "\t", "12", 24) + "\r\n" + row("", "\t", "13", 24) + ";\r\n",
      // A value the scalar loop must take in the second or third block,
      // after values of the blocks before it.
      "[Time]\r\n" + row("5", "\t", "12", 30) + "\t0012" + row("", "\t", "7", 17) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "123", 40) + "\t1234" + row("", "\t", "8", 7) + ";\r\n",
      "[Time]\r\n" + row("5", "\t", "123", 40) + "\t7\t251;\r\n" + row("6", "\t", "1", 48) + ";\r\n",
      "[Provider]\r\n0\t" + std::string(10, '1') + "\tA;\r\n1\tB;\r\n",
      "[Provider]\r\n0\t" + std::string(11, '1') + "\tA;\r\n1\tB;\r\n",
      "[Provider]\r\n0\t" + std::string(21, '2') + "\tA;\r\n",
      "[Provider]\r\n0\t" + std::string(22, '2') + "\tA;\r\n",
      "[Provider]\r\n239\t" + std::string(11, '2') + "\tA;\r\n",
      "[Provider]\r\n245\t1\tA;\r\n250\t1\tA;\r\n",
      "[Area]\r\n" + std::string(20, '3') + "\t1;\r\n" + std::string(21, '3') + "\t1;\r\n",
      "[Area]\r\n030\t1;\r\n030\t1;\r\n",
      "[Area]\r\n030\t1;\r\n030\t2;\r\n",
      "[Area]\r\n030\t65;\r\n",
      "[Area]\r\n030\t64;\r\n[Time]\r\n64\t1;\r\n",
      "[Area]\r\n030\t1\tx;\r\n[Time]\r\n1\t17;\r\n",
      "[Area]\r\n030\t1\tx;\r\n[Time]\r\n1\t245;\r\n",
      "[Restriction]\r\n3\t1\t64\t65;\r\n",
      "[Restriction]\r\n9\t1;\r\n",
      "[FlagsTimer]\r\n3\t300;\r\n63;\r\n64\t1;\r\n",
      "[Name]\r\nA;\r\nB;\r\nC;\r\nD;\r\nE;\r\nF;\r\nG;\r\nH;\r\nI;\r\nJ;\r\nK;\r\n",
      "[Version]\r\n12345;\r\n",
      "[Version]\r\n" + std::string(15, '9') + ";\r\n",
  };
  // A statement line of about 511 characters with its line end; the faulty
  // line after it shows in its message where the pieces were cut.
  for (int length : {509, 510, 511, 512, 513}) {
    const std::string line = "030\t1\t" + std::string(static_cast<size_t>(length - 7), 'n') + ";";
    for (const char* end : {"\n", "\r\n", " \n"}) {
      cases.push_back("[Area]\r\n" + line + end + "031\t1;\nx;\n");
      cases.push_back("[Area]\r\n" + line + end);
    }
  }
  // Statement buffers growing towards 512 characters.
  for (int parts : {9, 10, 11, 12}) {
    std::string spread = "[Time]\r\n1";
    for (int i = 0; i < parts; ++i) spread += row("", "\t", "100", 12) + "\r\n";
    cases.push_back(spread + ";\r\n");
  }
  // Headers cut short, run on, in other case or unknown, each before a
  // statement that would be taken in its section.
  for (const char* header : {"[", "[A", "[Are]", "[Area", "[Areas]", "[area]", "[AREA]", "[Ende]", "[En]",
                             "[Providers]", "[Time ]", "[Restriction", "[FlagsTimer]x", "[Q]", "[]"}) {
    cases.push_back(std::string("[Name]\r\nX;\r\n") + header + "\r\n030\t1;\r\n1\t2;\r\n");
  }
  // Time values at the edges of the four 64-slot tables that the provider
  // check looks them up in, with the slot there given or missing.
  for (int value : {0, 63, 64, 127, 128, 191, 192, 238, 239, 240, 249}) {
    for (bool given : {true, false}) {
      std::string t = "[Provider]\r\n" + std::to_string(given ? value : (value + 1) % 240) + "\t01;\r\n";
      t += "[Area]\r\n030\t1;\r\n[Time]\r\n1" + row("", "\t", std::to_string(value), 48) + ";\r\n";
      cases.push_back(t);
    }
  }
  for (const std::string& text : cases) EXPECT_TRUE(SameResult(text));
  // Every cut of a small valid file.
  const std::string small =
      "[Provider]\r\n0\t01013\tA;\r\n[Area]\r\n030\t0\tB;\r\n[Time]\r\n0\t0\t0\t0;\r\n[End]\r\n";
  for (size_t cut = 0; cut <= small.size(); ++cut) EXPECT_TRUE(SameResult(small.substr(0, cut)));
}

// The compiler judges lines from class words of 56 bytes or more and 64-byte
// blocks: lines around that length at every offset of a block; [Area]
// numbers around the eight digits taken at once, alone and mixed with longer
// ones; a tree that fills up number by number; bytes above 0x7F; files that
// end at a block's edge.
TEST(LcrCompilerDiffTest, LinesAroundTheClassWordsMatchTheLineParser) {
  std::vector<std::string> cases;
  const auto fill = [](const std::string& head, size_t length, const std::string& end) {
    return head + std::string(length > head.size() + 1 ? length - head.size() - 1 : 0, 'n') + ";" + end;
  };
  for (size_t shift = 0; shift < 64; shift += 5) {
    const std::string pad = "#" + std::string(shift, 'p') + "\r\n";
    for (size_t length : {53, 54, 55, 56, 57, 58, 62, 63, 64, 65}) {
      for (const char* end : {"\r\n", "\n", "; \n"}) {
        cases.push_back("[Area]\r\n" + pad + fill("030\t1\t", length, end) + fill("0301\t2 ", length, end) +
                        fill("030\t3", length, end));
        cases.push_back("[Provider]\r\n" + pad + fill("7\t0123\t", length, end) + fill("8 ", length, end) +
                        fill("7\t1", length, end));
        std::string time = "3";
        while (time.size() + 3 < length) time += "\t9";
        cases.push_back("[Time]\r\n" + pad + time + ";" + end + "4\t1" + end + time + ";" + end);
      }
    }
  }
  for (const char* numbers :
       {"12345678\t1;\r\n123456789\t2;\r\n1234567\t3;\r\n12345678\t4;\r\n",
        "123456789\t1;\r\n12345678\t2;\r\n123456780\t3;\r\n12345670\t4;\r\n",
        "99999999\t1;\r\n9999999\t1;\r\n99999999\t1;\r\n", "0\t1;\r\n00\t2;\r\n0\t3;\r\n"}) {
    cases.push_back("[Area]\r\n" + std::string(numbers));
  }
  // The tree holds 499 nodes: sorted, reversed and scattered numbers that
  // pass that one by one.
  for (int order = 0; order < 3; ++order) {
    std::string t = "[Area]\r\n";
    for (int i = 0; i < 560; ++i) {
      const int n = order == 0 ? i : order == 1 ? 559 - i : (i * 337) % 560;
      t += std::to_string(1000 + n) + "\t" + std::to_string(n % 65) + ";\r\n";
    }
    cases.push_back(t);
  }
  for (const char* odd : {"\xB0", "\xB9", "\x80", "\xFF", "/", ":"}) {
    cases.push_back("[Area]\r\n03" + std::string(odd) + "\t1;\r\n030\t1" + odd + ";\r\n031" + odd + "1;\r\n");
    cases.push_back("[Provider]\r\n1" + std::string(odd) + "\t01;\r\n2\t0" + odd + "1;\r\n");
    cases.push_back("[Time]\r\n1\t2" + std::string(odd) + "\t3;\r\n");
  }
  for (size_t size : {63, 64, 65, 127, 128, 129}) {
    std::string t = "[Area]\r\n";
    for (int i = 0; t.size() + 12 < size; ++i) t += "03" + std::to_string(i % 10) + "\t1;\r\n";
    t += std::string(size - t.size() - 4, ' ') + "1;\r\n";
    cases.push_back(t);
    cases.push_back(t.substr(0, t.size() - 2));
  }
  for (const std::string& text : cases) EXPECT_TRUE(SameResult(text));
}

// The [Area] loop starts a walk at the previous number's node before its
// last digit when the two agree up to there, and keeps only the previous
// number's first eight bytes; it takes an area of one digit only when the
// byte two behind it is no digit, and the statement from where the line's
// solid bytes end. Numbers that agree more or less, follow a longer number
// taken line by line, are prefixes of each other or repeat; areas with
// digits, blanks or a '\r' around them; ';' in every place near the area.
TEST(LcrCompilerDiffTest, AreaWalksAndAreasMatchTheLineParser) {
  std::vector<std::string> cases;
  for (const char* numbers : {
           "0301\t1;\r\n030\t2;\r\n03\t3;\r\n0\t4;\r\n0302\t5;\r\n",
           "030\t1;\r\n0301\t2;\r\n03012\t3;\r\n0302\t4;\r\n031\t5;\r\n1\t6;\r\n",
           "12345678\t1;\r\n12345679\t2;\r\n1234567\t3;\r\n12345670\t4;\r\n1234567\t5;\r\n",
           "030\t1;\r\n030 2;\r\n",
           "030\t1;\r\n030\t1;\r\n",
           "0301\t1;\r\n0302\t2;\r\n0301\t3;\r\n",
           "123456789012345678\t1;\r\n1234\t2;\r\n123456789012345679\t3;\r\n12345\t4;\r\n",
           "123456789012345678\t1;\r\n12345678\t2;\r\n123456789\t3;\r\n1234567\t4;\r\n",
           "5\t1;\r\n55\t2;\r\n555\t3;\r\n5555\t4;\r\n55\t5;\r\n5\t6;\r\n",
       }) {
    cases.push_back("[Area]\r\n" + std::string(numbers));
  }
  for (const char* area : {"5 7", "5\t7", "5x7", "57x", "5;7",  "57;", "5",   "05", "64", "65",
                           "99",  "123",  "6 4", "\r5", " \r5", "5\r", "7 ;", "x5", ";5", "   12"}) {
    for (const char* sep : {"\t", " ", ";", "x", "\r"}) {
      cases.push_back("[Area]\r\n030\t1;\r\n031" + std::string(sep) + area + ";\r\n032\t2;\r\n");
      cases.push_back("[Area]\r\n030\t1;\r\n031" + std::string(sep) + area + "\tx;\r\n032\t2;\r\n");
    }
  }
  for (const std::string& text : cases) EXPECT_TRUE(SameResult(text));
}

// Time rows are taken 63 bytes at a time from two bytes before their first
// value, and checked for their ';' and tail only after their values went into
// the row: values of one to four digits and out of range across every step,
// rows of more than 48 values, rows whose values end before the ';' or whose
// statement goes on, tails of line space longer than a class word, and lines
// past the 511-character piece.
TEST(LcrCompilerDiffTest, TimeRowsAroundTheBlockStepsMatchTheLineParser) {
  std::vector<std::string> cases;
  for (size_t lead = 0; lead < 70; ++lead) {
    const std::string head = "17" + std::string(lead % 7 == 0 ? lead : 1, lead % 2 ? '\t' : ' ');
    std::string filler;
    while (head.size() + filler.size() < lead) filler += "1\t";
    for (const char* odd : {"7", "42", "249", "250", "0249", "1000", "999"}) {
      std::string row = head + filler + odd;
      for (int i = 0; i < 12; ++i) row += "\t123";
      cases.push_back("[Time]\r\n" + row + ";\r\n3\t4;\r\n");
    }
    // The ';' and the line end at every place of a block.
    cases.push_back("[Time]\r\n" + head + filler + ";\r\n5\t6;\r\n");
    cases.push_back("[Time]\r\n" + head + filler + "12" + std::string(lead, ' ') + ";" +
                    std::string(lead, ' ') + "\r\n5\t6;\r\n");
  }
  std::string row48 = "9";
  for (int i = 0; i < 48; ++i) row48 += "\t" + std::to_string(i * 5);
  const std::vector<std::string> ends = {";\r\n",
                                         "\t1;\r\n",
                                         "\t;\r\n",
                                         "x;\r\n",
                                         "\r\n\t3;\r\n",
                                         "\r\n",
                                         "\n[Area]\r\n",
                                         ";" + std::string(60, ' ') + "\r\n",
                                         ";" + std::string(50, '\t') + "\n",
                                         "; x\r\n",
                                         ";;\r\n",
                                         std::string(400, '\t') + ";\r\n"};
  for (const std::string& end : ends) {
    cases.push_back("[Time]\r\n" + row48 + end + "8\t1;\r\n");
    cases.push_back("[Time]\r\n" + row48 + end);
  }
  // A row whose statement never ends leaves its row as it was.
  cases.push_back("[Time]\r\n5\t1\t2\r\n");
  cases.push_back("[Time]\r\n5\t1\t2\r\n[End]\r\n");
  cases.push_back("[Time]\r\n5\t1\t2\t1234\r\n");
  cases.push_back("[Time]\r\n5\t1\t2 x\r\n6\t3;\r\n");
  for (const std::string& text : cases) EXPECT_TRUE(SameResult(text));
}

}  // namespace
