// The charge list over its table: creation, index repair, the two DATUM
// forms, numbers, the score year, formatters, the text export, the upgrade of
// old tables and appends from another thread.
#include "configdata/charge_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/system_info.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Converts local date parts. The -1 in tm_isdst leaves summer time to mktime, so the June and
// January dates used below both come out right.
std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Writes a table with the given fields and rows of raw field texts.
void MakeTable(const std::string& path, const std::vector<Field4Info>& fields,
               const std::vector<std::vector<std::string>>& rows) {
  // Copied because the engine needs a closing entry with a null name, which the callers' lists do
  // not carry.
  std::vector<Field4Info> list = fields;
  list.push_back({nullptr, 0, 0, 0});
  Code4& code = TableEngine();
  Data4* d = d4create(&code, path.c_str(), list.data(), nullptr);
  ASSERT_NE(d, nullptr);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), fields.size());
    // The fields are filled in the record buffer between d4appendStart and d4append, which writes
    // the record out.
    d4appendStart(d, 0);
    for (size_t i = 0; i < row.size(); ++i) {
      Field4* f = d4field(d, fields[i].name);
      if (fields[i].type == 'N') {
        c4ltoa45(std::stol(row[i]), f4ptr(f), static_cast<int>(f4len(f)));
      } else {
        std::memcpy(f4ptr(f), row[i].data(), std::min<size_t>(row[i].size(), f4len(f)));
      }
    }
    ASSERT_EQ(d4append(d), 0);
  }
  d4flush(d);
  d4close(d);
}

// DATUM has 16 characters and so ends at the minute. The missing MSN field is what makes Open
// upgrade such a table.
const std::vector<Field4Info> kOldFields = {{"DATUM", 'C', 16, 0},
                                            {"SLOT", 'N', 1, 0},
                                            {"NUMMER", 'C', 30, 0},
                                            {"DAUER", 'N', 6, 0},
                                            {"EINH", 'N', 6, 0}};

class ChargeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = home_.root() / "data";
    fs::create_directories(dir_);
    path_ = (dir_ / "Charges.dbf").string();
    // Fixed formats keep the expected texts independent of the machine's settings.
    ChargeFormats f;
    f.formatTime = [](std::time_t t) {
      std::tm tm{};
      localtime_r(&t, &tm);
      char buf[32];
      std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
      return std::string(buf);
    };
    f.formatMoney = [](double v) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f EUR", v);
      return std::string(buf);
    };
    CChargeList::SetFormats(f);
  }
  // The formats are static and would otherwise carry over into tests that expect the defaults.
  void TearDown() override { CChargeList::ResetFormats(); }

  // Leaves the list open, so a test that goes on to look at the files closes it first.
  std::vector<CChargeRecord> ReadAll(CChargeList& list) {
    std::vector<CChargeRecord> out;
    CChargeRecord rec;
    for (long n = list.ReadFirst(rec); n > 0; n = list.ReadNext(rec)) out.push_back(rec);
    return out;
  }

  testsupport::TempHome home_;
  fs::path dir_;
  std::string path_;
};

TEST_F(ChargeListTest, MissingTableIsCreatedWithSixFieldsAndTheTag) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  EXPECT_TRUE(list.IsOpen());
  EXPECT_TRUE(list.HasMsn());
  EXPECT_EQ(list.GetRecordCount(), 0);
  CChargeRecord rec;
  EXPECT_EQ(list.ReadFirst(rec), 0);
  ASSERT_TRUE(list.Close());
  EXPECT_TRUE(fs::exists(dir_ / "Charges.mdx"));

  // Opened through the engine, past CChargeList, to check the file itself and not the class's view
  // of it.
  Data4* d = d4open(&TableEngine(), path_.c_str());
  ASSERT_NE(d, nullptr);
  const std::pair<const char*, unsigned long> fields[] = {{"DATUM", 16}, {"SLOT", 1}, {"NUMMER", 30},
                                                          {"DAUER", 6},  {"EINH", 6}, {"MSN", 32}};
  for (const auto& [name, len] : fields) {
    ASSERT_NE(d4field(d, name), nullptr) << name;
    EXPECT_EQ(f4len(d4field(d, name)), len) << name;
  }
  Index4* index = i4open(d, nullptr);
  ASSERT_NE(index, nullptr);
  // Reads follow this tag, so without it rows would have no date order.
  EXPECT_NE(i4tag(index, "T_DATE"), nullptr);
  d4close(d);
}

