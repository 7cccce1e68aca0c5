#include "pages/document_access.h"

#include <configdata/config_settings.h>
#include <configdata/device_document_adapter.h>

#include <mutex>

namespace pages {

// The device reader writes the MSN texts under the adapter's lock.
std::string MsnText(int k) {
  if (gpSettings == nullptr) return {};
  std::lock_guard lock(CDeviceDocumentAdapter::MsnLock());
  return gpSettings->m_Msn.m_Table.GetMsn(k);
}

void SetMsnText(int k, std::string_view text) {
  if (gpSettings == nullptr || k < 0 || k >= CMsnTable::kMsns) return;
  std::lock_guard lock(CDeviceDocumentAdapter::MsnLock());
  gpSettings->m_Msn.m_Table.SetMsn(text, k);
}

void ReadMsnTable(const std::function<void(const CMsnTable&)>& fn) {
  if (gpSettings == nullptr) return;
  std::lock_guard lock(CDeviceDocumentAdapter::MsnLock());
  fn(gpSettings->m_Msn.m_Table);
}

void EditMsnTable(const std::function<void(CMsnTable&)>& fn) {
  if (gpSettings == nullptr) return;
  std::lock_guard lock(CDeviceDocumentAdapter::MsnLock());
  fn(gpSettings->m_Msn.m_Table);
}

ExternalForwarding ReadExternalForwarding(int row) {
  ExternalForwarding f;
  if (gpSettings == nullptr || row < 0 || row >= CRufUmleitung::kExtSlots) return f;
  const CRufUmleitung& r = gpSettings->m_RufUmleitung;
  f.type = r.m_nExtDivertType[row];
  f.target = r.m_strExtDivertNumber[row];
  f.served = r.m_strExtServedNumber[row];
  return f;
}

}  // namespace pages
