// A Win32-style event on the injected clock: manual or automatic reset, with
// Set, Reset, Pulse (wakes the threads waiting now and leaves the event
// clear) and a timed Wait. Any thread may call any operation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CapiEvent {
 public:
  explicit CapiEvent(bool manualReset) : manual_(manualReset) {}

  void Set();
  void Reset();
  void Pulse();
  // True when the event was signalled (or pulsed) within `timeoutMs`. An
  // automatic-reset event is cleared by the wait that takes it.
  bool Wait(uint32_t timeoutMs);

 private:
  const bool manual_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
  uint64_t pulses_ = 0;
};
