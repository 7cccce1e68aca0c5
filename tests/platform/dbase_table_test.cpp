// The table layer: files that independent readers accept, the production
// index kept in key order and found again, damaged indexes reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dbase/d4.h"
#include "platform/dbase/table_files.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;
using platform::dbase::kEof;
using platform::dbase::kErrIndex;
using platform::dbase::kNoFile;
using platform::dbase::kOk;

const Field4Info kFields[] = {
    {"DATUM", 'C', 16, 0}, {"NUMMER", 'C', 30, 0}, {"DAUER", 'N', 6, 0}, {nullptr, 0, 0, 0}};
const Tag4Info kTags[] = {{"T_DATE", "DATUM", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

void SetText(Field4* f, const std::string& s) {
  std::memset(f4ptr(f), ' ', f4len(f));
  std::memcpy(f4ptr(f), s.data(), std::min<size_t>(s.size(), f4len(f)));
}

std::string GetText(Field4* f) {
  std::string s(f4ptr(f), f4len(f));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class DbaseTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = home_.root() / "tables";
    fs::create_directories(dir_);
    path_ = (dir_ / "Charges.dbf").string();
    code_.errorCode = 0;
    code4initLow(&code_, nullptr, Code4::kVersion, sizeof(Code4), 0);
  }

  Data4* Create() {
    code_.accessMode = Code4::kAccessExclusive;
    Data4* d = d4create(&code_, path_.c_str(), kFields, nullptr);
    EXPECT_NE(d, nullptr);
    EXPECT_NE(i4create(d, nullptr, kTags), nullptr);
    return d;
  }

  Data4* OpenShared() {
    code_.accessMode = Code4::kAccessShared;
    return d4open(&code_, path_.c_str());
  }

  static void Append(Data4* d, const std::string& datum, const std::string& number, long duration) {
    ASSERT_EQ(d4appendStart(d, 0), kOk);
    SetText(d4field(d, "DATUM"), datum);
    SetText(d4field(d, "NUMMER"), number);
    c4ltoa45(duration, f4ptr(d4field(d, "DAUER")), static_cast<int>(f4len(d4field(d, "DAUER"))));
    ASSERT_EQ(d4append(d), kOk);
    ASSERT_EQ(d4flush(d), kOk);
  }

  // The DATUM values in the selected order.
  static std::vector<std::string> Dates(Data4* d) {
    std::vector<std::string> out;
    for (int rc = d4top(d); rc == kOk; rc = d4skip(d, 1)) out.push_back(GetText(d4field(d, "DATUM")));
    return out;
  }

  std::string MdxPath() const { return (dir_ / "Charges.mdx").string(); }

  testsupport::TempHome home_;
  fs::path dir_;
  std::string path_;
  Code4 code_;
};

TEST_F(DbaseTableTest, MissingTableAndIndexGiveNoFile) {
  code_.accessMode = Code4::kAccessShared;
  EXPECT_EQ(d4open(&code_, path_.c_str()), nullptr);
  EXPECT_EQ(code_.errorCode.load(), kNoFile);
  code_.errorCode = 0;
  code_.accessMode = Code4::kAccessExclusive;
  Data4* d = d4create(&code_, path_.c_str(), kFields, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(i4open(d, nullptr), nullptr);
  EXPECT_EQ(code_.errorCode.load(), kNoFile);
  EXPECT_EQ(d4field(d, "MSN"), nullptr);
  EXPECT_EQ(d4top(d), kEof);
  EXPECT_EQ(d4recCountDo(d), 0);
  d4close(d);
  // An existing table is never overwritten by a create.
  EXPECT_EQ(d4create(&code_, path_.c_str(), kFields, nullptr), nullptr);
  EXPECT_NE(code_.errorCode.load(), 0);
}

TEST_F(DbaseTableTest, RowsComeBackInTagOrderAfterReopen) {
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "030111", 60);
  Append(d, "2003/01/01 08/00", "040222", 5);
  Append(d, "2005/12/24 18/00", "050333", 3725);
  Append(d, "2003/01/01 08/00", "060444", 7);
  d4close(d);

  d = OpenShared();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4recCountDo(d), 4);
  // Record order first.
  EXPECT_EQ(Dates(d), (std::vector<std::string>{"2004/06/05 12/30", "2003/01/01 08/00", "2005/12/24 18/00",
                                                "2003/01/01 08/00"}));
  Index4* index = i4open(d, nullptr);
  ASSERT_NE(index, nullptr);
  Tag4* tag = i4tag(index, "T_DATE");
  ASSERT_NE(tag, nullptr);
  EXPECT_STREQ(t4filter(tag), "");
  EXPECT_EQ(i4tag(index, "T_DATUM"), nullptr);
  d4tagSelect(d, tag);
  std::vector<long> recnos;
  for (int rc = d4top(d); rc == kOk; rc = d4skip(d, 1)) recnos.push_back(d4recNoLow(d));
  EXPECT_EQ(recnos, (std::vector<long>{2, 4, 1, 3}));  // equal keys in record order
  EXPECT_EQ(d4skip(d, 1), kEof);
  // An append through the open index lands in its place.
  Append(d, "2004/01/01 00/00", "070555", 1);
  EXPECT_EQ(d4recNoLow(d), 5);
  EXPECT_EQ(Dates(d), (std::vector<std::string>{"2003/01/01 08/00", "2003/01/01 08/00", "2004/01/01 00/00",
                                                "2004/06/05 12/30", "2005/12/24 18/00"}));
  ASSERT_EQ(d4goLow(d, 3, 1), kOk);
  EXPECT_EQ(f4int(d4field(d, "DAUER")), 3725);
  EXPECT_EQ(GetText(d4field(d, "NUMMER")), "050333");
  EXPECT_EQ(d4goLow(d, 6, 1), kEof);
  d4close(d);
}

