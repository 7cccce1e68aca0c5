// A firmware update and a music-on-hold update from a WAV file, chosen on the
// software page and run by the real main dialog against quarn-sim: the image
// the program built arrives whole, the progress page stays up while it goes,
// and exactly one result page follows. A damaged file is refused before any
// transfer; a device that stops taking the records ends on the failure page,
// never on the success page.
#include <platform/profile_store.h>

#include <algorithm>
#include <filesystem>

#include "software_flow_fixture.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;
using update_file::kMohRecordData;
using update_file::kMohRecordSize;
using update_file::kRecordHeader;

constexpr int kFirmwareDone = 60061;
constexpr int kMohDone = 60001;
constexpr int kUpdateFailed = 60107;

// A firmware file of `blocks` blocks of `bytes` bytes each for `device`, in
// records of at most 32 data bytes; `bad_block` gets a wrong checksum in its
// first data record. `records` receives what the program reads from it, and
// `lines` each block's records as the program sends them.
std::string FirmwareFile(const std::string& device, int blocks, size_t bytes, std::string* records,
                         int bad_block = -1, std::vector<std::vector<std::string>>* lines = nullptr) {
  CUpdateFileWriter w;
  w.HeaderLine(";", device);
  w.HeaderLine(";", "130102");
  for (int b = 0; b < blocks; ++b) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + b);
    w.Data(0x20000u * static_cast<uint32_t>(b + 1), data, 32);
    w.EndRecord();
    w.BlockEnd();
  }
  std::string text = w.Text();
  if (bad_block >= 0) {
    // The checksum of the block's second record (its first data record).
    size_t at = 0;
    for (int b = 0; b < bad_block; ++b) at = text.find(";block", at) + 1;
    at = text.find(':', text.find(':', at) + 1);
    const size_t end = text.find('\r', at);
    text[end - 1] = text[end - 1] == '0' ? '1' : '0';
  }
  const std::string path = std::string(std::getenv("HOME")) + "/firmware.dat";
  testsupport::WriteFileBytes(path, text);
  CUpdateFile file(path);
  file.LoadFile();
  records->clear();
  if (file.ReadFile() == 1) {
    for (int b = 0; b < file.GetBlockCount(); ++b) {
      auto block = file.GetBlock(b);
      records->append(block.begin(), block.end());
    }
    if (lines != nullptr) {
      lines->assign(static_cast<size_t>(file.GetBlockCount()), {});
      std::vector<uint8_t> line(288);
      for (int b = 0; b < file.GetBlockCount(); ++b) {
        uint32_t offset = 0;
        for (int n; (n = file.GetLine(b, line, offset)) >= 0;)
          (*lines)[static_cast<size_t>(b)].emplace_back(line.begin(), line.begin() + n);
      }
    }
  }
  return path;
}

// The device's stored update records of `type`, as hex.
std::string Received(testsupport::QuarnSim& sim, int type) {
  const std::string answer = sim.Control("get upd." + std::to_string(type));
  return answer.rfind("OK ", 0) == 0 ? answer.substr(3) : std::string();
}

class UpdateFlowTest : public SoftwareFlowFixture {
 protected:
  // Every progress report of the transfer arrived while the progress page
  // was shown and the menu locked, and at least one from within a block.
  void ExpectProgressPageThroughout() {
    ASSERT_FALSE(recorder_.progress.empty());
    for (size_t i = 0; i < recorder_.page_at_progress.size(); ++i) {
      EXPECT_EQ(recorder_.page_at_progress[i], shell::Eingabe::kSlotProgress) << "report " << i;
      EXPECT_EQ(recorder_.open_items_at_progress[i], 0) << "report " << i;
    }
    EXPECT_TRUE(std::any_of(recorder_.progress.begin(), recorder_.progress.end(),
                            [](int p) { return p > 0 && p < 100; }));
  }
  void ExpectOneResultPage(int type) {
    EXPECT_EQ(recorder_.meldungen[type], 1);
    int pages = 0;
    for (const auto& [t, n] : recorder_.meldungen) pages += n;
    EXPECT_EQ(pages, 1);
    // The menu is open again.
    EXPECT_FALSE(dlg_->GetMenu().IsLocked());
    EXPECT_GT(UpdateFlowRecorder::OpenItems(dlg_->GetMenu()), 0);
  }
  // The device takes the next `taken` records, then answers each one with
  // an error. Armed in the device before the transfer starts: the transfer
  // never waits for the UI, so a fault armed on a progress report it posted
  // could come after its last record.
  void RefuseRecordsAfter(int taken) {
    EXPECT_EQ(sim_.Control("fault status 91 2 20 " + std::to_string(taken)), "OK");
  }
};