TEST_F(ChargeListTest, RowsComeBackInDateOrderWithTheirFields) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  // The later date is stored first, so that file order cannot pass for date order.
  CChargeRecord late("4711", "0301234", 0, 2, 12, 3725, Local(2005, 3, 1, 9, 15, 0));
  CChargeRecord early("\xc4rzte", "089#77", 0, 1, 3, 61, Local(2004, 6, 5, 12, 30, 0));
  ASSERT_EQ(list.AppendRecord(late, true), 0);
  ASSERT_EQ(list.AppendRecord(early, true), 0);
  list.Close();
  // Read after Close, when the index is complete on disk. It is compared again after the second
  // list has read through it.
  const std::string mdx = testsupport::ReadFileBytes(dir_ / "Charges.mdx");

  CChargeList again;
  ASSERT_TRUE(again.Open(path_));
  auto rows = ReadAll(again);
  // The index was found and used, not rebuilt.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "Charges.mdx"), mdx);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].GetStartTime(), Local(2004, 6, 5, 12, 30, 0));
  // Stored from 089#77, which is cut at the hash.
  EXPECT_EQ(rows[0].GetNumber(), "089");
  EXPECT_EQ(rows[0].GetMsn(), "\xc4rzte");  // Windows-1252 inside, CP850 on disk
  EXPECT_EQ(rows[0].GetSlot(), 1u);
  EXPECT_EQ(rows[0].GetUnits(), 3u);
  EXPECT_EQ(rows[0].GetDuration(), 61u);
  EXPECT_EQ(rows[1].GetStartTime(), Local(2005, 3, 1, 9, 15, 0));
  again.Close();
  std::string bytes = testsupport::ReadFileBytes(path_);
  // The year stands first, so sorting the text also sorts by time.
  EXPECT_NE(bytes.find("2004/06/05 12/30"), std::string::npos);
  EXPECT_NE(bytes.find("\x8erzte"), std::string::npos);
}

TEST_F(ChargeListTest, DamagedIndexIsDeletedAndRebuilt) {
  {
    CChargeList list;
    ASSERT_TRUE(list.Open(path_));
    ASSERT_EQ(list.AppendRecord(CChargeRecord("", "2", 0, 0, 1, 1, Local(2004, 2, 2, 2, 2, 0)), true), 0);
    ASSERT_EQ(list.AppendRecord(CChargeRecord("", "1", 0, 0, 1, 1, Local(2004, 1, 1, 1, 1, 0)), true), 0);
  }
  std::string mdx = (dir_ / "Charges.mdx").string();
  std::string bytes = testsupport::ReadFileBytes(mdx);
  ASSERT_GT(bytes.size(), 3000u);
  // The damage lies far behind the start of the file, so the beginning of the index still looks
  // right and the fault has to be noticed further in.
  std::memset(bytes.data() + 3072, 0x55, 64);  // a key block
  testsupport::WriteFileBytes(mdx, bytes);

  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  auto rows = ReadAll(list);
  // Both rows are still there, since the index can be derived from the table alone.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].GetNumber(), "1");
  EXPECT_EQ(rows[1].GetNumber(), "2");
  // Changed bytes show that the index was written anew and not merely passed over.
  EXPECT_NE(testsupport::ReadFileBytes(mdx), bytes);
}

