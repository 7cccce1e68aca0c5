/*
 * Provides an in-memory CAPI and a recorder for window messages. PutMessage records what the
 * client sends and passes it to the responder, which may call Queue; WaitForSignal then reports
 * the reply and GetMessage hands replies out in order. The free functions build such replies from
 * nested structs. FakeCapi and Recorder each guard their lists with a mutex and wake waiters
 * through a condition variable.
 */
#include "fake_capi.h"

#include <cstring>
#include <list>

#include "platform/clock.h"

namespace fake {

// A length below 255 takes one byte. From 255 on, FF marks a word that follows, so 300 bytes start
// with FF 2C 01.
Bytes Struct(const Bytes& content) {
  Bytes out;
  if (content.size() < 255) {
    out.push_back(static_cast<BYTE>(content.size()));
  } else {
    out = {0xFF, static_cast<BYTE>(content.size()), static_cast<BYTE>(content.size() >> 8)};
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes BtData(WORD function, const Bytes& content) {
  Bytes out = {static_cast<BYTE>(function), static_cast<BYTE>(function >> 8)};
  Bytes s = Struct(content);
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

Bytes Message(BYTE command, BYTE subcommand, WORD number, DWORD adr,
              const std::function<void(_cmsg&)>& fill) {
  _cmsg r;
  CapiCmsgHeader(&r, 7, command, subcommand, number, adr);
  if (fill) fill(r);
  // Encodes into a buffer of the maximum size, then trims it to the length the message states. A
  // failed encoding returns an empty vector.
  Bytes buffer(capi::kMessageBufferSize);
  if (CapiCmsgToMessage(&r, buffer.data(), buffer.size()) != 0) return {};
  buffer.resize(capi::GetWord(buffer.data()));
  return buffer;
}

Bytes BtMessage(BYTE subcommand, WORD number, const Bytes& data, DWORD cls) {
  // Must live until Message returns, because the callback stores only a pointer to it.
  Bytes manu = Struct(data);
  return Message(capi::kManufacturer, subcommand, number, 0x01, [&](_cmsg& r) {
    r.ManuID = 0x214E5242;
    r.Class = cls;
    r.Function = 9;
    r.ManuData = manu.data();
  });
}

unsigned FakeCapi::Register(unsigned, unsigned, unsigned, unsigned* id) {
  std::lock_guard<std::mutex> lock(mu_);
  ++registerCalls;
  if (registerResult != 0) return registerResult;
  *id = appId;
  return 0;
}

unsigned FakeCapi::Release(unsigned) {
  std::lock_guard<std::mutex> lock(mu_);
  ++releaseCalls;
  return releaseResult;
}

unsigned FakeCapi::PutMessage(unsigned, BYTE* message) {
  Bytes copy(message, message + capi::GetWord(message));
  Responder responder;
  unsigned r = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    puts_.push_back(copy);
    // Runs with the mutex held, so putResult must not call back into methods that lock it.
    if (putResult) r = putResult(copy);
    responder = responder_;
  }
  // Called without the lock, because the responder calls Queue, which takes the same non-recursive
  // mutex. A rejected message is recorded but gets no answer.
  if (r == 0 && responder) responder(copy, *this);
  return r;
}

unsigned FakeCapi::GetMessage(unsigned, const BYTE** message) {
  std::lock_guard<std::mutex> lock(mu_);
  ++getCalls;
  if (getResult != 0) return getResult;
  if (incoming_.empty()) return capi::kQueueEmpty;
  // Keeps the bytes alive for the caller: the pointer handed out holds until the next successful
  // GetMessage.
  current_ = incoming_.front();
  incoming_.pop_front();
  *message = current_.data();
  return 0;
}

unsigned FakeCapi::WaitForSignal(unsigned, std::chrono::milliseconds timeout) {
  if (unsigned r = waitResult.load()) return r;
  std::unique_lock<std::mutex> lock(mu_);
  // The predicate also covers a message queued before the wait began.
  bool ready = platform::Clock::Default().WaitFor(lock, cv_, timeout, [&] { return !incoming_.empty(); });
  return ready ? 0 : capi::kQueueEmpty;
}

char* FakeCapi::GetManufacturer(unsigned, char* buffer) {
  std::snprintf(buffer, 64, "%s", manufacturer.c_str());
  return buffer;
}

DWORD* FakeCapi::GetVersion(unsigned, DWORD* v) {
  std::memcpy(v, version, sizeof(version));
  return v;
}

char* FakeCapi::GetSerialNumber(unsigned, char* buffer) {
  std::snprintf(buffer, 8, "%s", serial.c_str());
  return buffer;
}

unsigned FakeCapi::GetProfile(unsigned, BYTE* buffer) {
  // The profile is copied even when profileResult reports an error.
  std::memcpy(buffer, profile, sizeof(profile));
  return profileResult;
}

unsigned FakeCapi::IsInstalled() {
  return installed;
}

void FakeCapi::Queue(const Bytes& message) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    incoming_.push_back(message);
  }
  cv_.notify_all();
}

std::vector<Bytes> FakeCapi::Puts() {
  std::lock_guard<std::mutex> lock(mu_);
  return puts_;
}

std::size_t FakeCapi::PutCount() {
  std::lock_guard<std::mutex> lock(mu_);
  return puts_.size();
}

void FakeCapi::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(mu_);
  responder_ = std::move(responder);
}

void Recorder::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    entries_.push_back({message, wParam, lParam, false});
  }
  cv_.notify_all();
}

LRESULT Recorder::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    entries_.push_back({message, wParam, lParam, true});
    // Copies the record during the call, so the test can inspect it after the sender's own copy is
    // gone.
    if (message == WM_BT_ERROR && lParam != 0)
      btErrors.push_back(*reinterpret_cast<const BtErrorRecord*>(lParam));
  }
  // Called after the lock is released, so the handler may use the recorder itself.
  return onSend ? onSend(message, wParam, lParam) : 0;
}

std::vector<Recorder::Entry> Recorder::Entries() {
  std::lock_guard<std::mutex> lock(mu_);
  return entries_;
}

std::vector<Recorder::Entry> Recorder::Take() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Entry> out;
  // Leaves the list empty, so WaitForPosted afterwards counts only newer entries.
  out.swap(entries_);
  return out;
}

bool Recorder::WaitForPosted(unsigned message, int count) {
  std::unique_lock<std::mutex> lock(mu_);
  // A safety bound in real time: the test fails instead of hanging.
  return cv_.wait_for(lock, std::chrono::seconds(20), [&] {
    // Recounts the whole list on each wake-up and skips sent messages, so entries posted before
    // the call count too.
    int n = 0;
    for (const Entry& e : entries_) n += (e.message == message && !e.sent);
    return n >= count;
  });
}

}  // namespace fake
