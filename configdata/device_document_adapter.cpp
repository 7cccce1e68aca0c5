/*
 * Passes the device object's requests on to the parts of the document, and keeps a live and a
 * saved copy of the exchange forwardings. OnDiversionIndication changes the live copy, SaveCopy
 * overwrites the saved one with it, and Clear acts on the live copy alone, so the saved one
 * outlasts it.
 */
#include "configdata/device_document_adapter.h"

#include "configdata/number_filter.h"

std::string CDeviceDocumentAdapter::GetOutgoingMsnText(int port) {
  std::string text;
  m_Document.Msn()->m_Table.GetOutgoingMsnText(port, text, true);
  return text;
}

std::string CDeviceDocumentAdapter::GetMsnName(int index) {
  return m_Document.Msn()->m_Table.GetMsn(index);
}

void CDeviceDocumentAdapter::SetMsn(int index, const std::string& text) {
  m_Document.Msn()->m_Table.SetMsn(text, index);
}

void CDeviceDocumentAdapter::SetModified(int modified) {
  // The comparison comes before the cast, since a bare cast to uint8_t would turn 256 into 0.
  m_Document.SetModified(static_cast<uint8_t>(modified != 0));
}

bool CDeviceDocumentAdapter::IsNewFirmware() {
  return m_Document.m_Version.IsNewFirmware();
}

bool CDeviceDocumentAdapter::CompareNumberTail(const std::string& a, const std::string& b) {
  // The leading :: is needed, as the plain name would find this member and recurse. The free
  // function reports a match as 0.
  return ::CompareNumberTail(a, b) == 0;
}

bool CDeviceDocumentAdapter::IsRemoteLink() {
  return m_Document.m_General.IsRemoteLink();
}

std::string CDeviceDocumentAdapter::GetRemoteZiel() {
  return m_Document.m_General.GetRemoteZiel();
}

void CExternalDiversionCopy::OnDiversionIndication(const uint8_t* record, size_t length) {
  platform::MutexLock guard(m_Lock);
  m_ExtDiversion.OnDiversionIndication(record, length);
}

void CExternalDiversionCopy::SaveCopy() {
  platform::MutexLock guard(m_Lock);
  m_ExtDiversionSaved.Copy(m_ExtDiversion);
}

CRufUmleitung CExternalDiversionCopy::Current() const {
  platform::MutexLock guard(m_Lock);
  // The copy is made while the guard is still held, so the caller can use it without the lock.
  return m_ExtDiversion;
}

CRufUmleitung CExternalDiversionCopy::Saved() const {
  platform::MutexLock guard(m_Lock);
  return m_ExtDiversionSaved;
}

void CExternalDiversionCopy::Clear() {
  platform::MutexLock guard(m_Lock);
  m_ExtDiversion.ClearExternal();
}
