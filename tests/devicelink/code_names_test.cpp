// The name tables of the codes, statuses and states traces print: every
// value has its own name, and the names lead back to the values.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devicelink/capi_application.h"
#include "devicelink/capi_connection_table.h"
#include "devicelink/device_codes.h"

namespace {

TEST(CodeNamesTest, EveryDeviceCodeHasItsOwnName) {
  std::set<std::string> names;
  int named = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string name = devicelink::DeviceCodeName(static_cast<uint8_t>(code));
    if (name == "?") continue;
    ++named;
    EXPECT_TRUE(names.insert(name).second) << name;
    // The family the name says is the family of the code.
    const char* family = devicelink::IsRequestCode(static_cast<uint8_t>(code))      ? "req"
                         : devicelink::IsResponseCode(static_cast<uint8_t>(code))   ? "rsp"
                         : devicelink::IsIndicationCode(static_cast<uint8_t>(code)) ? "ind"
                                                                                    : "cnf";
    EXPECT_EQ(name.substr(0, 3), family) << name;
  }
  EXPECT_EQ(named, 80);  // every code of the protocol
  EXPECT_STREQ(devicelink::DeviceCodeName(reqGetPreferedDialtone), "reqGetPreferedDialtone");
  EXPECT_STREQ(devicelink::DeviceCodeName(0x3F), "?");
}

TEST(CodeNamesTest, StatusesAndStates) {
  EXPECT_STREQ(devicelink::DeviceStatusName(kStatusPinTimeout), "PIN timed out");
  EXPECT_STREQ(devicelink::DeviceStatusName(kResultBadFrame), "bad frame");
  EXPECT_STREQ(devicelink::DeviceStatusName(99), "device error");
  EXPECT_STREQ(CCapiConnection::StateName(CCapiConnection::kB3Active), "B3 active");
  EXPECT_STREQ(CCapiConnection::StateName(7), "unknown");
  EXPECT_STREQ(CCapiApplication::StateName(CCapiApplication::kListening), "listening");
  EXPECT_STREQ(CCapiApplication::StateName(6), "unknown");
}

}  // namespace