TEST_F(ChargeListTest, BothDatumFormsReadTheSame) {
  std::vector<Field4Info> fields = kOldFields;
  fields.push_back({"MSN", 'C', 32, 0});
  MakeTable(
      path_, fields,
      {{"05/06/2004 12/30", "1", "030", "60", "2", ""}, {"2004/06/05 12/30", "1", "030", "60", "2", ""}});
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  auto rows = ReadAll(list);
  ASSERT_EQ(rows.size(), 2u);
  // 05/06/2004 has the day first: 5 June, not 6 May.
  EXPECT_EQ(rows[0].GetStartTime(), Local(2004, 6, 5, 12, 30, 0));
  EXPECT_EQ(rows[1].GetStartTime(), Local(2004, 6, 5, 12, 30, 0));
}

TEST(ChargeRecordTest, NumberIsCutAtAHashThatFollowsADigit) {
  // In #31#030 the first hash follows no digit and stays; the second follows the 1 and cuts. The
  // 33 digits of the last case are cut to 30, the width of NUMMER.
  const std::pair<const char*, const char*> cases[] = {
      {"030#5", "030"}, {"#31#030", "#31"},
      {"##5#1", "##5"}, {"0301234", "0301234"},
      {"", ""},         {"123456789012345678901234567890123", "123456789012345678901234567890"}};
  for (const auto& [in, out] : cases) {
    CChargeRecord rec;
    rec.SetNumber(in);
    EXPECT_EQ(rec.GetNumber(), out) << in;
  }
}

TEST(ChargeRecordTest, DurationAndPortFilter) {
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds.
  CChargeRecord rec(5, 1, 3725);
  EXPECT_EQ(rec.FormatDuration(), "1:02:05");
  EXPECT_EQ(rec.FormatDuration("%02ld-%02ld-%02ld"), "01-02-05");
  EXPECT_EQ(rec.MatchesPortFilter(), 1);
  rec.SetSlot(4);
  EXPECT_EQ(rec.MatchesPortFilter(), 0);
  CChargeList list;
  // The default form pads minutes and seconds to two digits but leaves hours unpadded, so ten
  // hours simply take one digit more.
  EXPECT_EQ(list.FormatDuration(3725), "1:02:05");
  EXPECT_EQ(list.FormatDuration(59), "0:00:59");
  EXPECT_EQ(list.FormatDuration(36000), "10:00:00");
}

TEST(ChargeListScoreTest, ScoreYearPivots) {
  // Byte 33 of the score block holds the year without its century. 0 and 37 fall in the 2000s, 38
  // and 69 both give 1970, and 71 and 99 fall in the 1900s.
  const std::pair<int, int> cases[] = {{37, 2037}, {38, 1970}, {69, 1970}, {71, 1971}, {0, 2000}, {99, 1999}};
  for (const auto& [byte, year] : cases) {
    CChargeList list;
    auto block = list.GetScoreBlock();
    block[33] = static_cast<uint8_t>(byte);
    list.SetScoreBlock(block);
    EXPECT_EQ(list.GetScoreYear(), year) << byte;
  }
  CChargeList unset;
  // 'F' is 70, the value left out of the cases above, and means that no year has been set. It has
  // to be checked before GetScoreYear runs, because that call puts the current year and month into
  // bytes 33 and 34.
  EXPECT_EQ(unset.GetScoreBlock()[33], 'F');
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(unset.GetScoreYear(), tm.tm_year + 1900);
  EXPECT_EQ(unset.GetScoreBlock()[33], (tm.tm_year + 1900) % 100);
  EXPECT_EQ(unset.GetScoreBlock()[34], tm.tm_mon + 1);
}

TEST_F(ChargeListTest, ChargeTexts) {
  CChargeList list;
  list.SetUnitPrice(0.12f);
  // 10 units at 0.12 make 1.20. With true the text has a decimal comma and the Windows-1252 euro
  // sign; with false it comes from the formatMoney set in SetUp.
  EXPECT_EQ(list.GetChargeText(10, true), "1,20 \x80");
  EXPECT_EQ(list.GetChargeText(10, false), "1.20 EUR");
  EXPECT_EQ(list.GetChargeText(0, true), "0,00 \x80");
}

