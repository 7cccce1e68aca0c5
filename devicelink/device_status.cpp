/*
 * Maps a request result to a message, an icon and a reported value through one table. Results
 * without an entry, 0 among them, give message id 0, so nothing is shown and 0 is returned.
 */
#include "devicelink/device_status.h"

#include "platform/output.h"

namespace devicelink {

StatusReport DeviceStatusReport(int result) {
  switch (result) {
    case -5:
    case -4:
    case 2:
      return {10950, kIconExclamation, 1};
    case -3:
    case -1:
    case 4:
      return {10900, kIconExclamation, 1};
    case -2:
      return {10901, kIconExclamation, 1};
    case 1:
      return {10103, kIconExclamation, 1};
    case 3:
      return {10101, kIconStop, 1};
    // These results show a message but still return 0 as the reported value.
    case 5:
    case 255:
      return {10905, kIconStop, 0};
    case 12:
      return {10106, kIconStop, 1};
    case 13:
      return {10107, kIconStop, 1};
    case 14:
      return {10108, kIconStop, 1};
    default:
      return {0, 0, 0};
  }
}

int ShowDeviceStatus(int result) {
  const StatusReport r = DeviceStatusReport(result);
  if (r.message_id != 0) platform::ShowMessageId(r.message_id, r.icon);
  return r.reported;
}

bool IsPinError(int status) {
  return status == 12 || status == 13 || status == 14;
}

}  // namespace devicelink