TEST_F(DbaseTableTest, ManyOutOfOrderAppendsKeepTheTreeConsistent) {
  Data4* d = Create();
  // Enough rows for several levels of blocks; keys in a scrambled order.
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    int k = (i * 7919) % 3000;
    char datum[17];
    std::snprintf(datum, sizeof datum, "2004/%02d/%02d %04d", k / 250 + 1, k % 28 + 1, k);
    Append(d, datum, "1", i);
    expected.push_back(datum);
  }
  d4close(d);
  std::sort(expected.begin(), expected.end());
  d = OpenShared();
  ASSERT_NE(d, nullptr);
  Index4* index = i4open(d, nullptr);
  ASSERT_NE(index, nullptr) << code_.errorCode.load();
  d4tagSelect(d, i4tag(index, "T_DATE"));
  EXPECT_EQ(Dates(d), expected);
  d4close(d);
}

TEST_F(DbaseTableTest, DamagedOrStaleIndexGivesMinus310) {
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "1", 1);
  Append(d, "2004/06/04 12/30", "2", 2);
  d4close(d);
  std::string good = testsupport::ReadFileBytes(MdxPath());

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"truncated", [](std::string& b) { b.resize(1000); }},
      {"bad version", [](std::string& b) { b[0] = 9; }},
      {"root out of the file",
       [](std::string& b) {
         b[4 * 512] = 0x7f;
         b[4 * 512 + 3] = 0x7f;
       }},
      {"key changed", [](std::string& b) { b[6 * 512 + 8 + 4] = 'X'; }},
      {"key count too high", [](std::string& b) { b[6 * 512] = static_cast<char>(0xff); }},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    testsupport::WriteFileBytes(MdxPath(), bytes);
    d = OpenShared();
    ASSERT_NE(d, nullptr);
    code_.errorCode = 0;
    EXPECT_EQ(i4open(d, nullptr), nullptr) << c.what;
    EXPECT_EQ(code_.errorCode.load(), kErrIndex) << c.what;
    d4close(d);
  }

  // A row appended without the index makes the index stale.
  testsupport::WriteFileBytes(MdxPath(), good);
  d = OpenShared();
  Append(d, "2001/01/01 00/00", "3", 3);
  code_.errorCode = 0;
  EXPECT_EQ(i4open(d, nullptr), nullptr);
  EXPECT_EQ(code_.errorCode.load(), kErrIndex);
  // Rebuilt, it lists all three rows.
  ASSERT_NE(i4create(d, nullptr, kTags), nullptr);
  d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
  EXPECT_EQ(Dates(d), (std::vector<std::string>{"2001/01/01 00/00", "2004/06/04 12/30", "2004/06/05 12/30"}));
  d4close(d);
}

