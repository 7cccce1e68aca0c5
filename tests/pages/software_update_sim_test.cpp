// Firmware and music-on-hold updates asked for on the software page and run
// by the real main dialog against quarn-sim: a firmware file for another
// device is refused at once, a WAV file reaches the device as an update with
// one success panel, and a file that cannot be converted fails without any
// transfer.
#include <platform/profile_store.h>

#include <filesystem>

#include "software_flow_fixture.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;

using SoftwareUpdateSimTest = SoftwareFlowFixture;

TEST_F(SoftwareUpdateSimTest, FirmwareForAnotherDeviceIsRefusedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  CUpdateFileWriter w;
  w.HeaderLine(";", "Q!Z-X9");
  w.HeaderLine(";", "129999");
  const std::vector<uint8_t> data(64, 0x5A);
  w.Data(0x20000u, data);
  w.EndRecord();
  w.BlockEnd();
  const std::string path = Home() + "/fremd.dat";
  testsupport::WriteFileBytes(path, w.Text());

  ASSERT_NO_FATAL_FAILURE(InstallFirmware(path));
  EXPECT_TRUE(MeldungShown(kMeldungInvalidFile));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(sim_.Counter("update_inits"), 0);
}

TEST_F(SoftwareUpdateSimTest, MusicOnHoldReachesTheDeviceWithOneSuccessPanel) {
  if (!HaveSox()) GTEST_SKIP() << kNoSox;
  const std::string wav = SoxWave("musik.wav");
  ASSERT_FALSE(wav.empty());
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  ASSERT_NO_FATAL_FAILURE(SendMusicOnHold(wav));
  ASSERT_TRUE(EndsOn(kMeldungSuccess));
  EXPECT_EQ(recorder_.meldungen[kMeldungSuccess], 1);
  EXPECT_EQ(recorder_.meldungen[kMeldungFailure], 0);
  EXPECT_GE(sim_.Counter("update_inits"), 1);
  const std::string received = sim_.Control("get upd.5");
  EXPECT_EQ(received.rfind("OK ", 0), 0u) << received;
  EXPECT_GT(received.size(), 3u);
  EXPECT_TRUE(fs::exists(fs::path(gProfile.GetCommonFolder()) / "MOH.dat"));
}

TEST_F(SoftwareUpdateSimTest, UnconvertibleWaveFailsWithoutTransfer) {
  const std::string wav = Home() + "/kaputt.wav";
  testsupport::WriteFileBytes(wav, "RIFF\x10\x00\x00\x00WAVEjunkjunkjunk");
  ASSERT_NO_FATAL_FAILURE(OpenOnline());
  ASSERT_NO_FATAL_FAILURE(SendMusicOnHold(wav));
  ASSERT_TRUE(EndsOn(kMeldungFailure));
  EXPECT_EQ(recorder_.meldungen[kMeldungSuccess], 0);
  EXPECT_EQ(sim_.Counter("update_inits"), 0);
}

}  // namespace
}  // namespace pages::testing
