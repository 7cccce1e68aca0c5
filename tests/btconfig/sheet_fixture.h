// A property sheet connected to quarn-sim through the real libcapi20.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "btconfig/ap_page.h"
#include "btconfig/ap_wizard.h"
#include "btconfig/bt_config_app.h"
#include "btconfig/err_text_lib.h"
#include "btconfig/r7_strings.h"
#include "platform/clock.h"
#include "r7_test_util.h"
#include "testsupport/quarn_sim_fixture.h"

namespace r7test {

class SheetTest : public ::testing::Test {
 protected:
  SheetTest() : clock(std::chrono::milliseconds(50)), scoped(clock) {}
  ~SheetTest() override {
    sheet.reset();
    r7::SetModalRunner({});
  }

  void StartSim() {
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
  }
  // Shows a new sheet and waits until it has the device information.
  void StartSheet(int startPage = 0) {
    sheet = std::make_unique<r7::CApWizard>(r7::IDS_SHEET_CAPTION, nullptr, startPage, app, errText);
    sheet->show();
    ASSERT_TRUE(PumpUntil([&] { return sheet->m_ApData.m_nFirmwareVersion != 0 || sheet->Result() >= 0; }));
    ASSERT_LT(sheet->Result(), 0);
  }
  void StopSheet() {
    sheet->done(0);
    sheet.reset();
  }
  r7::CApPage* Page(int i) { return sheet->Page(i); }
  // Counts of `code` among the update codes that page `i` received.
  int Received(int i, WPARAM code) {
    int n = 0;
    for (WPARAM c : Page(i)->ReceivedCodes()) n += c == code ? 1 : 0;
    return n;
  }

  platform::VirtualClock clock;
  platform::ScopedClock scoped;
  testsupport::QuarnSim sim;
  ScriptedBoxes boxes;
  r7::CErrTextLib errText{ProgramDir()};
  r7::CBtConfigApp app{errText};
  std::unique_ptr<r7::CApWizard> sheet;
};

}  // namespace r7test