TEST_F(DbaseTableTest, HeaderFlagsTheProductionIndexAndCp850) {
  d4close(Create());
  std::string bytes = testsupport::ReadFileBytes(path_);
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], 0x03);
  EXPECT_EQ(bytes[28], 0x01);
  EXPECT_EQ(bytes[29], 0x02);
  EXPECT_EQ(bytes[32 + 31], 0x01);  // DATUM carries a tag
  EXPECT_EQ(bytes[64 + 31], 0x00);  // NUMMER does not
  EXPECT_EQ(bytes.back(), 0x1A);
  std::string mdx = testsupport::ReadFileBytes(MdxPath());
  ASSERT_GE(mdx.size(), 2048u);
  EXPECT_EQ(mdx.substr(4, 7), "Charges");
  EXPECT_EQ(mdx[24], 1);
  EXPECT_EQ(mdx.substr(544 + 4, 6), "T_DATE");
}

TEST_F(DbaseTableTest, DeleteMarksAndPackRemoves) {
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "1", 1);
  Append(d, "2004/06/04 12/30", "2", 2);
  Append(d, "2004/06/03 12/30", "3", 3);
  ASSERT_EQ(d4goLow(d, 2, 1), kOk);
  ASSERT_EQ(d4delete(d), kOk);
  EXPECT_EQ(d4deleted(d), 1);
  std::string bytes = testsupport::ReadFileBytes(path_);
  size_t header = 32 + 3 * 32 + 1, rec = 1 + 16 + 30 + 6;
  EXPECT_EQ(bytes[header + rec], '*');
  EXPECT_EQ(bytes[header], ' ');
  ASSERT_EQ(d4pack(d), kOk);
  EXPECT_EQ(d4recCountDo(d), 2);
  d4close(d);
  d = OpenShared();
  Index4* index = i4open(d, nullptr);
  ASSERT_NE(index, nullptr);
  d4tagSelect(d, i4tag(index, "T_DATE"));
  EXPECT_EQ(Dates(d), (std::vector<std::string>{"2004/06/03 12/30", "2004/06/05 12/30"}));
  d4close(d);
}

TEST_F(DbaseTableTest, PackAndIndexRebuildKeepTheUsersFileModes) {
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "1", 1);
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(d4pack(d), kOk);
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  if (geteuid() == 0) {
    d4close(d);
    GTEST_SKIP() << "root may write any file";
  }
  // An index the user made read-only is not replaced behind their back.
  const std::string index = testsupport::ReadFileBytes(MdxPath());
  fs::permissions(MdxPath(), fs::perms::owner_read);
  code_.errorCode = 0;
  EXPECT_EQ(i4create(d, nullptr, kTags), nullptr);
  EXPECT_NE(code_.errorCode.load(), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(MdxPath()), index);
  fs::permissions(MdxPath(), fs::perms::owner_read | fs::perms::owner_write);
  d4close(d);
}

TEST_F(DbaseTableTest, ExclusiveOpenExcludesOthers) {
  d4close(Create());
  code_.accessMode = Code4::kAccessExclusive;
  Data4* a = d4open(&code_, path_.c_str());
  ASSERT_NE(a, nullptr);
  code_.accessMode = Code4::kAccessShared;
  EXPECT_EQ(d4open(&code_, path_.c_str()), nullptr);
  EXPECT_NE(code_.errorCode.load(), 0);
  d4close(a);
  code_.errorCode = 0;
  Data4* b = OpenShared();
  Data4* c = OpenShared();
  EXPECT_NE(b, nullptr);
  EXPECT_NE(c, nullptr);
  d4close(b);
  d4close(c);
}

