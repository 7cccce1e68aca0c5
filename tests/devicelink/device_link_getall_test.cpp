// The whole configuration read from quarn-sim with the document's GetAll,
// changed, written back and read again, through the device object and the
// real libcapi20, also while the device loses and damages frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "configdata/config_settings.h"
#include "configdata/vrenny_port_blocks.h"
#include "devicelink/device_link.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "testsupport/quarn_sim_fixture.h"

namespace {

// Each parameter is the argument list the simulator is started with, so one test body runs both
// with and without frame faults. Member order matters: blocks holds on to link and scoped to
// clock, so each is declared after what it uses and destroyed before it.
class DeviceLinkGetAllThreadTest : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  DeviceLinkGetAllThreadTest() {
    // Set before InitPaths and before the test body creates its settings objects.
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
  }
  // Keeps the setting from leaking into later tests of the same process.
  ~DeviceLinkGetAllThreadTest() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  CDeviceLink link;
  CVrennYPortBlocks blocks{link};
};

TEST_P(DeviceLinkGetAllThreadTest, ReadWriteReadEndsEqual) {
  sim.args() = GetParam();
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(link.Identify(nullptr, 0), 1);

  CConfigSettings first;
  first.SetDevicePort(&blocks);
  ASSERT_TRUE(first.GetAll());
  // Change some fields of several blocks and write them back.
  auto& c = first.m_CtrlGeneral;
  for (int p = 0; p < 4; ++p) {
    // The result always differs from the value read (0 becomes 1, 1 becomes 0), so a write that
    // got lost cannot pass as equal.
    c.m_nPreferedDialtone[p] = (c.m_nPreferedDialtone[p] + 1) & 1;
    c.m_nCallWaitingTone[p] = static_cast<uint32_t>(p & 1);
    // Gives the ports 0x10, 0x20, 0x40 and 0x80, so mixed-up ports show.
    first.m_Controller.m_nCipMask[p] = 0x10u << p;
  }
  ASSERT_TRUE(first.SetEinstellungen());
  ASSERT_TRUE(first.SetRingLock());
  ASSERT_TRUE(first.SetInternalDiversions());

  // A fresh object shares only the port with the first, so its values have to come from the
  // device.
  CConfigSettings second;
  second.SetDevicePort(&blocks);
  ASSERT_TRUE(second.GetAll());
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(second.m_CtrlGeneral.m_nPreferedDialtone[p], c.m_nPreferedDialtone[p]) << p;
    EXPECT_EQ(second.m_CtrlGeneral.m_nCallWaitingTone[p], c.m_nCallWaitingTone[p]) << p;
    // Clip, ring circuit, ring lock time and the MSNs were not changed here; they must survive the
    // write-back as first read.
    EXPECT_EQ(second.m_CtrlGeneral.m_nClip[p], c.m_nClip[p]) << p;
    EXPECT_EQ(second.m_CtrlGeneral.m_nRingCircuit[p], c.m_nRingCircuit[p]) << p;
    EXPECT_EQ(second.m_Controller.m_nCipMask[p], first.m_Controller.m_nCipMask[p]) << p;
    EXPECT_EQ(second.m_Controller.m_nRingLockTime[p], first.m_Controller.m_nRingLockTime[p]) << p;
  }
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(second.Msn()->m_Table.GetMsn(k), first.Msn()->m_Table.GetMsn(k)) << k;
  link.Close();
}

// The empty list becomes the case Clean, the other LostFrames.
INSTANTIATE_TEST_SUITE_P(Faults, DeviceLinkGetAllThreadTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--drop", "10", "--corrupt", "10",
                                                                    "--seed", "3"}),
                         [](const auto& p) { return p.param.empty() ? std::string("Clean") : "LostFrames"; });

}  // namespace