TEST_F(ChargeListTest, ExportWritesHeaderBlankLineAndRows) {
  CChargeList list;
  list.SetUnitPrice(0.12f);
  ASSERT_TRUE(list.Open(path_));
  ASSERT_EQ(
      list.AppendRecord(CChargeRecord("", "0301234", 0, 0, 10, 3725, Local(2004, 6, 5, 12, 30, 0)), true), 0);
  ASSERT_EQ(list.AppendRecord(CChargeRecord("", "040#9", 0, 2, 1, 5, Local(2004, 6, 4, 8, 0, 0)), true), 0);
  list.Close();
  std::string out = (home_.root() / "Export.txt").string();
  ASSERT_EQ(list.ExportText(out, '\t'), 0);
  // Rows are in date order, so the one stored second comes first. The record made with slot 0
  // shows 1 under AS, the one made with 2 shows 2. The last column is units times price: 1 and 10
  // times 0.12.
  EXPECT_EQ(testsupport::ReadFileBytes(out),
            "AS\tBeginn\tDauer\tRufnummer\tEntgelte\r\n"
            "\r\r\n"
            "2\t04.06.2004 08:00:00\t0:00:05\t040\t0.12 EUR\r\n"
            "1\t05.06.2004 12:30:00\t1:02:05\t0301234\t1.20 EUR\r\n");
  // The table was closed before the export, which opened it for itself and closed it again.
  EXPECT_FALSE(list.IsOpen());
  // Another separator changes the data lines only.
  ASSERT_EQ(list.ExportText(out, ';'), 0);
  EXPECT_NE(testsupport::ReadFileBytes(out).find("\r\r\n2;04.06.2004 08:00:00;0:00:05;040;0.12 EUR\r\n"),
            std::string::npos);
  // The folder does not exist, so the file cannot be created, and 1 reports that.
  EXPECT_EQ(list.ExportText((home_.root() / "missing" / "x.txt").string(), '\t'), 1);
}

TEST_F(ChargeListTest, ExportOfAnEmptyTableIsTheHeaderAlone) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  list.Close();
  std::string out = (home_.root() / "Export.txt").string();
  ASSERT_EQ(list.ExportText(out, '\t'), 0);
  // No rows is not an error: the result is 0 and the file is still written.
  EXPECT_EQ(testsupport::ReadFileBytes(out), "AS\tBeginn\tDauer\tRufnummer\tEntgelte\r\n\r\r\n");
}