TEST(DbaseNumberTest, NumbersRightAlignedAndRead) {
  struct Case {
    long value;
    int len;
    const char* text;
  };
  const Case cases[] = {{7, 6, "     7"},   {-42, 6, "   -42"}, {3725, 4, "3725"},
                        {12345, 4, "****"}, {5, -3, "005"},     {0, 1, "0"}};
  for (const Case& c : cases) {
    std::string out(static_cast<size_t>(c.len < 0 ? -c.len : c.len), '?');
    c4ltoa45(c.value, out.data(), c.len);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

// ogrinfo reads the table on its own.
std::string RunCapture(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

TEST_F(DbaseTableTest, OgrinfoListsTheRows) {
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is missing";
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "030\x84", 60);  // CP850 'ä'
  Append(d, "2004/06/04 12/30", "040", 3725);
  Append(d, "2004/06/03 12/30", "050", 9);
  ASSERT_EQ(d4goLow(d, 3, 1), kOk);
  ASSERT_EQ(d4delete(d), kOk);
  d4close(d);
  std::string out = RunCapture("ogrinfo -ro -al '" + path_ + "' 2>&1");
  EXPECT_NE(out.find("DATUM: String (16.0)"), std::string::npos) << out;
  EXPECT_NE(out.find("DAUER: Integer (6.0)"), std::string::npos) << out;
  EXPECT_NE(out.find("DATUM (String) = 2004/06/05 12/30"), std::string::npos) << out;
  EXPECT_NE(out.find("NUMMER (String) = 030\xc3\xa4"), std::string::npos) << out;
  EXPECT_NE(out.find("DAUER (Integer) = 3725"), std::string::npos) << out;
  // The deleted row is not listed.
  EXPECT_EQ(out.find("2004/06/03"), std::string::npos) << out;
  size_t listed = 0;
  for (size_t at = out.find("OGRFeature("); at != std::string::npos; at = out.find("OGRFeature(", at + 1))
    ++listed;
  EXPECT_EQ(listed, 2u) << out;
}

// Perl's XBase module, a second independent reader, sees the same rows and
// the delete mark.
TEST_F(DbaseTableTest, PerlXBaseReadsTheRows) {
  if (std::system("perl -MXBase -e 1 >/dev/null 2>&1") != 0) GTEST_SKIP() << "Perl XBase is missing";
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "030", 60);
  Append(d, "2004/06/04 12/30", "040", 3725);
  ASSERT_EQ(d4goLow(d, 2, 1), kOk);
  ASSERT_EQ(d4delete(d), kOk);
  d4close(d);
  const std::string script =
      "my $t = XBase->new(name => $ARGV[0], ignorememo => 1) or die XBase->errstr; "
      "print join(q(,), $t->field_names), qq(\\n); "
      "for my $i (0 .. $t->last_record) { my @r = $t->get_record($i, qw(DATUM NUMMER DAUER)); "
      "print join(q(|), map { defined $_ ? $_ : q() } @r), qq(\\n); }";
  const std::string out = RunCapture("perl -MXBase -e '" + script + "' '" + path_ + "' 2>&1");
  EXPECT_NE(out.find("DATUM"), std::string::npos) << out;
  EXPECT_NE(out.find("0|2004/06/05 12/30|030|60"), std::string::npos) << out;
  EXPECT_NE(out.find("1|2004/06/04 12/30|040|3725"), std::string::npos) << out;
}

}  // namespace

namespace {

// Two openers of one table (as two processes would be) append at once: the
// byte-range lock around the header keeps every row.
class DbaseAppendThreadTest : public DbaseTableTest {};

TEST_F(DbaseAppendThreadTest, TwoOpenersAppendWithoutLosingRows) {
  d4close(Create());
  constexpr int kRows = 300;
  auto writer = [this](char tag) {
    Data4* d = OpenShared();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < kRows; ++i) Append(d, std::string(1, tag) + std::to_string(i), "1", i);
    d4close(d);
  };
  std::thread a(writer, 'A'), b(writer, 'B');
  a.join();
  b.join();
  Data4* d = OpenShared();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4recCountDo(d), 2 * kRows);
  int seen_a = 0, seen_b = 0;
  for (int rc = d4top(d); rc == kOk; rc = d4skip(d, 1)) {
    std::string datum = GetText(d4field(d, "DATUM"));
    seen_a += datum[0] == 'A';
    seen_b += datum[0] == 'B';
  }
  EXPECT_EQ(seen_a, kRows);
  EXPECT_EQ(seen_b, kRows);
  d4close(d);
}

}  // namespace

namespace {

// A header claiming far more rows than the file holds: a shared append goes
// right behind the last whole row, not to where the claimed count points.
TEST_F(DbaseTableTest, AppendToAHeaderClaimingMoreRowsGoesBehindTheLastRow) {
  Data4* d = Create();
  Append(d, "2004/06/05 12/30", "030111", 60);
  d4close(d);
  {
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    const char claimed[4] = {0x01, 0x00, 0x00, 0x64};  // 0x64000001 rows
    f.seekp(4);
    f.write(claimed, 4);
  }
  const auto size = fs::file_size(path_);
  d = OpenShared();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4recCountDo(d), 1);
  Append(d, "2005/01/01 00/00", "040222", 5);
  EXPECT_EQ(d4recCountDo(d), 2);
  d4close(d);
  EXPECT_LT(fs::file_size(path_), size + 1024);
}