TEST_F(UpdateFlowTest, FirmwareReachesTheDeviceBehindTheProgressPage) {
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  const std::string device = gpSettings->m_Version.m_strController;
  ASSERT_FALSE(device.empty());
  const std::string before = gpSettings->m_Version.m_strVersion;
  ASSERT_NE(before, kUpdatedVersion);
  std::string records;
  const std::string path = FirmwareFile(device, 2, 640, &records);
  ASSERT_FALSE(records.empty());

  ASSERT_NO_FATAL_FAILURE(InstallFirmware(path));
  EXPECT_EQ(Current(), shell::Eingabe::kSlotProgress);
  ASSERT_TRUE(EndsOn(kMeldungSuccess));

  ASSERT_FALSE(dialogs_.file_requests().empty());
  EXPECT_TRUE(dialogs_.file_requests().back().open);
  EXPECT_EQ(dialogs_.file_requests().back().filter, "Update (*.dat)|*.dat||");
  EXPECT_EQ(gpSettings->m_Files.m_strUpdateFile, path);
  // Every record of both blocks, in the program's order, and a restart after each.
  EXPECT_EQ(Received(sim_, 1), testsupport::ControlHex(records));
  EXPECT_GE(sim_.Counter("update_inits"), 2);
  EXPECT_EQ(sim_.Counter("restarts"), 2);
  ExpectProgressPageThroughout();
  EXPECT_EQ(recorder_.results, (std::vector<std::pair<int, int>>{{2, kFirmwareDone}}));
  ExpectOneResultPage(kMeldungSuccess);
  // The device was identified again: the document knows its new firmware.
  EXPECT_EQ(gpSettings->m_Version.m_strVersion, kUpdatedVersion);
  // The success page leads back to the overview.
  Post(BTN_OK, 1, 0);
  RunArmedCommand();
  EXPECT_EQ(Current(), kSlotOverview);
}

TEST_F(UpdateFlowTest, DamagedFirmwareIsRefusedBeforeAnyTransfer) {
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  std::string records;
  const std::string path = FirmwareFile(gpSettings->m_Version.m_strController, 2, 640, &records, 1);
  ASSERT_TRUE(records.empty());  // the checksum error in the second block

  ASSERT_NO_FATAL_FAILURE(InstallFirmware(path));
  ASSERT_TRUE(EndsOn(kMeldungInvalidFile));
  EXPECT_EQ(sim_.Counter("update_inits"), 0);
  EXPECT_EQ(sim_.Counter("update_lines"), 0);
  EXPECT_TRUE(recorder_.results.empty());
  ExpectOneResultPage(kMeldungInvalidFile);
}

TEST_F(UpdateFlowTest, FirmwareRefusedByTheDeviceEndsOnTheFailurePage) {
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  const std::string before = gpSettings->m_Version.m_strVersion;
  std::string records;
  std::vector<std::vector<std::string>> lines;
  const std::string path = FirmwareFile(gpSettings->m_Version.m_strController, 2, 1280, &records, -1, &lines);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_GT(lines[1].size(), 5u);
  // Refused from the sixth record of the second block on.
  RefuseRecordsAfter(static_cast<int>(lines[0].size()) + 5);
  std::string taken;
  for (const std::string& line : lines[0]) taken += line;
  for (size_t i = 0; i < 5; ++i) taken += lines[1][i];

  ASSERT_NO_FATAL_FAILURE(InstallFirmware(path));
  ASSERT_TRUE(EndsOn(kMeldungFailure));
  // The first block arrived whole, the second not.
  const std::string received = Received(sim_, 1);
  const std::string all = testsupport::ControlHex(records);
  const std::string first_block = all.substr(0, all.size() / 2);
  EXPECT_LT(received.size(), all.size());
  EXPECT_GT(received.size(), first_block.size());
  EXPECT_EQ(received.substr(0, first_block.size()), first_block);
  EXPECT_EQ(received, testsupport::ControlHex(taken));
  ExpectProgressPageThroughout();
  EXPECT_EQ(recorder_.results, (std::vector<std::pair<int, int>>{{0, kUpdateFailed}}));
  ExpectOneResultPage(kMeldungFailure);
  EXPECT_EQ(gpSettings->m_Version.m_strVersion, before);
}

