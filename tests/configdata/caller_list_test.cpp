// The caller list over its table: the DATUM forms and their normalisation,
// slots, the format check and upgrade, index repair and appends from the
// device reader thread.
#include "configdata/caller_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Gives local time. With tm_isdst at -1, mktime decides itself whether summer time applies.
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

// Builds a table directly through the engine, past CCallDatabase, so that tests can store DATUM
// texts and field sets the class would not write itself. No tags are passed, so the index is left
// to the class.
void MakeTable(const std::string& path, const std::vector<Field4Info>& fields,
               const std::vector<std::vector<std::string>>& rows) {
  std::vector<Field4Info> list = fields;
  // The engine finds the end of the field list by an entry with a null name.
  list.push_back({nullptr, 0, 0, 0});
  Data4* d = d4create(&TableEngine(), path.c_str(), list.data(), nullptr);
  ASSERT_NE(d, nullptr);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), fields.size());
    d4appendStart(d, 0);
    for (size_t i = 0; i < row.size(); ++i) {
      Field4* f = d4field(d, fields[i].name);
      if (fields[i].type == 'N') {
        c4ltoa45(std::stol(row[i]), f4ptr(f), static_cast<int>(f4len(f)));
      } else {
        // Copied without a terminator and cut at the field width.
        std::memcpy(f4ptr(f), row[i].data(), std::min<size_t>(row[i].size(), f4len(f)));
      }
    }
    ASSERT_EQ(d4append(d), 0);
  }
  d4close(d);
}

const std::vector<Field4Info> kCurrent = {{"DATUM", 'C', 19, 0},
                                          {"SLOT", 'N', 1, 0},
                                          {"NUMMER", 'C', 30, 0},
                                          {"ENTG", 'N', 1, 0},
                                          {"MSN", 'C', 30, 0}};
// The form without MSN, which IsCurrentFormat rejects even when the table has no rows.
const std::vector<Field4Info> kOld = {
    {"DATUM", 'C', 19, 0}, {"SLOT", 'N', 1, 0}, {"NUMMER", 'C', 30, 0}, {"ENTG", 'N', 1, 0}};

class CallDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = home_.root() / "data";
    fs::create_directories(dir_);
    path_ = (dir_ / "Inccall.dbf").string();
  }

  // Reads in tag order until the record number is no longer positive. It closes the table at the
  // end, so a test that needs it open afterwards has to call Open again.
  std::vector<CCallRecord> ReadAll(CCallDatabase& db) {
    std::vector<CCallRecord> out;
    CCallRecord rec;
    for (long n = db.ReadFirst(rec); n > 0; n = db.ReadNext(rec)) out.push_back(rec);
    db.Close(false);
    return out;
  }

  testsupport::TempHome home_;
  fs::path dir_;
  std::string path_;
};

TEST_F(CallDatabaseTest, DatumFormsAndNormalisation) {
  MakeTable(path_, kCurrent,
            {{"12/05/2004 18/30/15", "3", "0301", "1", "Büro"},
             {"2004/05/12 18/30", "0", "0302", "0", ""},
             {"12/05/2004 1", "0", "0303", "0", ""},
             {"31/04/2004 10/00/00", "0", "0304", "0", ""},
             {"01/01/2004 25/61/00", "0", "0305", "0", ""}});
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  std::vector<CCallRecord> rows = ReadAll(db);
  ASSERT_EQ(rows.size(), 5u);
  // Tag order on the DATUM text.
  std::map<std::string, CCallRecord> by_number;
  // Tag order follows the DATUM text and mixes the two forms, so the rows are looked up by their
  // number instead of their place.
  for (const auto& r : rows) by_number.emplace(r.GetNumber(), r);
  // Day first: 12 May, not 5 December.
  EXPECT_EQ(by_number.at("0301").GetTime(), Local(2004, 5, 12, 18, 30, 15));
  // The column holds 3 but reads back as slot 1.
  EXPECT_EQ(by_number.at("0301").GetSlot(), 1u);
  EXPECT_EQ(by_number.at("0301").GetSlotMsn(), 0u);
  EXPECT_EQ(by_number.at("0301").GetFlag(), 1);
  EXPECT_EQ(by_number.at("0302").GetTime(), Local(2004, 5, 12, 18, 30, 0));
  EXPECT_EQ(by_number.at("0302").GetFlag(), 0);
  // The time breaks off after one digit, so the whole text is dropped for a fixed fallback of 1
  // January 2002, 12:00, and not even the readable date is kept.
  EXPECT_EQ(by_number.at("0303").GetTime(), Local(2002, 1, 1, 12, 0, 0));
  // April has 30 days, so the 31st carries over to 1 May.
  EXPECT_EQ(by_number.at("0304").GetTime(), Local(2004, 5, 1, 10, 0, 0));
  // The system rolls 25:61 into the next day.
  EXPECT_EQ(by_number.at("0305").GetTime(), Local(2004, 1, 2, 2, 1, 0));
}

