/*
 * Plays the CAPI 2.0 C library in memory, with no driver or hardware behind it. The loader methods
 * hand out the static entry points, which reach the live object through g_fake. An application's
 * put is recorded in puts_ and then shown to the responder; messages go the other way through
 * queue_, filled by Deliver and drained by WaitForMessage and Get. Both directions share mutex_
 * and cv_, so each wait rechecks its own condition. The free functions at the end build controller
 * messages.
 */
#include "capi_fake.h"

#include <chrono>
#include <cstring>

namespace testsupport {
namespace {

// The C entry points take no context argument and use this unchecked, so a FakeCapi must be alive
// whenever one is called.
FakeCapi* g_fake = nullptr;
int g_handle;

void PutU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Lays down the fixed 8 bytes. The first two stay zero until Finish writes the total length, which
// is known only once the parameters are appended.
Bytes Header(uint16_t applId, uint8_t cmd, uint8_t sub, uint16_t number) {
  Bytes b = {0, 0};
  PutU16(b, applId);
  b.push_back(cmd);
  b.push_back(sub);
  PutU16(b, number);
  return b;
}
void Finish(Bytes& b) {
  b[0] = static_cast<uint8_t>(b.size());
  b[1] = static_cast<uint8_t>(b.size() >> 8);
}

}  // namespace

FakeCapi::FakeCapi() {
  g_fake = this;
}
FakeCapi::~FakeCapi() {
  g_fake = nullptr;
}

void* FakeCapi::Open(const std::string&) {
  ++opens;
  if (!loadable) return nullptr;
  loaded = true;
  return &g_handle;
}

void* FakeCapi::Symbol(void*, const char* name) {
  const std::string n = name;
  if (n == missingSymbol) return nullptr;
  if (n == "capi20_register") return reinterpret_cast<void*>(&Register);
  if (n == "capi20_release") return reinterpret_cast<void*>(&Release);
  if (n == "capi20_put_message") return reinterpret_cast<void*>(&Put);
  if (n == "capi20_get_message") return reinterpret_cast<void*>(&Get);
  if (n == "capi20_waitformessage") return reinterpret_cast<void*>(&WaitForMessage);
  if (n == "capi20_get_manufacturer") return reinterpret_cast<void*>(&GetManufacturer);
  if (n == "capi20_get_version") return reinterpret_cast<void*>(&GetVersion);
  if (n == "capi20_get_serial_number") return reinterpret_cast<void*>(&GetSerial);
  if (n == "capi20_get_profile") return reinterpret_cast<void*>(&GetProfile);
  if (n == "capi20_isinstalled") return reinterpret_cast<void*>(&IsInstalled);
  return nullptr;
}

bool FakeCapi::Close(void*) {
  ++closes;
  loaded = false;
  return true;
}

void FakeCapi::Deliver(const Bytes& message) {
  std::lock_guard lock(mutex_);
  queue_.push_back(message);
  cv_.notify_all();
}

// Arms one failure that Get reports ahead of queued messages, which stay queued. Zero arms
// nothing, since it stands for no error.
void FakeCapi::FailNextGet(unsigned error) {
  std::lock_guard lock(mutex_);
  nextGetError_ = error;
  cv_.notify_all();
}

std::vector<Bytes> FakeCapi::Puts() {
  std::lock_guard lock(mutex_);
  return puts_;
}

size_t FakeCapi::PutCount() {
  std::lock_guard lock(mutex_);
  return puts_.size();
}

bool FakeCapi::WaitForPuts(size_t n) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return puts_.size() >= n; });
}

// A refused registration leaves applId unwritten. Success clears released_, so puts under a new
// registration are not counted as late.
unsigned FakeCapi::Register(unsigned, unsigned, unsigned, unsigned* applId) {
  ++g_fake->registers;
  if (g_fake->registerResult != 0) return g_fake->registerResult;
  {
    std::lock_guard lock(g_fake->mutex_);
    g_fake->released_ = false;
  }
  *applId = 7;
  return 0;
}

unsigned FakeCapi::Release(unsigned) {
  ++g_fake->releases;
  std::lock_guard lock(g_fake->mutex_);
  g_fake->released_ = true;
  return 0;
}

size_t FakeCapi::PutsAfterRelease() {
  std::lock_guard lock(mutex_);
  return putsAfterRelease_;
}

