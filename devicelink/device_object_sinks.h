// The narrow interfaces through which the device object writes what the
// device reports into the configuration data (charge list, caller list, MSN
// texts of the document, the exchange-forwarding copy). configdata implements
// them; devicelink includes nothing of configdata.
//
// Every method is called on the device link's reader thread while the user
// interface may read the same objects: implementations guard their data with
// their own lock. The device object does not own the sinks; they outlive it
// or are detached (SetSinks with nullptr) first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace devicelink {

// One charge record: a call with a duration.
struct ChargeEntry {
  std::string msnText;  // outgoing MSN of the port, '#' removed
  std::string number;
  uint8_t port = 0;
  uint16_t units = 0;
  uint16_t duration = 0;  // seconds
  int64_t time = 0;       // seconds since the epoch, from the device's local date
};

class IChargeSink {
 public:
  virtual ~IChargeSink() = default;
  virtual void AppendRecord(const ChargeEntry& entry) = 0;
};

// One caller-list record.
struct CallerEntry {
  int64_t time = 0;
  uint8_t port = 0;
  std::string msnText;
  std::string number;
  uint8_t flag = 0;
};

class ICallerSink {
 public:
  virtual ~ICallerSink() = default;
  virtual void AddRecord(const CallerEntry& entry) = 0;
};

// What the device object reads and writes in the configuration document.
class IDeviceDocument {
 public:
  static constexpr int kMsnCount = 10;
  virtual ~IDeviceDocument() = default;
  virtual std::string GetOutgoingMsnText(int port) = 0;
  virtual std::string GetMsnName(int index) = 0;  // 0-9
  virtual void SetMsn(int index, const std::string& text) = 0;
  virtual void SetModified(int modified) = 0;
  // Device firmware 1885 or newer.
  virtual bool IsNewFirmware() = 0;
  // The document's rule for "the same number" (tails compared).
  virtual bool CompareNumberTail(const std::string& a, const std::string& b) = 0;
  // The general part's remote link: flag 0x8000 and the number to call.
  virtual bool IsRemoteLink() = 0;
  virtual std::string GetRemoteZiel() = 0;
};

// The device object's copy of the exchange's call forwardings.
class IExternalDiversionSink {
 public:
  virtual ~IExternalDiversionSink() = default;
  // `record` holds the 48 bytes of one external-diversion indication.
  virtual void OnDiversionIndication(const uint8_t* record, size_t length) = 0;
  // Keeps a copy of the forwardings now known (for the MSN detection).
  virtual void SaveCopy() = 0;
};

}  // namespace devicelink
