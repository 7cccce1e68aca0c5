// Fakes of the configuration data that the device object writes into.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "devicelink/device_object_sinks.h"
#include "devicelink/payloads.h"

namespace testsupport {

using devicelink::Bytes;

// Both tables are read through at(), so an MSN index outside 0..9 or a port outside 0..3, negative
// ones included, throws std::out_of_range and fails the test instead of touching stray memory.
struct FakeDocument : devicelink::IDeviceDocument {
  std::array<std::string, 10> msn;
  std::array<std::string, 4> outgoing;
  bool newFirmware = false;
  int modified = 0;
  std::string GetOutgoingMsnText(int port) override { return outgoing.at(static_cast<size_t>(port)); }
  std::string GetMsnName(int index) override { return msn.at(static_cast<size_t>(index)); }
  void SetMsn(int index, const std::string& text) override { msn.at(static_cast<size_t>(index)) = text; }
  void SetModified(int m) override { modified = m; }
  bool IsNewFirmware() override { return newFirmware; }
  // Two numbers match when the shorter is the tail of the longer, whichever comes first: "4711"
  // matches "0304711" from offset 3. An empty string is refused up front, since it would otherwise
  // be the tail of any number.
  bool CompareNumberTail(const std::string& a, const std::string& b) override {
    if (a.empty() || b.empty()) return false;
    const std::string& s = a.size() < b.size() ? a : b;
    const std::string& l = a.size() < b.size() ? b : a;
    return l.compare(l.size() - s.size(), s.size(), s) == 0;
  }
  bool remote = false;
  std::string remoteNumber;
  bool IsRemoteLink() override { return remote; }
  std::string GetRemoteZiel() override { return remoteNumber; }
};

// Written on the reader thread, read by the test: locked.
struct Sinks : devicelink::IChargeSink, devicelink::ICallerSink, devicelink::IExternalDiversionSink {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<devicelink::ChargeEntry> charges;
  std::vector<devicelink::CallerEntry> callers;
  std::vector<Bytes> diversions;
  void AppendRecord(const devicelink::ChargeEntry& e) override {
    std::lock_guard lock(mutex);
    charges.push_back(e);
    changed.notify_all();
  }
  void AddRecord(const devicelink::CallerEntry& e) override {
    std::lock_guard lock(mutex);
    callers.push_back(e);
    changed.notify_all();
  }
  // Waits (bounded, for another process's indication) until `done` holds.
  template <typename F>
  bool WaitUntil(F done) {
    std::unique_lock lock(mutex);
    // The predicate runs with the mutex held and before the first sleep, so a record that has
    // already arrived counts at once. It must not lock the mutex itself. The result is false if it
    // still fails after ten seconds.
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(*this); });
  }
  void OnDiversionIndication(const uint8_t* r, size_t n) override {
    std::lock_guard lock(mutex);
    // Copies the bytes, so the record stays valid for the test after the caller's buffer is gone.
    diversions.emplace_back(r, r + n);
    changed.notify_all();
  }
  int saved = 0;
  void SaveCopy() override { ++saved; }
};

}  // namespace testsupport
