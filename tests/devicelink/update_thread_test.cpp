/*
 * Runs CUpdateThread::ThreadProc directly on the test's thread, with a fake device link, a
 * recording notifier and a virtual clock. The update file is written first and given to the
 * CUpdateThread, whose run sends the blocks record by record through UpdateLine, with
 * announcements and waits or link rebuilds around them. Afterwards the tests compare the order of
 * the link calls, the records received and the results reported. As waiting only moves the virtual
 * clock, long timeouts are checked to the exact millisecond without real delay.
 */
#include "devicelink/update_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "devicelink/capi_exception.h"
#include "platform/clock.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;
using platform::Clock;

// A device link whose answers the test sets; every call is logged, and the
// calls that wait on the device take virtual time as the device would.
class FakeLink : public CUpdateLink {
 public:
  explicit FakeLink(bool capi) : capi_(capi) {}

  bool IsCapiMode() override { return capi_; }
  bool IsBluetooth() override { return bluetooth; }
  // The quiet announcement is what the CAPI runs use, while the runs without CAPI use InitUpdate.
  // The different log texts let a test tell which one was chosen.
  bool InitUpdateQuiet(uint32_t type) override {
    Log("announce quiet " + std::to_string(type));
    Clock::Default().Sleep(Clock::Duration(announce_ms));
    return announce_ok;
  }
  bool InitUpdate(uint32_t type) override {
    Log("announce " + std::to_string(type));
    return announce_ok;
  }
  bool UpdateLine(const uint8_t* record, size_t length) override {
    // The bytes are copied because the pointer belongs to the caller. Records are kept apart from
    // `calls`, so the expected call lists need not name each record.
    records.emplace_back(record, record + length);
    // The record is already stored when the count is compared, so the failing one is part of
    // `records`. The size is at least 1 here, which is why 0 never fails.
    return records.size() != fail_at_record;
  }
  bool ResetController(bool) override {
    Log("reset");
    return true;
  }
  bool WaitNextUpdBlockReady() override {
    Log("wait block");
    Clock::Default().Sleep(Clock::Duration(500));
    return true;
  }
  void CloseCapiChannel() override { Log("close channel"); }
  void DisconnectRemote() override { Log("disconnect"); }
  bool WaitCapiReady() override {
    Log("wait capi");
    return true;
  }
  void ConnectRemote() override {
    Log("connect");
    // The call is logged before the throw and so still shows in the call list.
    if (connect_throws) throw CCapiException(1, 0);
  }
  bool ReconnectCapi() override {
    Log("reconnect");
    return reconnect_ok;
  }
  bool Identify() override {
    Log("identify");
    return identify_ok;
  }

  void Log(const std::string& call) { calls.push_back(call); }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  bool capi_;
  bool bluetooth = false;
  bool announce_ok = true;
  int announce_ms = 0;
  bool connect_throws = false;
  bool reconnect_ok = true;
  bool identify_ok = true;
  size_t fail_at_record = 0;  // 1-based; 0 never
  std::vector<std::string> calls;
  std::vector<std::vector<uint8_t>> records;
};

class RecordingNotify : public CUpdateNotify {
 public:
  void Status(const std::string& text) override { status.push_back(text); }
  void Progress(int percent) override { progress.push_back(percent); }
  // Results are collected, not overwritten, so a result reported twice fails the comparison with a
  // list of one.
  void Result(int code, uint32_t text_id) override { results.emplace_back(code, text_id); }
  void Finished(bool q) override {
    finished = true;
    quit = q;
  }
  std::vector<std::string> status;
  std::vector<int> progress;
  std::vector<std::pair<int, uint32_t>> results;
  bool finished = false;
  bool quit = false;
};

// An update file of `blocks` blocks of `records` 16-byte records each.
std::string WriteUpdateFile(const std::string& title, int blocks, int records, bool bad_last_block = false) {
  CUpdateFileWriter w;
  w.HeaderLine(";", title);
  w.HeaderLine(";", "050412");
  for (int b = 0; b < blocks; ++b) {
    // The data of block b starts with the value b, which shows in the received records which block
    // they came from.
    std::vector<uint8_t> data(16 * records);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + b);
    // Each block lies in a 64 KiB range of its own, so each one opens with a segment record. A
    // block of 3 data records therefore sends 4.
    w.Data(0x10000u * (b + 1), data, 16);
    w.BlockEnd();
  }
  std::string text = w.Text();
  if (bad_last_block) {
    // Data records hold 16 bytes and begin with ":10", so the last match is the last data record.
    // Nine characters of colon, length, address and type come before the data; at + 10 is the
    // second digit of the first data byte. The checksum is left alone and no longer fits.
    const size_t at = text.rfind(":10");
    text[at + 10] = text[at + 10] == '0' ? '1' : '0';  // damages the last record's data
  }
  // Every call writes the same path, so a test finishes with one CUpdateThread before it writes
  // the next file.
  const fs::path path = fs::path(getenv("HOME")) / "update.dat";
  testsupport::WriteFileBytes(path, text);
  return path.string();
}

