// The speed-dial list written to quarn-sim in record mode, with the device's
// answers late or lost: after the write reports success a clean read on a
// new link gives the list back; a write that cannot be stored is a failure.
// Also without a read of the list before the write.
#include <gtest/gtest.h>

#include <cstdlib>

#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "configdata/vrenny_port_blocks.h"
#include "devicelink/device_link.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "testsupport/quarn_sim_fixture.h"

namespace {

constexpr int kEntries = 2;

struct Case {
  const char* name;
  std::vector<std::string> args;
};

class SpeedDialSimThreadTest : public ::testing::TestWithParam<Case> {
 protected:
  SpeedDialSimThreadTest() {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
  }
  ~SpeedDialSimThreadTest() override {
    gpHotDialList = nullptr;
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
};

TEST_P(SpeedDialSimThreadTest, WrittenListReadsBackOrTheWriteFails) {
  sim.args() = GetParam().args;
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  CHotDialList list;
  gpHotDialList = &list;
  for (int i = 0; i < kEntries; ++i)
    list.SetEntry(i * 7, "030" + std::to_string(4711 + i), "PIZZA" + std::to_string(i));

  bool written = false;
  {
    CDeviceLink link;
    CVrennYPortBlocks blocks{link};
    ASSERT_EQ(link.Connect(0, 0, 1), 1);
    CConfigSettings doc;
    doc.SetDevicePort(&blocks);
    written = doc.SetKurzWahlListe();
    link.Close();
  }
  // Without faults the write must succeed: the mode is asked for first.
  if (GetParam().args.empty()) {
    EXPECT_TRUE(written);
  }
  if (!written) return;

  ASSERT_EQ(sim.Control("fault drop 0"), "OK");
  ASSERT_EQ(sim.Control("fault delay 0"), "OK");
  CDeviceLink link;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  std::array<devicelink::HotDialRecord, CVrennYPort::kHotDialEntries> table;
  ASSERT_EQ(link.GetHotDialList(table), 1);
  EXPECT_FALSE(link.IsHotDialBlockMode());
  for (int i = 0; i < kEntries; ++i) {
    EXPECT_EQ(devicelink::FieldText(table[i * 7].number), "030" + std::to_string(4711 + i)) << i;
    EXPECT_EQ(devicelink::FieldText(table[i * 7].vanity), list.GetVanity(i * 7)) << i;
  }
  link.Close();
}

INSTANTIATE_TEST_SUITE_P(Faults, SpeedDialSimThreadTest,
                         ::testing::Values(Case{"NoReadBefore", {}},
                                           Case{"LateAnswers",
                                                {"--delay", "40", "--delay-ms", "3150", "--seed", "5"}},
                                           Case{"LostAnswers", {"--drop", "25", "--seed", "11"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
