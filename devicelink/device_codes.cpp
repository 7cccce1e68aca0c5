/*
 * Turns device message codes and status values into readable text, using two constant tables and
 * one lookup helper. Each public function searches its own table and differs mainly in the text it
 * gives for a value without an entry. Nothing here is modified after start-up. A code or status
 * added to the enums in the header also needs a row here, or it will show up only as the fallback
 * text.
 */
#include "devicelink/device_codes.h"

#include "platform/value_string.h"

namespace devicelink {

namespace {

// The system's code names, misspellings included.
constexpr platform::ValueString kDeviceCodeNames[] = {
    {reqGetMSN, "reqGetMSN"},
    {reqGetPreferedDialtone, "reqGetPreferedDialtone"},
    {reqGetCallWaitingTone, "reqGetCallWaitingTone"},
    {reqGetRingCircuit, "reqGetRingCircuit"},
    {reqGetHotDialList, "reqGetHotDialList"},
    {reqGetDivertData, "reqGetDivertData"},
    {reqGetCLIPCLIR, "reqGetCLIPCLIR"},
    {reqGetExternalDiversion, "reqGetExternalDiversion"},
    {reqIdent, "reqIdent"},
    {reqGetCheckCode, "reqGetCheckCode"},
    {reqGetChargeScore, "reqGetChargeScore"},
    {reqGetMisc, "reqGetMisc"},
    {reqGetISDNMisc, "reqGetISDNMisc"},
    {reqGetRingLock, "reqGetRingLock"},
    {reqGetSipRules, "reqGetSipRules"},
    {reqGetFlashData, "reqGetFlashData"},
    {rspGetMSN, "rspGetMSN"},
    {rspGetPreferedDialtone, "rspGetPreferedDialtone"},
    {rspGetCallWaitingTone, "rspGetCallWaitingTone"},
    {rspGetRingCircuit, "rspGetRingCircuit"},
    {rspGetHotDialList, "rspGetHotDialList"},
    {rspGetDivertData, "rspGetDivertData"},
    {rspGetCLIPCLIR, "rspGetCLIPCLIR"},
    {rspGetExternalDiversion, "rspGetExternalDiversion"},
    {rspIdent, "rspIdent"},
    {rspGetCheckCode, "rspGetCheckCode"},
    {rspGetChargeScore, "rspGetChargeScore"},
    {rspGetMisc, "rspGetMisc"},
    {rspGetISDNMisc, "rspGetISDNMisc"},
    {rspGetRingLock, "rspGetRingLock"},
    {rspGetSipRules, "rspGetSipRules"},
    {rspGetFlashData, "rspGetFlashData"},
    {indDial, "indDial"},
    {indSetMSN, "indSetMSN"},
    {indSetPreferedDialtone, "indSetPreferedDialtone"},
    {indSetCallWaitingTone, "indSetCallWaitingTone"},
    {indSetRingCircuit, "indSetRingCircuit"},
    {indSetHotDialList, "indSetHotDialList"},
    {indSetDivertData, "indSetDivertData"},
    {indSetCLIPCLIR, "indSetCLIPCLIR"},
    {indSetExternalDiversion, "indSetExternalDiversion"},
    {indSettings, "indSettings"},
    {indSetTestTone, "indSetTestTone"},
    {indService, "indService"},
    {indSetMisc, "indSetMisc"},
    {indSetISDNMisc, "indSetISDNMisc"},
    {indSetRingLock, "indSetRingLock"},
    {indUpdateBlockInit, "indUpdateBlockInit"},
    {indUpdateLine, "indUpdateLine"},
    {indStatus, "indStatus"},
    {indDisconnected, "indDisconnected"},
    {indWaitingCall, "indWaitingCall"},
    {indNewChargeInformation, "indNewChargeInformation"},
    {indDiverting, "indDiverting"},
    {indExternalDiversion, "indExternalDiversion"},
    {indNextUpdBlockReady, "indNextUpdBlockReady"},
    {cnfDial, "cnfDial"},
    {cnfSetMSN, "cnfSetMSN"},
    {cnfSetPreferedDialtone, "cnfSetPreferedDialtone"},
    {cnfSetCallWaitingTone, "cnfSetCallWaitingTone"},
    {cnfSetRingCircuit, "cnfSetRingCircuit"},
    {cnfSetHotDialList, "cnfSetHotDialList"},
    {cnfSetDivertData, "cnfSetDivertData"},
    {cnfSetCLIPCLIR, "cnfSetCLIPCLIR"},
    {cnfSetExternalDiversion, "cnfSetExternalDiversion"},
    {cnfSettings, "cnfSettings"},
    {cnfSetTestTone, "cnfSetTestTone"},
    {cnfService, "cnfService"},
    {cnfSetMisc, "cnfSetMisc"},
    {cnfSetISDNMisc, "cnfSetISDNMisc"},
    {cnfSetRingLock, "cnfSetRingLock"},
    {cnfUpdateBlockInit, "cnfUpdateBlockInit"},
    {cnfUpdateLine, "cnfUpdateLine"},
    {cnfStatus, "cnfStatus"},
    {cnfDisconnected, "cnfDisconnected"},
    {cnfWaitingCall, "cnfWaitingCall"},
    {cnfNewChargeInformation, "cnfNewChargeInformation"},
    {cnfDiverting, "cnfDiverting"},
    {cnfExternalDiversion, "cnfExternalDiversion"},
    {cnfNextUpdBlockReady, "cnfNextUpdBlockReady"},
};

}  // namespace

// The numbering has gaps, so a code can belong to a valid family and still have no name: 0x8F lies
// among the indications, between indSetRingLock (0x8E) and indUpdateBlockInit (0x90), and gives
// "?". The family tests in the header work on the bits alone and accept it as an indication.
const char* DeviceCodeName(uint8_t code) {
  return platform::ValueName(kDeviceCodeNames, code);
}

namespace {

// Device statuses are zero or positive and the PC-side results negative, which lets both share one
// table. Values must stay int on the way here: kStatusNoHandler is 255, and narrowed to a signed
// byte it would become -1 and read as "no answer".
constexpr platform::ValueString kDeviceStatusNames[] = {
    {kStatusOk, "ok"},
    {kStatusPinMissing, "PIN missing"},
    {kStatusPinRejected, "PIN rejected"},
    {kStatusPinTimeout, "PIN timed out"},
    {kStatusNoHandler, "no handler"},
    {kResultNoAnswer, "no answer"},
    {kResultWindowFull, "send window full"},
    {kResultSendRefused, "send refused"},
    {kResultFrameBuild, "frame build failed"},
    {kResultBadFrame, "bad frame"},
    {kResultNoLink, "no link"},
};

}  // namespace

// Accepts results of either origin: 13 gives "PIN rejected", and -2, which CapiSendFrame returns
// for a full window, gives "send window full".
const char* DeviceStatusName(int status) {
  // The third argument replaces the helper's usual "?", so an unlisted value such as 5 still reads
  // as an error in a message. The number itself is lost in the text, so a caller that needs it
  // must print it separately.
  return platform::ValueName(kDeviceStatusNames, status, "device error");
}

}  // namespace devicelink
