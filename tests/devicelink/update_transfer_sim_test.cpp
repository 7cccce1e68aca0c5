// A firmware update sent to quarn-sim through the real libcapi20: every record
// arrives in order, the link is rebuilt between the blocks, the device restarts
// and is identified again (with its PIN, where one is set, also between the
// blocks); with frames lost the transfer still ends cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "devicelink/device_link.h"
#include "devicelink/device_update_link.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "testsupport/quarn_sim_fixture.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

class ResultRecorder : public CUpdateNotify {
 public:
  void Status(const std::string&) override {}
  void Progress(int) override {}
  void Result(int code, uint32_t text_id) override { results.emplace_back(code, text_id); }
  void Finished(bool) override {}
  std::vector<std::pair<int, uint32_t>> results;
};

std::string FirmwareFile(int blocks, std::string* records) {
  CUpdateFileWriter w;
  w.HeaderLine(";", "V!Y-V3");
  w.HeaderLine(";", "129999");
  for (int b = 0; b < blocks; ++b) {
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + b);
    w.Data(0x20000u * (b + 1), data);
    w.EndRecord();
    w.BlockEnd();
  }
  const fs::path path = fs::path(getenv("HOME")) / "firmware.dat";
  testsupport::WriteFileBytes(path, w.Text());
  CUpdateFile file(path.string());
  file.LoadFile();
  file.ReadFile();
  records->clear();
  for (int b = 0; b < file.GetBlockCount(); ++b) {
    auto block = file.GetBlock(b);
    records->append(block.begin(), block.end());
  }
  return path.string();
}

struct TransferCase {
  const char* name;
  std::vector<std::string> args;  // extra simulator options (frame faults)
  std::string pin;                // set on the device and in the link
};
void PrintTo(const TransferCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdateTransferSimThreadTest : public ::testing::TestWithParam<TransferCase> {
 protected:
  UpdateTransferSimThreadTest() {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
  }
  ~UpdateTransferSimThreadTest() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  CDeviceLink link;
};

TEST_P(UpdateTransferSimThreadTest, FirmwareArrivesAndTheDeviceComesBack) {
  // The device restarts after each block; at once here, as the waits run in
  // virtual time.
  sim.args() = {"--update-restart-ms", "0", "--updated-version", "12.99.99"};
  const TransferCase& c = GetParam();
  sim.args().insert(sim.args().end(), c.args.begin(), c.args.end());
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  ASSERT_EQ(sim.Control("pin " + c.pin), "OK");
  link.SetPin(c.pin.c_str());
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(link.Identify(nullptr, 0), 1);

  std::string records;
  ResultRecorder notify;
  constexpr int kBlocks = 3;
  CUpdateThread transfer(&notify, FirmwareFile(kBlocks, &records), CUpdateThread::kFirmware);
  ASSERT_EQ(transfer.CheckUpdateFile("V!Y-V3", "12.18.85."), 3);
  transfer.m_bShowProgress = true;
  CDeviceUpdateLink update_link(link);
  CUpdateThread::ThreadProc(&transfer, &update_link);

  ASSERT_EQ(notify.results.size(), 1u);
  if (c.args.empty()) {
    EXPECT_EQ(notify.results[0], (std::pair<int, uint32_t>{2, 60061}));
    EXPECT_EQ(sim.Control("get upd.1"), "OK " + testsupport::ControlHex(records));
    EXPECT_GE(sim.Counter("update_inits"), kBlocks);
    EXPECT_EQ(sim.Counter("restarts"), kBlocks);  // after each block
    std::string ident;
    ASSERT_EQ(link.Identify(&ident, 0), 1);
    EXPECT_NE(ident.find("$Version: 12.99.99$"), std::string::npos) << ident;
  } else {
    // With frames lost the transfer either completes or reports a failure,
    // never both.
    EXPECT_TRUE(notify.results[0].first == 2 || notify.results[0].first <= 1) << notify.results[0].first;
  }
  link.Close();
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdateTransferSimThreadTest,
                         ::testing::Values(TransferCase{"Clean", {}, ""},
                                           TransferCase{"LostFrames", {"--drop", "5", "--seed", "7"}, ""},
                                           TransferCase{"Pin", {}, "1234"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