class DbaseBatchTest : public DbaseTableTest {
 protected:
  // Appends `n` rows in a scrambled key order, flushing after each when
  // `flush_each`, else once at the end; returns the two files' bytes.
  std::pair<std::string, std::string> Build(int n, bool flush_each) {
    fs::remove(path_);
    fs::remove(MdxPath());
    d4close(Create());
    Data4* d = OpenShared();
    EXPECT_NE(d, nullptr);
    d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(d4appendStart(d, 0), kOk);
      char datum[17];
      std::snprintf(datum, sizeof datum, "2004/%02d/%02d %04d", (i * 7919) % 12 + 1, (i * 104729) % 28 + 1,
                    i % 1000);
      SetText(d4field(d, "DATUM"), datum);
      SetText(d4field(d, "NUMMER"), std::to_string(i));
      c4ltoa45(i, f4ptr(d4field(d, "DAUER")), 6);
      EXPECT_EQ(d4append(d), kOk);
      if (flush_each) {
        EXPECT_EQ(d4flush(d), kOk);
      }
    }
    if (!flush_each) {
      EXPECT_EQ(d4flush(d), kOk);
    }
    EXPECT_EQ(d4close(d), kOk);
    return {testsupport::ReadFileBytes(path_), testsupport::ReadFileBytes(MdxPath())};
  }
};

// Rows and index blocks written together give the files that writing them row
// by row gives, to the byte (both within one day: the header dates match).
TEST_F(DbaseBatchTest, BatchedAppendsWriteTheSameFiles) {
  const auto each = Build(2000, true);
  const auto once = Build(2000, false);
  EXPECT_EQ(each.first.size(), once.first.size());
  EXPECT_TRUE(each.first == once.first);
  EXPECT_TRUE(each.second == once.second);
  for (size_t i = 0; i < std::min(each.second.size(), once.second.size()); ++i)
    if (each.second[i] != once.second[i]) {
      ADD_FAILURE() << "first difference at " << i << " of " << each.second.size() << "/"
                    << once.second.size();
      break;
    }
  Data4* d = OpenShared();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(i4open(d, nullptr), nullptr);  // the index checks out against the rows
  EXPECT_EQ(d4recCountDo(d), 2000);
  d4close(d);
}

// Rows not yet written are read back, counted and found in the index by
// their own table; another opener appends behind them once they are written.
TEST_F(DbaseBatchTest, PendingRowsAreSeenAndNumberedRight) {
  d4close(Create());
  Data4* a = OpenShared();
  ASSERT_NE(a, nullptr);
  d4tagSelect(a, i4tag(i4open(a, nullptr), "T_DATE"));
  for (const char* datum : {"2004/01/03", "2004/01/01"}) {
    ASSERT_EQ(d4appendStart(a, 0), kOk);
    SetText(d4field(a, "DATUM"), datum);
    ASSERT_EQ(d4append(a), kOk);
  }
  EXPECT_EQ(d4recNoLow(a), 2);
  EXPECT_EQ(Dates(a), (std::vector<std::string>{"2004/01/01", "2004/01/03"}));
  ASSERT_EQ(d4goLow(a, 1, 1), kOk);
  EXPECT_EQ(GetText(d4field(a, "DATUM")), "2004/01/03");
  EXPECT_EQ(d4recCountDo(a), 2);  // writes the pending rows

  Data4* b = OpenShared();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(d4recCountDo(b), 2);
  Append(b, "2004/01/02", "b", 1);
  EXPECT_EQ(d4recNoLow(b), 3);
  ASSERT_EQ(d4appendStart(a, 0), kOk);
  SetText(d4field(a, "DATUM"), "2004/01/04");
  ASSERT_EQ(d4append(a), kOk);
  EXPECT_EQ(d4recNoLow(a), 4);  // behind the other opener's row
  ASSERT_EQ(d4flush(a), kOk);
  d4close(a);
  d4close(b);

  // The index was built by `a` without `b`'s row: the check on open sees it.
  Data4* c = OpenShared();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(d4recCountDo(c), 4);
  d4tagSelect(c, nullptr);
  std::vector<std::string> rows;
  for (int rc = d4top(c); rc == kOk; rc = d4skip(c, 1)) rows.push_back(GetText(d4field(c, "DATUM")));
  EXPECT_EQ(rows, (std::vector<std::string>{"2004/01/03", "2004/01/01", "2004/01/02", "2004/01/04"}));
  d4close(c);
}

}  // namespace

