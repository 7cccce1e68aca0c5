// How the request engine reports a non-zero result: the message id and icon
// handed to platform::ShowMessageId, and whether it counts as reported.
#pragma once

namespace devicelink {

constexpr unsigned kIconStop = 0x10;
constexpr unsigned kIconExclamation = 0x30;

struct StatusReport {
  unsigned message_id;  // 0: nothing is shown
  unsigned icon;
  int reported;  // the value ShowDeviceStatus returns
};

StatusReport DeviceStatusReport(int result);
// Shows the result's message (if any) and returns whether it reported.
int ShowDeviceStatus(int result);
// PIN missing, rejected or timed out.
bool IsPinError(int status);

}  // namespace devicelink
