// R7's access-point object: the library's Bluetooth access point plus the
// supported-services request of the sheet and its answer, which goes to the
// notify window as the registered "Vrenn!_WM_ISDN_SUPPLSERV_CONF".
//
// Owner's (UI) thread, like its base.
#pragma once

#include "isdnlib/isdn2_mfc_bt.h"

namespace r7 {

// Sent with the registered message; allocated by the sender, freed by the
// receiving window.
struct SupplServRecord {
  DWORD controller = 0;
  WORD info = 0;
  DWORD services = 0;  // 0 unless info is 0
};

// The id of "Vrenn!_WM_ISDN_SUPPLSERV_CONF".
unsigned SupplServConfMessage();

class CWizardAccesspoint : public CIsdn2MfcBtAccesspoint {
 public:
  using CIsdn2MfcBtAccesspoint::CIsdn2MfcBtAccesspoint;
  ~CWizardAccesspoint() override = default;

  // FACILITY_REQ "get supported services" to the controller; true when put.
  bool RequestSupportedServices(BYTE controller);

 protected:
  void HandleFacilityConf(const CCapiMsg& conf) override;
};

}  // namespace r7
