/*
 * Gives the pages guarded access to the MSN table and copies of the exchange's forwardings, and
 * converts texts between Windows-1252 and Qt. Without a document nothing is written and the reads
 * come back empty.
 */
#include "pages/document_access.h"

#include <configdata/config_settings.h>
#include <platform/codepage.h>

#include <QString>

namespace pages {

QString DocText(std::string_view bytes) {
  return QString::fromStdString(platform::Cp1252ToUtf8(bytes));
}

std::string ToDocText(const QString& text) {
  return platform::Utf8ToCp1252(text.toStdString());
}

// The device reader writes the MSN texts through the document's MSN view,
// which holds the document's MSN lock; so does every call here.
std::string MsnText(int k) {
  if (gpSettings == nullptr) return {};
  // The temporary view lives until the returned string is built, so the text is copied under the
  // lock.
  return gpSettings->Msn()->m_Table.GetMsn(k);
}

void SetMsnText(int k, std::string_view text) {
  if (gpSettings == nullptr || k < 0 || k >= CMsnTable::kMsns) return;
  gpSettings->Msn()->m_Table.SetMsn(text, k);
}

void ReadMsnTable(const std::function<void(const CMsnTable&)>& fn) {
  if (gpSettings == nullptr) return;
  // Kept in a local so that the lock lasts for the whole of `fn`.
  auto msn = gpSettings->Msn();
  fn(msn->m_Table);
}

void EditMsnTable(const std::function<void(CMsnTable&)>& fn) {
  if (gpSettings == nullptr) return;
  auto msn = gpSettings->Msn();
  fn(msn->m_Table);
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