struct MohCase {
  const char* name;
  std::vector<int> clicks;  // radios of the music-on-hold dialog
  uint8_t marker[4];        // the first four data bytes of the image
  size_t samples;           // companded samples of the one-second WAV
};
void PrintTo(const MohCase& c, std::ostream* os) {
  *os << c.name;
}

class MusicOnHoldFlowTest : public UpdateFlowTest, public ::testing::WithParamInterface<MohCase> {};

// Data byte `d` of a music-on-hold image: 255 to a record, the 65,536th in
// the record at 0xFFFF.
uint8_t DataByte(const std::string& image, size_t d) {
  return static_cast<uint8_t>(
      image[d / kMohRecordData * kMohRecordSize + kRecordHeader + d % kMohRecordData]);
}

TEST_P(MusicOnHoldFlowTest, ReachesTheDeviceAsTheProgramBuiltIt) {
  if (!HaveSox()) GTEST_SKIP() << kNoSox;
  const MohCase& c = GetParam();
  const std::string wav = SoxWave("musik.wav");
  ASSERT_FALSE(wav.empty());
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  ASSERT_NO_FATAL_FAILURE(SendMusicOnHold(wav, c.clicks));
  EXPECT_EQ(Current(), shell::Eingabe::kSlotProgress);
  ASSERT_TRUE(EndsOn(kMeldungSuccess));

  ASSERT_FALSE(dialogs_.file_requests().empty());
  EXPECT_EQ(dialogs_.file_requests().back().filter, "Wave (*.wav)|*.wav||");
  EXPECT_EQ(gpSettings->m_Files.m_strWave[0], wav);
  const std::string image = testsupport::ReadFileBytes(fs::path(gProfile.GetCommonFolder()) / "MOH.dat");
  ASSERT_EQ(image.size(), update_file::kMohImageSize);
  EXPECT_EQ(Received(sim_, 5), testsupport::ControlHex(image));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(DataByte(image, i), c.marker[i]) << i;
  // The quality chosen is the converter's rate: samples up to there, silence after.
  size_t last = 0;
  for (size_t d = 0; d < update_file::kMohSampleBytes; ++d)
    if (DataByte(image, d) != update_file::kFillByte) last = d;
  EXPECT_LT(last, c.samples);
  EXPECT_GT(last + 20, c.samples);
  ExpectProgressPageThroughout();
  EXPECT_EQ(recorder_.results, (std::vector<std::pair<int, int>>{{5, kMohDone}}));
  ExpectOneResultPage(kMeldungSuccess);
}

INSTANTIATE_TEST_SUITE_P(Choices, MusicOnHoldFlowTest,
                         ::testing::Values(MohCase{"BetterWithoutPause", {}, {0xAB, 0xAB, 0xAA, 0xAA}, 8000},
                                           MohCase{"NormalWithPause",
                                                   {DlgWartemusik::kNormalId, DlgWartemusik::kPauseId},
                                                   {0xAA, 0xAA, 0xAA, 0xAA},
                                                   4000}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UpdateFlowTest, MusicOnHoldRefusedByTheDeviceEndsOnTheFailurePage) {
  if (!HaveSox()) GTEST_SKIP() << kNoSox;
  const std::string wav = SoxWave("musik.wav");
  ASSERT_FALSE(wav.empty());
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  RefuseRecordsAfter(20);
  ASSERT_NO_FATAL_FAILURE(SendMusicOnHold(wav));
  ASSERT_TRUE(EndsOn(kMeldungFailure));

  const std::string image = testsupport::ReadFileBytes(fs::path(gProfile.GetCommonFolder()) / "MOH.dat");
  EXPECT_LT(Received(sim_, 5).size(), testsupport::ControlHex(image).size());
  ExpectProgressPageThroughout();
  EXPECT_EQ(recorder_.results, (std::vector<std::pair<int, int>>{{0, kUpdateFailed}}));
  ExpectOneResultPage(kMeldungFailure);
}

}  // namespace
}  // namespace pages::testing