TEST_F(CallDatabaseTest, RecordsWriteAndReadBack) {
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  db.Close(false);
  // The table is closed here: AddRecord opens it for itself and leaves it closed again. The later
  // date goes in first, so that file order cannot pass for tag order.
  ASSERT_TRUE(db.AddRecord(CCallRecord(Local(2004, 2, 1, 10, 0, 5), 3, "M\xfcller", "0891", 1)));
  ASSERT_TRUE(db.AddRecord(CCallRecord(Local(2004, 1, 1, 10, 0, 0), 0, "0892", 0)));
  EXPECT_EQ(db.GetRecordCount(), 2);
  EXPECT_FALSE(db.IsOpen());
  auto rows = ReadAll(db);
  ASSERT_EQ(rows.size(), 2u);
  // Ordered by the DATUM text (day first).
  EXPECT_EQ(rows[0].GetNumber(), "0892");
  EXPECT_EQ(rows[0].GetMsn(), "");
  EXPECT_EQ(rows[1].GetTime(), Local(2004, 2, 1, 10, 0, 5));
  EXPECT_EQ(rows[1].GetMsn(), "M\xfcller");
  EXPECT_EQ(rows[1].GetSlot(), 1u);
  EXPECT_EQ(rows[1].GetFlag(), 1);
  std::string bytes = testsupport::ReadFileBytes(path_);
  EXPECT_NE(bytes.find("01/02/2004 10/00/05"), std::string::npos);
  // 0xFC in Windows-1252 is 0x81 in CP850.
  EXPECT_NE(bytes.find("M\x81ller"), std::string::npos);
}

// Text is decoded by the table's language byte: CP850 (what this program
// writes, also for an unmarked table) or Windows-1252.
TEST_F(CallDatabaseTest, TextFollowsTheLanguageByte) {
  const struct {
    uint8_t language;
    const char* stored;
  } cases[] = {{0x02, "M\x81ller"}, {0x00, "M\x81ller"}, {0x03, "M\xFCller"}, {0x57, "M\xFCller"}};
  for (const auto& c : cases) {
    // The index goes together with its table, so that no case meets keys made for the table before
    // it.
    fs::remove(path_);
    fs::remove(dir_ / "Inccall.mdx");
    MakeTable(path_, kCurrent, {{"01/02/2004 10/00/00", "0", "1", "0", c.stored}});
    std::string bytes = testsupport::ReadFileBytes(path_);
    // Byte 29 of a dBASE header names the language driver. It is patched in the closed file,
    // before Open reads it.
    bytes[29] = static_cast<char>(c.language);
    testsupport::WriteFileBytes(path_, bytes);
    CCallDatabase db;
    ASSERT_TRUE(db.Open(path_));
    auto rows = ReadAll(db);
    ASSERT_EQ(rows.size(), 1u) << +c.language;
    EXPECT_EQ(rows[0].GetMsn(), "M\xFCller") << +c.language;
    // A row added to the table is written in its own code page.
    ASSERT_TRUE(db.AddRecord(CCallRecord(Local(2004, 3, 1, 10, 0, 0), 0, "1", "\xE4", 0)));
    // The letter is 0xE4 in Windows-1252 and 0x84 in CP850.
    EXPECT_NE(
        testsupport::ReadFileBytes(path_).find(c.language == 0x03 || c.language == 0x57 ? "\xE4" : "\x84"),
        std::string::npos)
        << +c.language;
  }
}