unsigned FakeCapi::Put(unsigned, unsigned char* message) {
  FakeCapi& f = *g_fake;
  const size_t len = static_cast<size_t>(message[0] | message[1] << 8);
  Bytes m(message, message + len);
  {
    std::lock_guard lock(f.mutex_);
    if (f.released_) ++f.putsAfterRelease_;
    // A refused put still counts towards putsAfterRelease_, but is neither recorded nor shown to
    // the responder.
    if (f.putResult != 0) return f.putResult;
    f.puts_.push_back(m);
    f.cv_.notify_all();
  }
  // Runs with the lock dropped: a responder may call Deliver, which takes the same non-recursive
  // mutex.
  if (f.responder) f.responder(m);
  return 0;
}

unsigned FakeCapi::WaitForMessage(unsigned, struct timeval* timeout) {
  FakeCapi& f = *g_fake;
  std::unique_lock lock(f.mutex_);
  const auto t = std::chrono::microseconds(timeout->tv_sec * 1000000 + timeout->tv_usec);
  // An armed error also ends the wait, so that the receive thread goes on to Get and meets it. A
  // timeout gives the code Get uses for an empty queue.
  return f.cv_.wait_for(lock, t, [&] { return !f.queue_.empty() || f.nextGetError_ != 0; }) ? 0 : 0x1104;
}

unsigned FakeCapi::Get(unsigned, unsigned char** message) {
  FakeCapi& f = *g_fake;
  std::lock_guard lock(f.mutex_);
  if (f.nextGetError_ != 0) {
    const unsigned e = f.nextGetError_;
    f.nextGetError_ = 0;
    return e;
  }
  if (f.queue_.empty()) return 0x1104;
  // The caller gets a pointer into current_, which keeps the bytes alive until the next successful
  // Get overwrites them.
  f.current_ = f.queue_.front();
  f.queue_.pop_front();
  *message = f.current_.data();
  return 0;
}

unsigned char* FakeCapi::GetManufacturer(unsigned, unsigned char* buffer) {
  if (g_fake->manufacturerFails) return nullptr;
  std::memset(buffer, 0, 64);
  // At most 63 of the 64 zeroed bytes are filled, so the name stays terminated.
  std::memcpy(buffer, g_fake->manufacturer.data(), std::min<size_t>(63, g_fake->manufacturer.size()));
  return buffer;
}

unsigned char* FakeCapi::GetVersion(unsigned, unsigned char* buffer) {
  return buffer;
}
unsigned char* FakeCapi::GetSerial(unsigned, unsigned char* buffer) {
  return buffer;
}

unsigned FakeCapi::GetProfile(unsigned, unsigned char* buffer) {
  std::memset(buffer, 0, 64);
  buffer[0] = static_cast<uint8_t>(g_fake->controllers);
  return 0;
}

unsigned FakeCapi::IsInstalled() {
  return g_fake->installed;
}

Bytes ManufacturerConf(uint16_t applId, uint16_t number, uint16_t result, uint32_t function) {
  Bytes b = Header(applId, 0xFF, 0x81, number);
  PutU32(b, 1);
  b.insert(b.end(), {'B', 'R', 'N', '!'});
  PutU32(b, 0);
  PutU32(b, function);
  b.push_back(2);
  PutU16(b, result);
  Finish(b);
  return b;
}

// manuData is appended as it is and must carry its own leading length byte.
Bytes ManufacturerInd(uint16_t applId, uint16_t number, const Bytes& manuData, uint32_t function,
                      uint32_t classValue) {
  Bytes b = Header(applId, 0xFF, 0x82, number);
  PutU32(b, 1);
  b.insert(b.end(), {'B', 'R', 'N', '!'});
  PutU32(b, classValue);
  PutU32(b, function);
  b.insert(b.end(), manuData.begin(), manuData.end());
  Finish(b);
  return b;
}

Bytes InfoConf(uint8_t command, uint16_t applId, uint16_t number, uint32_t address, uint16_t info) {
  Bytes b = Header(applId, command, 0x81, number);
  PutU32(b, address);
  PutU16(b, info);
  Finish(b);
  return b;
}

uint16_t MessageNumber(const Bytes& m) {
  return static_cast<uint16_t>(m[6] | m[7] << 8);
}

}  // namespace testsupport
