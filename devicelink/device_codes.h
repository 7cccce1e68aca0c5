// Message codes of the device protocol and the code-family rules.
//
// The two high bits of a code give its family: 0x00-0x3F requests (answered by
// code + 0x40), 0x40-0x7F responses, 0x80-0xBF indications, 0xC0-0xFF
// confirmations (answer to an indication, code + 0x40). Names are the
// system's code names, misspellings included.
#pragma once

#include <cstdint>

constexpr uint8_t kDeviceAddress = 0xFF;

enum DeviceCode : uint8_t {
  reqGetMSN = 0x01,
  reqGetPreferedDialtone = 0x02,
  reqGetCallWaitingTone = 0x03,
  reqGetRingCircuit = 0x04,
  reqGetHotDialList = 0x05,
  reqGetDivertData = 0x06,
  reqGetCLIPCLIR = 0x07,
  reqGetExternalDiversion = 0x08,
  reqIdent = 0x09,
  reqGetCheckCode = 0x0A,
  reqGetChargeScore = 0x0B,
  reqGetMisc = 0x0C,
  reqGetISDNMisc = 0x0D,
  reqGetRingLock = 0x0E,
  reqGetSipRules = 0x0F,
  reqGetFlashData = 0x10,

  rspGetMSN = 0x41,
  rspGetPreferedDialtone = 0x42,
  rspGetCallWaitingTone = 0x43,
  rspGetRingCircuit = 0x44,
  rspGetHotDialList = 0x45,
  rspGetDivertData = 0x46,
  rspGetCLIPCLIR = 0x47,
  rspGetExternalDiversion = 0x48,
  rspIdent = 0x49,
  rspGetCheckCode = 0x4A,
  rspGetChargeScore = 0x4B,
  rspGetMisc = 0x4C,
  rspGetISDNMisc = 0x4D,
  rspGetRingLock = 0x4E,
  rspGetSipRules = 0x4F,
  rspGetFlashData = 0x50,

  indDial = 0x80,
  indSetMSN = 0x81,
  indSetPreferedDialtone = 0x82,
  indSetCallWaitingTone = 0x83,
  indSetRingCircuit = 0x84,
  indSetHotDialList = 0x85,
  indSetDivertData = 0x86,
  indSetCLIPCLIR = 0x87,
  indSetExternalDiversion = 0x88,
  indSettings = 0x89,
  indSetTestTone = 0x8A,
  indService = 0x8B,
  indSetMisc = 0x8C,
  indSetISDNMisc = 0x8D,
  indSetRingLock = 0x8E,
  indUpdateBlockInit = 0x90,
  indUpdateLine = 0x91,
  indStatus = 0xA0,
  indDisconnected = 0xA1,
  indWaitingCall = 0xA2,
  indNewChargeInformation = 0xA3,
  indDiverting = 0xA4,
  indExternalDiversion = 0xA5,
  indNextUpdBlockReady = 0xB0,

  cnfDial = 0xC0,
  cnfSetMSN = 0xC1,
  cnfSetPreferedDialtone = 0xC2,
  cnfSetCallWaitingTone = 0xC3,
  cnfSetRingCircuit = 0xC4,
  cnfSetHotDialList = 0xC5,
  cnfSetDivertData = 0xC6,
  cnfSetCLIPCLIR = 0xC7,
  cnfSetExternalDiversion = 0xC8,
  cnfSettings = 0xC9,
  cnfSetTestTone = 0xCA,
  cnfService = 0xCB,
  cnfSetMisc = 0xCC,
  cnfSetISDNMisc = 0xCD,
  cnfSetRingLock = 0xCE,
  cnfUpdateBlockInit = 0xD0,
  cnfUpdateLine = 0xD1,
  cnfStatus = 0xE0,
  cnfDisconnected = 0xE1,
  cnfWaitingCall = 0xE2,
  cnfNewChargeInformation = 0xE3,
  cnfDiverting = 0xE4,
  cnfExternalDiversion = 0xE5,
  cnfNextUpdBlockReady = 0xF0,
};

// Device statuses and the PC-side transport results.
enum DeviceStatus : int {
  kStatusOk = 0,
  kStatusPinMissing = 12,
  kStatusPinRejected = 13,
  kStatusPinTimeout = 14,
  kStatusNoHandler = 0xFF,
  kResultNoAnswer = -1,
  kResultWindowFull = -2,
  kResultSendRefused = -3,
  kResultFrameBuild = -4,
  kResultBadFrame = -5,
  kResultNoLink = -6,
};

namespace devicelink {

constexpr bool IsAnswerCode(uint8_t code) {
  return (code & 0x40) != 0;
}
constexpr bool IsIndicationFamily(uint8_t code) {
  return (code & 0x80) != 0;
}
constexpr bool IsRequestCode(uint8_t code) {
  return (code & 0xC0) == 0x00;
}
constexpr bool IsResponseCode(uint8_t code) {
  return (code & 0xC0) == 0x40;
}
constexpr bool IsIndicationCode(uint8_t code) {
  return (code & 0xC0) == 0x80;
}
constexpr bool IsConfirmationCode(uint8_t code) {
  return (code & 0xC0) == 0xC0;
}
// The answer code to a request or indication (code OR 0x40).
constexpr uint8_t AnswerCode(uint8_t code) {
  return static_cast<uint8_t>(code | 0x40);
}

// The code's name for traces and test output; "?" for codes without one.
const char* DeviceCodeName(uint8_t code);
// Name of a status or transport result; "device error" for other values.
const char* DeviceStatusName(int status);

}  // namespace devicelink
