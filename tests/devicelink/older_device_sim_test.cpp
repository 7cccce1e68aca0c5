// An older device that stores MSNs only in the 240-byte per-port form and the
// ring circuit as four flags: the document's writes fall back to those forms
// against quarn-sim, which refuses the newer ones.
#include <gtest/gtest.h>

#include <cstdlib>

#include "configdata/config_settings.h"
#include "configdata/vrenny_port_blocks.h"
#include "devicelink/device_link.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "testsupport/quarn_sim_fixture.h"

namespace {

class OlderDeviceSimThreadTest : public ::testing::Test {
 protected:
  OlderDeviceSimThreadTest() {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
  }
  ~OlderDeviceSimThreadTest() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim{{"--msn-form", "per-port", "--ring-size", "4"}};
  CDeviceLink link;
  CVrennYPortBlocks blocks{link};
};

TEST_F(OlderDeviceSimThreadTest, MsnAndRingCircuitWritesFallBackToTheOlderForms) {
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(link.Identify(nullptr, 0), 1);
  CConfigSettings doc;
  doc.SetDevicePort(&blocks);
  doc.Msn()->m_Table.SetMsn("4711", 0);
  doc.Msn()->m_Table.AssignNumber(0, 0, "4711");
  const long writes = sim.Counter("writes");
  EXPECT_TRUE(doc.SetMsnTable());
  EXPECT_EQ(sim.Counter("writes") - writes, 2);  // the block form refused, then the per-port form
  EXPECT_EQ(sim.Control("get cfg.msn240").substr(0, 11), "OK 34373131");
  EXPECT_EQ(link.SetRingCircuit({1, 0, 1, 0}, {255, 0, 0, 0}), 1);
  EXPECT_EQ(sim.Control("get cfg.ring"), "OK 0100010000000000");
  link.Close();
}

}  // namespace
