/*
 * Puts a CAPI facility request that asks a controller for its supplementary services and handles
 * the confirmation that comes back separately. A matching confirmation is reduced to a heap record
 * and sent to the notify window under a registered message id, so the caller of the request learns
 * only whether it was put.
 */
#include "btconfig/wizard_accesspoint.h"

#include <algorithm>
#include <memory>

#include "btconfig/win_message.h"

namespace r7 {

unsigned SupplServConfMessage() {
  static const unsigned id = RegisterWindowMessage(kSupplServConfMessageName);
  return id;
}

bool CWizardAccesspoint::RequestSupportedServices(BYTE controller) {
  CCapiMsgReqFacility req;
  req.SetController(controller, true);
  req.SetFacilitySelector(3);
  const BYTE parameter[] = {0x00, 0x00, 0x00};
  req.SetFacilityParam(parameter, sizeof(parameter));
  return CapiPutMessage(req) == 0;
}

void CWizardAccesspoint::HandleFacilityConf(const CCapiMsg& conf) {
  if (GetNotifyWindow() != nullptr && conf.GetFacilitySelector() == 3) {
    auto record = std::make_unique<SupplServRecord>();
    // Only the low byte is kept: 0x0102 gives controller 2.
    record->controller = conf.GetPLCI() & 0xFF;
    record->info = conf.GetInfo();
    if (record->info == 0) {
      const CMsgStruct& parameter = conf.GetFacilityParameter();
      // At most 16 bytes are parsed. If a read falls short, services stays 0 although info is 0
      // too.
      StructReader r(parameter.GetData(), std::min<std::size_t>(parameter.GetLength(), 16));
      WORD function = 0;
      const BYTE* content = nullptr;
      std::size_t length = 0;
      if (r.Word(&function) && r.Struct(&content, &length)) {
        StructReader inner(content, std::min<std::size_t>(length, 16));
        WORD ssInfo = 0;
        DWORD services = 0;
        if (inner.Word(&ssInfo) && inner.Dword(&services)) record->services = services;
      }
    }
    // The receiver frees the record.
    Send(SupplServConfMessage(), reinterpret_cast<LPARAM>(record.release()));
  }
  // The base still gets each confirmation, including those reported above.
  CIsdn2MfcBtAccesspoint::HandleFacilityConf(conf);
}

}  // namespace r7