TEST_F(CallDatabaseTest, FormatCheck) {
  MakeTable(path_, kCurrent, {{"01/02/2004 10/00/00", "0", "1", "0", ""}});
  {
    CCallDatabase db;
    ASSERT_TRUE(db.Open(path_));
    EXPECT_TRUE(db.IsCurrentFormat());
    db.Close(false);
  }
  fs::remove(path_);
  fs::remove(dir_ / "Inccall.mdx");
  // Not the day-first form written now: upgraded, also with the MSN field.
  for (const char* datum : {"1/2/2004 10/00/00", "2004/02/01 10:00"}) {
    MakeTable(path_, kCurrent, {{datum, "0", "1", "0", ""}});
    {
      CCallDatabase db;
      ASSERT_TRUE(db.Open(path_));
      EXPECT_FALSE(db.IsCurrentFormat()) << datum;
      db.Close(false);
    }
    fs::remove(path_);
    fs::remove(dir_ / "Inccall.mdx");
  }
  MakeTable(path_, kOld, {});
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  EXPECT_FALSE(db.HasMsn());
  EXPECT_FALSE(db.IsCurrentFormat());
}

TEST_F(CallDatabaseTest, UpgradeCopiesThreeRowsInDateOrder) {
  MakeTable(path_, kOld,
            {{"2004/05/12 18/30", "1", "333", "0"},
             {"2002/01/01 00/00", "0", "111", "1"},
             {"2003/07/01 09/00", "0", "222", "0"}});
  std::string old_bytes = testsupport::ReadFileBytes(path_);
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  ASSERT_FALSE(db.IsCurrentFormat());
  // Upgrade returns the number of rows copied and leaves the new table open under the old name.
  EXPECT_EQ(db.Upgrade(), 3);
  // One pause of 250 for each of the percentages 0, 33 and 66, spent on the virtual clock.
  EXPECT_EQ(clock.Now().count(), 3 * 250);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_TRUE(db.HasMsn());
  auto rows = ReadAll(db);
  ASSERT_EQ(rows.size(), 3u);
  // The dates are rewritten day first as 01/01/2002, 01/07/2003 and 12/05/2004, so text order and
  // date order happen to agree for these rows.
  EXPECT_EQ(rows[0].GetNumber(), "111");
  EXPECT_EQ(rows[0].GetFlag(), 1);
  EXPECT_EQ(rows[1].GetNumber(), "222");
  EXPECT_EQ(rows[2].GetNumber(), "333");
  EXPECT_EQ(rows[2].GetTime(), Local(2004, 5, 12, 18, 30, 0));
  // The old rows are kept whole beside the new table.
  constexpr size_t kHeader = 32 + 4 * 32 + 1;
  // The skipped 161 bytes are the file header, four field descriptors and the end mark. The
  // records behind them must match byte for byte.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "Inccallold.dbf").substr(kHeader), old_bytes.substr(kHeader));
  EXPECT_FALSE(fs::exists(dir_ / "Inccallnew.dbf"));
  // ReadAll has closed the table, and the format check needs it open.
  ASSERT_TRUE(db.Open(path_));
  EXPECT_TRUE(db.IsCurrentFormat());
}