namespace {

// A scan in key order that alternates between two runs of rows far apart in
// the file (equal keys in record order) gets every row's own bytes.
TEST_F(DbaseBatchTest, KeyOrderScanAcrossDistantRowsReadsEachRowRight) {
  d4close(Create());
  Data4* d = OpenShared();
  ASSERT_NE(d, nullptr);
  d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
  const int half = 3000;  // each half spans several read windows
  for (int i = 0; i < 2 * half; ++i) {
    ASSERT_EQ(d4appendStart(d, 0), kOk);
    char datum[17];
    std::snprintf(datum, sizeof datum, "2004/01/01 %04d", i % half);
    SetText(d4field(d, "DATUM"), datum);
    SetText(d4field(d, "NUMMER"), std::to_string(i));
    ASSERT_EQ(d4append(d), kOk);
  }
  ASSERT_EQ(d4close(d), kOk);
  d = OpenShared();
  ASSERT_NE(d, nullptr);
  d4tagSelect(d, i4tag(i4open(d, nullptr), "T_DATE"));
  std::vector<std::string> got;
  for (int rc = d4top(d); rc == kOk; rc = d4skip(d, 1)) got.push_back(GetText(d4field(d, "NUMMER")));
  std::vector<std::string> want;
  for (int k = 0; k < half; ++k) {
    want.push_back(std::to_string(k));
    want.push_back(std::to_string(k + half));
  }
  EXPECT_EQ(got, want);
  // Record order after the key-order scan, as the windows hold other rows.
  d4tagSelect(d, nullptr);
  int n = 0;
  for (int rc = d4top(d); rc == kOk; rc = d4skip(d, 1), ++n)
    ASSERT_EQ(GetText(d4field(d, "NUMMER")), std::to_string(n));
  EXPECT_EQ(n, 2 * half);
  d4close(d);
}

}  // namespace

namespace {

// A reader's place around an append: the row it was on with that row's
// bytes, or past the end; rows another opener appended meanwhile are rows the
// reader has not passed; a failed append leaves the place as it was.
TEST_F(DbaseTableTest, AppendKeepingPlacePutsTheReaderBack) {
  struct Case {
    const char* name;
    long place;       // the reader's row before the append; 0: past the end
    int other_rows;   // rows another opener appends first
    bool fail;        // the append fails after clobbering the record buffer
    long want_place;  // 0: past the end
    const char* want_number;
  };
  const Case cases[] = {
      {"on a row", 2, 0, false, 2, "n2"},
      {"past the end", 0, 0, false, 0, ""},
      {"past the end, another opener appended", 0, 2, false, 4, "o0"},
      {"on a row, the append fails", 2, 0, true, 2, "n2"},
      {"past the end, the append fails", 0, 0, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    fs::remove(MdxPath());
    d4close(Create());
    Data4* d = OpenShared();
    ASSERT_NE(d, nullptr);
    for (int i = 1; i <= 3; ++i) Append(d, "2004/01/0" + std::to_string(i), "n" + std::to_string(i), i);
    if (c.place > 0) {
      ASSERT_EQ(d4goLow(d, c.place, 1), kOk);
    } else {
      EXPECT_EQ(d4goLow(d, 0, 1), kEof);
    }
    Data4* other = OpenShared();
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < c.other_rows; ++i) Append(other, "2005/01/01", "o" + std::to_string(i), i);
    d4close(other);
    const int rc = tablefiles::AppendKeepingPlace(d, [&] {
      d4appendStart(d, 0);
      SetText(d4field(d, "NUMMER"), "new");
      if (c.fail) return -1;
      const int append_rc = d4append(d);
      return append_rc == kOk ? d4flush(d) : append_rc;
    });
    EXPECT_EQ(rc, c.fail ? -1 : kOk);
    const long count = 3 + c.other_rows + (c.fail ? 0 : 1);
    EXPECT_EQ(d4recCountDo(d), count);
    EXPECT_EQ(d4recNoLow(d), c.want_place > 0 ? c.want_place : count + 1);
    EXPECT_EQ(GetText(d4field(d, "NUMMER")), c.want_number);
    d4close(d);
  }
}

}  // namespace
