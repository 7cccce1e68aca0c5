/*
 * Builds the event from a flag and a pulse counter under one mutex, with a condition variable to
 * wake waiters.
 */
#include "devicelink/capi_event.h"

#include "platform/clock.h"

void CapiEvent::Set() {
  std::lock_guard lock(mutex_);
  signalled_ = true;
  cv_.notify_all();
}

void CapiEvent::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

void CapiEvent::Pulse() {
  std::lock_guard lock(mutex_);
  // Waiters compare this count with the value at their start, so they see the pulse although the
  // flag is cleared.
  ++pulses_;
  signalled_ = false;
  cv_.notify_all();
}

bool CapiEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  const uint64_t pulsesAtStart = pulses_;
  const bool got = platform::Clock::Default().WaitFor(lock, cv_, platform::Clock::Duration(timeoutMs),
                                                      [&] { return signalled_ || pulses_ != pulsesAtStart; });
  if (got && !manual_) signalled_ = false;
  return got;
}