TEST_F(CallDatabaseTest, EmptyOldTableIsLeftAsItIs) {
  MakeTable(path_, kOld, {});
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  // With no rows there is nothing to copy, so the table is not set aside under the old-table name.
  EXPECT_EQ(db.Upgrade(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Inccallold.dbf"));
}

TEST_F(CallDatabaseTest, DamagedIndexIsRebuilt) {
  {
    CCallDatabase db;
    ASSERT_TRUE(db.Open(path_));
    ASSERT_TRUE(db.AddRecord(CCallRecord(Local(2004, 2, 1, 10, 0, 0), 0, "2", 0)));
    ASSERT_TRUE(db.AddRecord(CCallRecord(Local(2004, 1, 1, 10, 0, 0), 0, "1", 0)));
  }
  // The first database object is gone by now and no longer holds the files. Filling the index with
  // 0x01 leaves neither a usable header nor keys, so the order has to be built again from the
  // rows.
  testsupport::WriteFileBytes(dir_ / "Inccall.mdx", std::string(4096, '\x01'));
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  auto rows = ReadAll(db);
  ASSERT_EQ(rows.size(), 2u);
  // This row was stored second, so file order would put it last.
  EXPECT_EQ(rows[0].GetNumber(), "1");
}

TEST_F(CallDatabaseTest, DeleteAllAndTheSink) {
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  // Entries arriving through the interface land in the same table as records added directly.
  devicelink::ICallerSink& sink = db;
  sink.AddRecord({Local(2004, 3, 1, 0, 0, 0), 1, "msn", "0301", 0});
  sink.AddRecord({Local(2004, 3, 2, 0, 0, 0), 0, "", "0302", 1});
  EXPECT_EQ(db.GetRecordCount(), 2);
  CCallRecord rec;
  ASSERT_GT(db.ReadFirst(rec), 0);
  EXPECT_EQ(rec.GetMsn(), "msn");
  EXPECT_EQ(rec.GetSlot(), 1u);
  db.Close(false);
  ASSERT_TRUE(db.DeleteAll());
  EXPECT_EQ(db.GetRecordCount(), 0);
  // An empty path is refused.
  EXPECT_FALSE(db.Open(""));
}

TEST_F(CallDatabaseTest, DeleteAllReportsAFailedPack) {
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  db.AddRecord(CCallRecord(Local(2004, 3, 1, 0, 0, 0), 0, "0301", 0));
  db.AddRecord(CCallRecord(Local(2004, 3, 2, 0, 0, 0), 0, "0302", 0));
  {
    // Another program holds the table's append lock for longer than the pack waits.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The zero fill matters: F_OFD_SETLK wants l_pid to be 0, and l_start at 0 makes the lock
    // cover bytes 0 to 31.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 32;
    // A lock on the open file description conflicts with other locks even within one process. A
    // plain F_SETLK lock belongs to the process and would not hold off the database object tested
    // here.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    // Lets the wait for the lock pass on virtual time.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    EXPECT_FALSE(db.DeleteAll());
    ::close(fd);
  }
  // The failed call leaves the table closed with both rows still counted. Once the lock is gone,
  // the same call succeeds.
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.GetRecordCount(), 2);
  EXPECT_TRUE(db.DeleteAll());
  EXPECT_EQ(db.GetRecordCount(), 0);
}

class CallDatabaseThreadTest : public CallDatabaseTest {};

TEST_F(CallDatabaseThreadTest, ReaderThreadAppendsWhileTheUiIterates) {
  CCallDatabase db;
  ASSERT_TRUE(db.Open(path_));
  db.Close(false);
  constexpr int kRows = 200;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < kRows; ++i)
      db.AddRecord(CCallRecord(Local(2004, 1, 1, 0, 0, 0) + i, 0, std::to_string(i), 0));
    done = true;
  });
  int passes = 0;
  // Makes at least one pass even when the thread finishes first, and otherwise goes on until its
  // last append is done.
  while (!done || passes == 0) {
    CCallRecord rec;
    size_t seen = 0;
    for (long n = db.ReadFirst(rec); n > 0; n = db.ReadNext(rec)) ++seen;
    // A pass may miss rows added behind its back, so an upper limit is all that holds before the
    // join.
    EXPECT_LE(seen, static_cast<size_t>(kRows));
    // Closing between passes means that an append can meet the table open or closed.
    db.Close(false);
    ++passes;
  }
  reader.join();
  // The record count and the walk along the tag must agree, which shows that no append lost its
  // row or its key.
  EXPECT_EQ(db.GetRecordCount(), kRows);
  EXPECT_EQ(ReadAll(db).size(), static_cast<size_t>(kRows));
}

}  // namespace