TEST_F(ChargeListTest, OldTableIsUpgradedWithoutLosingIt) {
  MakeTable(path_, kOldFields,
            {{"2004/06/05 12/30", "1", "333", "30", "3"},
             {"2003/01/01 08/00", "0", "111", "10", "1"},
             {"2004/01/01 00/00", "1", "222", "20", "2"}});
  // An old index and a copy left by an interrupted upgrade must not leak in.
  const Tag4Info tags[] = {{"T_DATE", "DATUM", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Data4* old = d4open(&TableEngine(), path_.c_str());
  ASSERT_NE(old, nullptr);
  EXPECT_NE(i4create(old, nullptr, tags), nullptr);
  d4close(old);
  // Its row 999 would show up as a fourth record if the upgrade appended to the leftover copy.
  MakeTable((dir_ / "Chargesnew.dbf").string(), kOldFields, {{"1999/01/01 00/00", "1", "999", "1", "1"}});
  // Taken after the index was made, so it includes what that changed in the table file and can be
  // compared whole, header included.
  std::string old_bytes = testsupport::ReadFileBytes(path_);

  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  CChargeList list;
  // Open runs the upgrade itself, so the caller gets the new table from one call.
  ASSERT_TRUE(list.Open(path_));
  EXPECT_TRUE(list.HasMsn());
  // One progress pause for each percentage: 0, 33, 66.
  EXPECT_EQ(clock.Now().count(), 3 * 250);
  auto rows = ReadAll(list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].GetNumber(), "111");
  EXPECT_EQ(rows[1].GetNumber(), "222");
  EXPECT_EQ(rows[2].GetNumber(), "333");
  EXPECT_EQ(rows[2].GetDuration(), 30u);
  list.Close();
  // The old table is set aside unchanged together with its index, and the working copy's name is
  // free again.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "Chargesold.dbf"), old_bytes);
  EXPECT_TRUE(fs::exists(dir_ / "Chargesold.mdx"));
  EXPECT_FALSE(fs::exists(dir_ / "Chargesnew.dbf"));
  EXPECT_FALSE(fs::exists(dir_ / "Chargesnew.mdx"));
}

TEST_F(ChargeListTest, FailedUpgradeKeepsTheOldTable) {
  MakeTable(path_, kOldFields, {{"2004/06/05 12/30", "1", "333", "30", "3"}});
  // Skips 193 bytes, 32 for the file header, 32 for each of the five fields and 1 for the end
  // mark, so that just the records are compared.
  std::string old_rows = testsupport::ReadFileBytes(path_).substr(32 + 5 * 32 + 1);
  // The new table cannot be made: its name is taken by a folder.
  fs::create_directories(dir_ / "Chargesnew.dbf" / "x");
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  CChargeList list;
  // A failed upgrade does not fail the open. The list works on with the old table, and HasMsn
  // tells that the field is missing.
  ASSERT_TRUE(list.Open(path_));
  EXPECT_FALSE(list.HasMsn());
  CChargeRecord rec;
  ASSERT_GT(list.ReadFirst(rec), 0);
  EXPECT_EQ(rec.GetNumber(), "333");
  list.Close();
  EXPECT_EQ(testsupport::ReadFileBytes(path_).substr(32 + 5 * 32 + 1), old_rows);
  EXPECT_FALSE(fs::exists(dir_ / "Chargesold.dbf"));
}

TEST_F(ChargeListTest, UpgradeReportsEachPercentageOnce) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 250; ++i) rows.push_back({"2004/06/05 12/30", "1", std::to_string(i), "1", "1"});
  MakeTable(path_, kOldFields, rows);
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  EXPECT_EQ(list.GetRecordCount(), 250);
  // Row i stands at i * 100 / 250 percent: rows 0, 1 and 2 share 0, and the last row gives 99.
  // That makes 100 different values with one pause of 250 each, not 250 pauses.
  EXPECT_EQ(clock.Now().count(), 100 * 250);
}

TEST_F(ChargeListTest, AppendKeepsTheReadersPlace) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  for (int d = 1; d <= 3; ++d)
    ASSERT_EQ(
        list.AppendRecord(CChargeRecord("", std::to_string(d), 0, 0, 1, 1, Local(2004, 1, d, 0, 0, 0)), true),
        0);
  CChargeRecord rec;
  ASSERT_GT(list.ReadFirst(rec), 0);
  EXPECT_EQ(rec.GetNumber(), "1");
  // Dated after the stored rows, so the iteration already under way has to meet it last.
  ASSERT_EQ(list.AppendRecord(CChargeRecord("", "9", 0, 0, 1, 1, Local(2005, 1, 1, 0, 0, 0))), 0);
  // The append works on the table that is being read and has to restore its current record.
  // Otherwise reading would go on from the new row and miss 2 and 3.
  ASSERT_GT(list.ReadNext(rec), 0);
  EXPECT_EQ(rec.GetNumber(), "2");
  ASSERT_GT(list.ReadNext(rec), 0);
  ASSERT_GT(list.ReadNext(rec), 0);
  EXPECT_EQ(rec.GetNumber(), "9");
  EXPECT_EQ(list.ReadNext(rec), 0);
}