// The member order matters: `scoped` refers to `clock` and is destroyed before it. A test creates
// the harness first, so that the sleeps of the fake link and of the thread run on the virtual
// clock.
struct Harness {
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  RecordingNotify notify;
};

// The table needs no restart: nothing is called on the link after the last block, neither a wait
// nor a reset nor an identification.
TEST(UpdateThreadTest, LcrTableEndsRightAfterItsLastBlock) {
  Harness run;
  FakeLink link(false);
  CUpdateThread t(&run.notify, WriteUpdateFile("ZEVRIN4", 2, 3), CUpdateThread::kLcrTable);
  t.m_bShowProgress = true;
  EXPECT_EQ(CUpdateThread::ThreadProc(&t, &link), 1);
  EXPECT_EQ(run.notify.results, (std::vector<std::pair<int, uint32_t>>{{2, 60000}}));
  // Segment record + 3 data records per block, in order.
  ASSERT_EQ(link.records.size(), 8u);
  EXPECT_EQ(link.records[0][3], 0x02);
  EXPECT_EQ(link.records[1][4], 0x00);
  // Index 5 follows the four records of the first block and the segment record of the second.
  EXPECT_EQ(link.records[5][4], 0x01);  // block 2's first data byte
  EXPECT_EQ(link.calls, (std::vector<std::string>{"announce 4", "wait block", "announce 4"}));
  EXPECT_EQ(link.Count("identify"), 0);
  EXPECT_TRUE(run.notify.finished);
  EXPECT_FALSE(run.notify.quit);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.GetUpdateFile(), nullptr);  // the file is released with the result
}

TEST(UpdateThreadTest, FirmwareWaitsForTheRestartAndIdentifies) {
  Harness run;
  FakeLink link(true);
  CUpdateThread t(&run.notify, WriteUpdateFile("V!Y-V3", 2, 2), CUpdateThread::kFirmware);
  t.m_bShowProgress = true;
  CUpdateThread::ThreadProc(&t, &link);
  EXPECT_EQ(run.notify.results, (std::vector<std::pair<int, uint32_t>>{{2, 60061}}));
  // Between the blocks and after the last one the CAPI link is rebuilt, and
  // each time the device is identified again: between the blocks before the
  // next announcement.
  const std::vector<std::string> rebuild = {"close channel", "disconnect", "wait capi",
                                            "connect",       "reconnect",  "identify"};
  std::vector<std::string> expected = {"announce quiet 1"};
  expected.insert(expected.end(), rebuild.begin(), rebuild.end());
  expected.push_back("announce quiet 1");
  expected.insert(expected.end(), rebuild.begin(), rebuild.end());
  EXPECT_EQ(link.calls, expected);
  // 2 s between the blocks, then the restart wait of whole seconds with its progress.
  ASSERT_GE(run.clock.Now().count(), 2000 + 1000);
  // The calls of the fake take no time in this run, so the clock shows just the thread's own
  // waits. What is left after the 2 s between the blocks is the restart wait.
  const long long restart_ms = run.clock.Now().count() - 2000;
  EXPECT_EQ(restart_ms % 1000, 0);
  EXPECT_EQ(run.notify.progress.back(), 0);
}

TEST(UpdateThreadTest, AnnouncementRetriedForThirtySecondsWithTheLinkRebuilt) {
  Harness run;
  FakeLink link(true);
  link.announce_ok = false;
  CUpdateThread t(&run.notify, WriteUpdateFile("V!Y-V3", 1, 1), CUpdateThread::kFirmware);
  CUpdateThread::ThreadProc(&t, &link);
  EXPECT_EQ(run.notify.results, (std::vector<std::pair<int, uint32_t>>{{0, 60107}}));
  // Every failed announcement is followed by a rebuild of 2 s, and 15 of them use up the 30 s. The
  // first announcement needs no identification before it and the last rebuild gets no further
  // announcement, which leaves 14 identifications.
  EXPECT_EQ(link.Count("announce quiet 1"), 15);  // each rebuild takes 2 s
  EXPECT_EQ(link.Count("reconnect"), 15);
  EXPECT_EQ(link.Count("identify"), 14);  // on each rebuilt link, before its announcement
  EXPECT_TRUE(link.records.empty());
  EXPECT_EQ(run.clock.Now().count(), 30000);
}

