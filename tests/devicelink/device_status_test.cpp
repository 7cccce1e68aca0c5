/*
 * Pins how device result codes map to a message, an icon and a reported flag, and which codes
 * count as PIN errors.
 */
#include "devicelink/device_status.h"

#include <gtest/gtest.h>

namespace devicelink {
namespace {

TEST(DeviceStatusTest, ResultToMessage) {
  struct Row {
    int result;
    unsigned id;
    unsigned icon;
    int reported;
  };
  // A message does not imply a reported result: 5 and 255 carry one but report 0. Rows with id 0,
  // such as 11, 15, 254 and 256, border mapped codes and would catch a range that grew too wide.
  const Row rows[] = {
      {-5, 10950, kIconExclamation, 1},
      {-4, 10950, kIconExclamation, 1},
      {2, 10950, kIconExclamation, 1},
      {-3, 10900, kIconExclamation, 1},
      {-1, 10900, kIconExclamation, 1},
      {4, 10900, kIconExclamation, 1},
      {-2, 10901, kIconExclamation, 1},
      {1, 10103, kIconExclamation, 1},
      {3, 10101, kIconStop, 1},
      {5, 10905, kIconStop, 0},
      {255, 10905, kIconStop, 0},
      {12, 10106, kIconStop, 1},
      {13, 10107, kIconStop, 1},
      {14, 10108, kIconStop, 1},
      {0, 0, 0, 0},
      {-6, 0, 0, 0},
      {-7, 0, 0, 0},
      {6, 0, 0, 0},
      {11, 0, 0, 0},
      {15, 0, 0, 0},
      {254, 0, 0, 0},
      {256, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const StatusReport got = DeviceStatusReport(r.result);
    EXPECT_EQ(got.message_id, r.id) << r.result;
    EXPECT_EQ(got.icon, r.icon) << r.result;
    EXPECT_EQ(got.reported, r.reported) << r.result;
    EXPECT_EQ(ShowDeviceStatus(r.result), r.reported) << r.result;
  }
}

TEST(DeviceStatusTest, PinErrors) {
  // Runs below zero and beyond 255 to catch stray matches outside 12..14.
  for (int s = -10; s < 300; ++s) EXPECT_EQ(IsPinError(s), s == 12 || s == 13 || s == 14) << s;
}

}  // namespace
}  // namespace devicelink