TEST_F(ChargeListTest, DeleteAllEmptiesAndPacks) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  for (int d = 1; d <= 3; ++d)
    ASSERT_EQ(list.AppendRecord(CChargeRecord("", "1", 0, 0, 1, 1, Local(2004, 1, d, 0, 0, 0)), true), 0);
  ASSERT_TRUE(list.DeleteAll());
  EXPECT_EQ(list.GetRecordCount(), 0);
  // Emptying a table that is already empty succeeds too.
  EXPECT_TRUE(list.DeleteAll());
  // With six fields the header takes 32 + 6 * 32 + 1 = 225 bytes and a record 92. A single record
  // left in the file would bring it to 317, so the limit shows that the rows are gone and not just
  // marked.
  EXPECT_LT(fs::file_size(path_), 300u);
}

TEST_F(ChargeListTest, DeviceSinkAppends) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  // Closed on purpose: the sink call has to open the table and leave it closed, as it found it.
  list.Close();
  devicelink::IChargeSink& sink = list;
  devicelink::ChargeEntry r;
  // The cut at the hash applies to device entries as well.
  r.number = "030#5";
  r.msnText = "12345";
  r.port = 3;
  r.units = 7;
  r.duration = 90;
  r.time = Local(2004, 6, 5, 12, 30, 0);
  sink.AppendRecord(r);
  EXPECT_FALSE(list.IsOpen());
  CChargeRecord rec;
  ASSERT_GT(list.ReadFirst(rec), 0);
  EXPECT_EQ(rec.GetNumber(), "030");
  EXPECT_EQ(rec.GetMsn(), "12345");
  EXPECT_EQ(rec.GetUnits(), 7u);
}

class ChargeListThreadTest : public ChargeListTest {};

TEST_F(ChargeListThreadTest, ReaderThreadAppendsWhileTheUiIterates) {
  CChargeList list;
  ASSERT_TRUE(list.Open(path_));
  constexpr int kRows = 200;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    // Starts lie a minute apart because DATUM keeps no seconds; closer ones would share a key.
    for (int i = 0; i < kRows; ++i)
      list.AppendRecord(
          devicelink::ChargeEntry{"", std::to_string(i), 1, 1, 1, Local(2004, 1, 1, 0, 0, 0) + i * 60});
    done = true;
  });
  int passes = 0;
  // The second condition guarantees one full pass even if the thread is done before the loop
  // begins.
  while (!done || passes == 0) {
    CChargeRecord rec;
    std::time_t last = 0;
    for (long n = list.ReadFirst(rec); n > 0; n = list.ReadNext(rec)) {
      // Holds during the appends too, because the year-first text sorts by time and new rows carry
      // later times than those before them.
      EXPECT_GE(rec.GetStartTime(), last);
      last = rec.GetStartTime();
    }
    ++passes;
  }
  reader.join();
  list.Close();
  // Counted after the join, when no append is outstanding. The walk along the tag must then find
  // the same 200 rows.
  EXPECT_EQ(list.GetRecordCount(), kRows);
  EXPECT_EQ(ReadAll(list).size(), static_cast<size_t>(kRows));
}

}  // namespace

namespace {

TEST(ChargeListFormatsTest, EnvironmentObjectGivesTheFormats) {
  // With no formats set, the duration form is taken from gpSystemInfo when there is one, and from
  // the built-in default otherwise.
  CChargeList::ResetFormats();
  CSystemInfo info("C");
  info.SetDurationFormat("%02ld.%02ld.%02ld");
  // The global points at a local object here, so it must be null again before the test returns.
  gpSystemInfo = &info;
  CChargeList list;
  EXPECT_EQ(list.FormatDuration(3725), "01.02.05");
  // A record that belongs to no list follows the same setting.
  EXPECT_EQ(CChargeRecord(0, 0, 61).FormatDuration(), "00.01.01");
  gpSystemInfo = nullptr;
  // The form is looked up at each call, so the default is back as soon as the object is gone.
  EXPECT_EQ(list.FormatDuration(3725), "1:02:05");
}

}  // namespace
