// Where the device object puts the charge and caller records it builds from
// device indications. The configuration data implements these (the charge
// list and the caller list); the device link holds plain pointers that the
// application sets before the device link starts and clears after it stops.
//
// Called on the device link's pipe reader thread; implementations lock.
// Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// One charged call (charge indication with a duration).
struct DeviceChargeRecord {
  std::string msn;        // outgoing MSN text of the port, '#' removed
  std::string number;     // called number as the device reports it
  uint32_t slot = 0;      // the port
  uint32_t units = 0;     // tariff units
  uint32_t duration = 0;  // seconds
  std::time_t start = 0;  // start of the call
};

// One incoming call (charge indication without a duration, or a status).
struct DeviceCallerRecord {
  std::time_t time = 0;
  uint32_t slot = 0;   // port or slot value
  std::string msn;     // called MSN name; empty from a status
  std::string number;  // caller's number
  uint8_t flag = 0;    // stored as ENTG
};

class IChargeSink {
 public:
  virtual ~IChargeSink() = default;
  // Appends one row to the charge table; true when it was written.
  virtual bool AppendCharge(const DeviceChargeRecord& record) = 0;
};

class ICallerSink {
 public:
  virtual ~ICallerSink() = default;
  // Appends one row to the caller table; true when it was written.
  virtual bool AppendCaller(const DeviceCallerRecord& record) = 0;
};
