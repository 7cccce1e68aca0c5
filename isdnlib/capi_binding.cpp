#include "isdnlib/capi_binding.h"

#include <sys/time.h>

#include <cstring>

#define __NO_CAPIUTILS__
#include <capi20.h>
#undef __NO_CAPIUTILS__

namespace {

class LibCapi20Binding final : public CapiBinding {
 public:
  unsigned Register(unsigned maxLogicalConnection, unsigned maxBDataBlocks, unsigned maxBDataLen,
                    unsigned* appId) override {
    return capi20_register(maxLogicalConnection, maxBDataBlocks, maxBDataLen, appId);
  }
  unsigned Release(unsigned appId) override { return capi20_release(appId); }
  unsigned PutMessage(unsigned appId, BYTE* message) override { return capi20_put_message(appId, message); }
  unsigned GetMessage(unsigned appId, const BYTE** message) override {
    unsigned char* buffer = nullptr;
    unsigned r = capi20_get_message(appId, &buffer);
    *message = buffer;
    return r;
  }
  unsigned WaitForSignal(unsigned appId, std::chrono::milliseconds timeout) override {
    // The time-out is CAPI's own select(); it bounds how long the signal
    // thread can go without re-checking whether it should stop.
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return capi20_waitformessage(appId, &tv);
  }
  char* GetManufacturer(unsigned controller, char* buffer) override {
    return reinterpret_cast<char*>(
        capi20_get_manufacturer(controller, reinterpret_cast<unsigned char*>(buffer)));
  }
  DWORD* GetVersion(unsigned controller, DWORD* version) override {
    unsigned char raw[4 * sizeof(unsigned)] = {};
    if (capi20_get_version(controller, raw) == nullptr) return nullptr;
    std::memcpy(version, raw, sizeof(raw));
    return version;
  }
  char* GetSerialNumber(unsigned controller, char* buffer) override {
    return reinterpret_cast<char*>(
        capi20_get_serial_number(controller, reinterpret_cast<unsigned char*>(buffer)));
  }
  unsigned GetProfile(unsigned controller, BYTE* buffer) override {
    return capi20_get_profile(controller, buffer);
  }
  unsigned IsInstalled() override { return capi20_isinstalled(); }
};

}  // namespace

CapiBinding& LibCapi20() {
  static LibCapi20Binding binding;
  return binding;
}