TEST(UpdateThreadTest, WithoutProgressFlagOnlyTheBlockStartsAreReported) {
  Harness run;
  FakeLink link(false);
  CUpdateThread t(&run.notify, WriteUpdateFile("V!Y-V3", 3, 40), CUpdateThread::kLcrTable);
  CUpdateThread::ThreadProc(&t, &link);
  // One 0 for each of the three blocks; the 40 records in a block report nothing without the flag.
  EXPECT_EQ(run.notify.progress, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(run.notify.status.empty());

  Harness shown;
  FakeLink link2(false);
  CUpdateThread t2(&shown.notify, WriteUpdateFile("V!Y-V3", 1, 40), CUpdateThread::kLcrTable);
  t2.m_bShowProgress = true;
  CUpdateThread::ThreadProc(&t2, &link2);
  EXPECT_GT(shown.notify.progress.size(), 10u);
  // No virtual time passes during the records, so one status text gets through.
  ASSERT_EQ(shown.notify.status.size(), 1u);
  // Only the first 48 characters are compared: the two right-aligned block numbers and the start
  // of the sentence.
  EXPECT_EQ(shown.notify.status[0].substr(0, 48), "Block      1 von      1 wird an die Anlage gesch");
}

TEST(UpdateThreadTest, FailedRecordResetsTheDeviceAndReportsOnce) {
  Harness run;
  FakeLink link(false);
  // The third record is the second data record of the first block, after the segment record.
  // Nothing may be sent after it, so the second block never starts.
  link.fail_at_record = 3;
  CUpdateThread t(&run.notify, WriteUpdateFile("V!Y-V3", 2, 4), CUpdateThread::kFirmware);
  CUpdateThread::ThreadProc(&t, &link);
  EXPECT_EQ(run.notify.results, (std::vector<std::pair<int, uint32_t>>{{0, 60107}}));
  EXPECT_EQ(link.Count("reset"), 1);
  EXPECT_EQ(link.records.size(), 3u);
}

TEST(UpdateThreadTest, ResultsOfTheRestart) {
  struct Case {
    const char* name;
    uint32_t type;
    bool bluetooth, connect_throws, reconnect_ok, identify_ok;
    int code;
    uint32_t text;
    bool quit;
  };
  // All blocks have been sent when these failures happen, so the code is 1, while a failed
  // transfer reports 0 with the same text id. A lost reconnection over Bluetooth is a case of its
  // own: code 4, and the notifier is told to quit. An exception from ConnectRemote must end in a
  // normal result and not leave ThreadProc.
  const Case cases[] = {
      {"music on hold done", CUpdateThread::kMusicOnHold, false, false, true, true, 5, 60001, false},
      {"not identified", CUpdateThread::kFirmware, false, false, true, false, 1, 60107, false},
      {"connect throws", CUpdateThread::kFirmware, false, true, true, true, 1, 60107, false},
      {"not reconnected", CUpdateThread::kFirmware, false, false, false, true, 1, 60107, false},
      {"bluetooth lost", CUpdateThread::kFirmware, true, false, false, true, 4, 60062, true},
  };
  for (const auto& c : cases) {
    // A new harness for each case starts with an empty result list and the clock at zero.
    Harness run;
    FakeLink link(true);
    link.bluetooth = c.bluetooth;
    link.connect_throws = c.connect_throws;
    link.reconnect_ok = c.reconnect_ok;
    link.identify_ok = c.identify_ok;
    CUpdateThread t(&run.notify, WriteUpdateFile("V!Y-V3", 1, 1), c.type);
    CUpdateThread::ThreadProc(&t, &link);
    EXPECT_EQ(run.notify.results, (std::vector<std::pair<int, uint32_t>>{{c.code, c.text}})) << c.name;
    EXPECT_EQ(run.notify.quit, c.quit) << c.name;
  }
}

TEST(UpdateThreadTest, CheckUpdateFile) {
  Harness run;
  CUpdateThread none(&run.notify, (fs::path(getenv("HOME")) / "missing.dat").string(),
                     CUpdateThread::kFirmware);
  // The codes are those of the update file check: 0 unreadable, 1 another device type, 2 not
  // newer, 3 newer. The device version ends in a dot here, the same form the file's own version
  // has.
  EXPECT_EQ(none.CheckUpdateFile("V!Y-V3", "05.04.11."), 0);
  CUpdateThread other(&run.notify, WriteUpdateFile("V!Y-V2", 1, 1), CUpdateThread::kFirmware);
  EXPECT_EQ(other.CheckUpdateFile("V!Y-V3", "05.04.11."), 1);
  CUpdateThread newer(&run.notify, WriteUpdateFile("V!Y-V3", 1, 1), CUpdateThread::kFirmware);
  EXPECT_EQ(newer.CheckUpdateFile("V!Y-V3", "05.04.11."), 3);
  EXPECT_EQ(newer.CheckUpdateFile("V!Y-V3", "05.04.12."), 2);
  CUpdateThread damaged(&run.notify, WriteUpdateFile("V!Y-V3", 3, 2, true), CUpdateThread::kFirmware);
  // Only the third block is damaged, yet the file counts as unreadable, so no part of it would be
  // offered as an update.
  EXPECT_EQ(damaged.CheckUpdateFile("V!Y-V3", "05.04.11."), 0);
  // A file that never finished reading is waited for 10 s, then fails.
  FakeLink link(false);
  CUpdateThread::ThreadProc(&damaged, &link);
  // A file that could not be read ends with the same code and text id as a failed transfer.
  EXPECT_EQ(run.notify.results.back(), (std::pair<int, uint32_t>{0, 60107}));
  EXPECT_EQ(run.clock.Now().count(), 11000);
}

}  // namespace
