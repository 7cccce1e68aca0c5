// The device object's handling of the device's charge, status and
// external-diversion indications: turns them into records of the charge list
// and the caller list and into MSN texts of the document, through the sinks of
// device_object_sinks.h. Confirming the indication is the port's business.
//
// Threads: the handlers run on the reader thread; SetSinks, PortState and
// PortNumber may be called from any thread (the per-port data are locked).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "devicelink/device_object_sinks.h"
#include "devicelink/payloads.h"
#include "platform/mutex.h"

class CDeviceObjectIndications {
 public:
  CDeviceObjectIndications();

  void SetSinks(devicelink::IDeviceDocument* document, devicelink::IChargeSink* charges,
                devicelink::ICallerSink* callers, devicelink::IExternalDiversionSink* diversion);
  // Wall-clock seconds for "now" (tests replace it).
  void SetNow(std::function<int64_t()> now) { m_now = std::move(now); }

  // False when the payload is too short for its layout (nothing recorded).
  bool OnNewChargeInformation(const uint8_t* payload, size_t length);
  bool OnStatus(const uint8_t* payload, size_t length);
  bool OnExternalDiversion(const uint8_t* payload, size_t length);

  uint8_t PortState(int port);
  std::string PortNumber(int port);

  // The time of a charge record: two-digit year below 38 is 20yy, 38-69 is
  // 1970, 70 and above 19yy; the other fields clamped; local time.
  static int64_t ChargeTime(const devicelink::Timestamp& t);

 private:
  std::function<int64_t()> m_now;
  platform::Mutex m_lock;
  devicelink::IDeviceDocument* m_document GUARDED_BY(m_lock) = nullptr;
  devicelink::IChargeSink* m_charges GUARDED_BY(m_lock) = nullptr;
  devicelink::ICallerSink* m_callers GUARDED_BY(m_lock) = nullptr;
  devicelink::IExternalDiversionSink* m_diversion GUARDED_BY(m_lock) = nullptr;
  // The flag for caller records built from status indications: nothing sets
  // it, so it stays 0 (a call not yet seen).
  std::array<uint8_t, devicelink::kPorts> m_portFlag GUARDED_BY(m_lock){};
  std::array<uint8_t, devicelink::kPorts> m_portState GUARDED_BY(m_lock){};
  std::array<std::string, devicelink::kPorts> m_portNumber GUARDED_BY(m_lock);
};
