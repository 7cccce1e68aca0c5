#include "devicelink/device_codes.h"

namespace devicelink {

const char* DeviceCodeName(uint8_t code) {
  switch (code) {
#define NAME(c) \
  case c:       \
    return #c;
    NAME(reqGetMSN)
    NAME(reqGetPreferedDialtone)
    NAME(reqGetCallWaitingTone) NAME(reqGetRingCircuit) NAME(reqGetHotDialList) NAME(reqGetDivertData)
        NAME(reqGetCLIPCLIR) NAME(reqGetExternalDiversion) NAME(reqIdent) NAME(reqGetCheckCode) NAME(
            reqGetChargeScore) NAME(reqGetMisc) NAME(reqGetISDNMisc) NAME(reqGetRingLock) NAME(reqGetSipRules)
            NAME(reqGetFlashData) NAME(rspGetMSN) NAME(rspGetPreferedDialtone) NAME(
                rspGetCallWaitingTone) NAME(rspGetRingCircuit) NAME(rspGetHotDialList) NAME(rspGetDivertData)
                NAME(rspGetCLIPCLIR) NAME(rspGetExternalDiversion) NAME(rspIdent) NAME(rspGetCheckCode) NAME(
                    rspGetChargeScore) NAME(rspGetMisc) NAME(rspGetISDNMisc) NAME(rspGetRingLock)
                    NAME(rspGetSipRules) NAME(rspGetFlashData) NAME(indDial) NAME(indSetMSN) NAME(
                        indSetPreferedDialtone) NAME(indSetCallWaitingTone) NAME(indSetRingCircuit)
                        NAME(indSetHotDialList) NAME(indSetDivertData) NAME(indSetCLIPCLIR) NAME(
                            indSetExternalDiversion) NAME(indSettings) NAME(indSetTestTone) NAME(indService)
                            NAME(indSetMisc) NAME(indSetISDNMisc) NAME(indSetRingLock) NAME(
                                indUpdateBlockInit) NAME(indUpdateLine) NAME(indStatus) NAME(indDisconnected)
                                NAME(indWaitingCall) NAME(indNewChargeInformation) NAME(indDiverting)
                                    NAME(indExternalDiversion) NAME(indNextUpdBlockReady) NAME(cnfDial) NAME(
                                        cnfSetMSN) NAME(cnfSetPreferedDialtone) NAME(cnfSetCallWaitingTone)
                                        NAME(cnfSetRingCircuit) NAME(cnfSetHotDialList) NAME(cnfSetDivertData)
                                            NAME(cnfSetCLIPCLIR) NAME(cnfSetExternalDiversion)
                                                NAME(cnfSettings) NAME(cnfSetTestTone) NAME(cnfService)
                                                    NAME(cnfSetMisc) NAME(cnfSetISDNMisc) NAME(cnfSetRingLock)
                                                        NAME(cnfUpdateBlockInit) NAME(cnfUpdateLine)
                                                            NAME(cnfStatus) NAME(cnfDisconnected)
                                                                NAME(cnfWaitingCall)
                                                                    NAME(cnfNewChargeInformation)
                                                                        NAME(cnfDiverting)
                                                                            NAME(cnfExternalDiversion)
                                                                                NAME(cnfNextUpdBlockReady)
#undef NAME
                                                                                    default : return "?";
  }
}

const char* DeviceStatusName(int status) {
  switch (status) {
    case kStatusOk:
      return "ok";
    case kStatusPinMissing:
      return "PIN missing";
    case kStatusPinRejected:
      return "PIN rejected";
    case kStatusPinTimeout:
      return "PIN timed out";
    case kStatusNoHandler:
      return "no handler";
    case kResultNoAnswer:
      return "no answer";
    case kResultWindowFull:
      return "send window full";
    case kResultSendRefused:
      return "send refused";
    case kResultFrameBuild:
      return "frame build failed";
    case kResultBadFrame:
      return "bad frame";
    case kResultNoLink:
      return "no link";
    default:
      return "device error";
  }
}

}  // namespace devicelink
