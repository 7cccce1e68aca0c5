/*
 * Unpacks three kinds of device indication and passes the results to the attached sinks. A charge
 * indication becomes a charge or a caller record, a status updates the per-port state and may add
 * a caller record, and a diversion can correct or add an MSN in the document before its raw bytes
 * go to the diversion sink. One lock covers the sink pointers and the port data, and is held
 * during the sink calls, so SetSinks waits for a running handler before it swaps the pointers.
 */
#include "devicelink/device_object_indications.h"

#include <algorithm>
#include <ctime>

namespace {

int64_t LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // -1 lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

bool IsCalendarDate(const devicelink::Timestamp& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 && t.hour <= 23 &&
         t.minute >= 0 && t.minute <= 59;
}

}  // namespace

CDeviceObjectIndications::CDeviceObjectIndications()
    : m_now([] { return static_cast<int64_t>(std::time(nullptr)); }) {}

void CDeviceObjectIndications::SetSinks(devicelink::IDeviceDocument* document,
                                        devicelink::IChargeSink* charges, devicelink::ICallerSink* callers,
                                        devicelink::IExternalDiversionSink* diversion) {
  platform::MutexLock lock(m_lock);
  m_document = document;
  m_charges = charges;
  m_callers = callers;
  m_diversion = diversion;
}

int64_t CDeviceObjectIndications::ChargeTime(const devicelink::Timestamp& t) {
  const int yy = t.year - 2000;
  // Year 2037 gives yy 37 and stays 2037, 2045 becomes 1970, and 2099 gives yy 99 and becomes
  // 1999.
  const int year = yy < 38 ? 2000 + yy : yy < 70 ? 1970 : 1900 + yy;
  return LocalTime(year, std::clamp(t.month, 1, 12), std::clamp(t.day, 1, 31), std::clamp(t.hour, 0, 23),
                   std::clamp(t.minute, 0, 59));
}

bool CDeviceObjectIndications::OnNewChargeInformation(const uint8_t* payload, size_t length) {
  devicelink::CallRecord r;
  if (!devicelink::UnpackCallRecord(payload, length, r)) return false;
  if (r.number.size() > 32) r.number.resize(32);
  const int64_t time = ChargeTime(r.time);
  platform::MutexLock lock(m_lock);
  // A record with a duration goes to the charge list even if caller_list is set; one that fits
  // neither branch is dropped, yet the result is still true.
  if (r.duration != 0 && m_charges) {
    std::string msn;
    if (m_document && r.port < devicelink::kPorts) msn = m_document->GetOutgoingMsnText(r.port);
    msn.erase(std::remove(msn.begin(), msn.end(), '#'), msn.end());
    m_charges->AppendRecord({msn, r.number, r.port, r.units, r.duration, time});
  } else if (r.caller_list != 0 && m_callers) {
    std::string msn;
    // The index arrives plus one, so 0 turns into -1 and leaves the MSN text empty.
    const int index = r.msn_index_plus1 - 1;
    if (m_document && index >= 0 && index < devicelink::IDeviceDocument::kMsnCount) {
      msn = m_document->GetMsnName(index);
    }
    m_callers->AddRecord({time, r.port, msn, r.number, 0});
  }
  return true;
}

bool CDeviceObjectIndications::OnStatus(const uint8_t* payload, size_t length) {
  devicelink::PortStatus s;
  if (!devicelink::UnpackPortStatus(payload, length, s)) return false;
  int64_t time = 0;
  if (s.time && IsCalendarDate(*s.time)) {
    time = LocalTime(s.time->year, s.time->month, s.time->day, s.time->hour, s.time->minute);
  }
  // Covers a missing time, fields out of range and a failed mktime, which returns -1.
  if (time <= 0) time = m_now();
  platform::MutexLock lock(m_lock);
  const bool newFirmware = m_document && m_document->IsNewFirmware();
  for (int p = 0; p < devicelink::kPorts; ++p) {
    // Compared before the state is overwritten, so a repeated status with the same state adds no
    // second caller record.
    const bool changed = m_portState[p] != s.state[p];
    m_portState[p] = s.state[p];
    std::string number = s.number[p];
    if (number.size() > 31) number.resize(31);
    m_portNumber[p] = number;
    if (changed && s.state[p] != 0 && !newFirmware && m_callers) {
      m_callers->AddRecord({time, static_cast<uint8_t>(p), "", number, m_portFlag[p]});
    }
  }
  return true;
}

bool CDeviceObjectIndications::OnExternalDiversion(const uint8_t* payload, size_t length) {
  using devicelink::ExternalForwarding;
  if (length < ExternalForwarding::kIndicationSize) return false;
  // Only the first kIndicationSize bytes are used; a longer payload is accepted and its tail
  // ignored.
  std::array<uint8_t, ExternalForwarding::kIndicationSize> record{};
  std::copy(payload, payload + record.size(), record.begin());
  ExternalForwarding f;
  devicelink::UnpackExternalForwarding(record.data(), record.size(), f);
  const std::string msn = devicelink::FieldText(f.msn);
  platform::MutexLock lock(m_lock);
  if (m_document) {
    int found = -1;
    for (int k = 0; k < devicelink::IDeviceDocument::kMsnCount && found < 0; ++k) {
      if (m_document->CompareNumberTail(m_document->GetMsnName(k), msn)) found = k;
    }
    if (found >= 0) {
      // The tails match but the texts may differ: the device's spelling wins, and the document is
      // marked modified only on a real change.
      if (m_document->GetMsnName(found) != msn) {
        m_document->SetMsn(found, msn);
        m_document->SetModified(1);
      }
    } else {
      // Starts at 1, so an unknown MSN is never put into entry 0; with no empty entry left it is
      // not stored.
      for (int k = 1; k < devicelink::IDeviceDocument::kMsnCount; ++k) {
        if (m_document->GetMsnName(k).empty()) {
          m_document->SetMsn(k, msn);
          m_document->SetModified(1);
          break;
        }
      }
    }
  }
  if (m_diversion) m_diversion->OnDiversionIndication(record.data(), record.size());
  return true;
}

uint8_t CDeviceObjectIndications::PortState(int port) {
  platform::MutexLock lock(m_lock);
  return port >= 0 && port < devicelink::kPorts ? m_portState[port] : 0;
}

std::string CDeviceObjectIndications::PortNumber(int port) {
  platform::MutexLock lock(m_lock);
  return port >= 0 && port < devicelink::kPorts ? m_portNumber[port] : std::string();
}
