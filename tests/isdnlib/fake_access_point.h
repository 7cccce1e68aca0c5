// A scripted Bluetooth access point behind the fake CAPI: answers the
// supported-services request, the wake-up INFO_REQ and the functions 0 to 10
// as the telephone system does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fake_capi.h"

namespace fake {

struct AccessPointState {
  std::string name = "Quarn R 7";
  BYTE address[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  WORD visibility = 900;
  WORD acceptAll = 0;
  WORD isdnAllowed = 1;
  std::string pin = "0000";
  std::vector<std::pair<Bytes, std::string>> clients = {{{1, 1, 1, 1, 1, 1}, "Handy"},
                                                        {{2, 2, 2, 2, 2, 2}, "PDA"}};
  std::vector<Bytes> statistics;  // raw records of 42 bytes
  WORD lmpVersion = 1, lmpSubversion = 0x20B, hciVersion = 1, firmware = 0x0312;
  DWORD services = 0xFF;
  bool answerInfoReq = true;
};

// Installs the access point as `capi`'s responder; `state` must outlive it.
void InstallAccessPoint(FakeCapi& capi, AccessPointState& state);

// The device-information record the access point sends for function 10.
Bytes DeviceRecord(const AccessPointState& state);
// One 42-byte statistics record.
Bytes StatisticsRecord(BYTE addressByte, DWORD duration);

}  // namespace fake
