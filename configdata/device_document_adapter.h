// The configuration's side of the device object: what the device link's
// reader thread reads and writes in the document (MSN texts, outgoing MSNs,
// the remote link) and the copies of the exchange's call forwardings.
#pragma once

#include "configdata/config_settings.h"
#include "configdata/ruf_umleitung.h"
#include "devicelink/device_object_sinks.h"
#include "platform/mutex.h"

// Reads and writes the document's fields for the device object. The document
// must outlive the adapter. The reader thread reads and writes the MSN texts
// through the document's MSN view, which holds the document's MSN lock; the
// user interface reads them through the same view.
class CDeviceDocumentAdapter final : public devicelink::IDeviceDocument {
 public:
  explicit CDeviceDocumentAdapter(CConfigSettings& document) : m_Document(document) {}

  std::string GetOutgoingMsnText(int port) override;
  std::string GetMsnName(int index) override;
  void SetMsn(int index, const std::string& text) override;
  void SetModified(int modified) override;
  bool IsNewFirmware() override;
  bool CompareNumberTail(const std::string& a, const std::string& b) override;
  bool IsRemoteLink() override;
  std::string GetRemoteZiel() override;

 private:
  CConfigSettings& m_Document;
};

// The exchange forwardings the device reports, and the copy kept for the MSN
// detection. Written on the reader thread, read on others; all under one lock.
class CExternalDiversionCopy final : public devicelink::IExternalDiversionSink {
 public:
  void OnDiversionIndication(const uint8_t* record, size_t length) override;
  void SaveCopy() override;

  CRufUmleitung Current() const;
  CRufUmleitung Saved() const;
  void Clear();

 private:
  mutable platform::Mutex m_Lock;
  CRufUmleitung m_ExtDiversion GUARDED_BY(m_Lock);
  CRufUmleitung m_ExtDiversionSaved GUARDED_BY(m_Lock);
};
