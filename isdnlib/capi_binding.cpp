#include "isdnlib/capi_binding.h"

#include <sys/time.h>

#include <cstring>

#include "platform/capi_library.h"

namespace {

constexpr const char* kLibrary = "libcapi20.so.3";

// libcapi20 bound by name at the first use; without the library every call
// answers as CAPI does when it is not installed, so the program can say so.
class LibCapi20Binding final : public CapiBinding {
 public:
  LibCapi20Binding(CapiLibraryLoader& loader, const std::string& path) : m_Loader(loader) {
    m_Handle = loader.Open(path);
    if (m_Handle != nullptr && !ResolveCapiFunctions(loader, m_Handle, m_fn)) {
      loader.Close(m_Handle);
      m_Handle = nullptr;
    }
  }
  ~LibCapi20Binding() override {
    if (m_Handle != nullptr) m_Loader.Close(m_Handle);
  }
  LibCapi20Binding(const LibCapi20Binding&) = delete;
  LibCapi20Binding& operator=(const LibCapi20Binding&) = delete;

  unsigned Register(unsigned maxLogicalConnection, unsigned maxBDataBlocks, unsigned maxBDataLen,
                    unsigned* appId) override {
    if (!m_fn.registerApplication) return static_cast<unsigned>(capi::kRegisterNotInstalled);
    return m_fn.registerApplication(maxLogicalConnection, maxBDataBlocks, maxBDataLen, appId);
  }
  unsigned Release(unsigned appId) override {
    return m_fn.release ? m_fn.release(appId) : static_cast<unsigned>(capi::kRegisterNotInstalled);
  }
  unsigned PutMessage(unsigned appId, BYTE* message) override {
    return m_fn.putMessage ? m_fn.putMessage(appId, message) : static_cast<unsigned>(capi::kMsgNotInstalled);
  }
  unsigned GetMessage(unsigned appId, const BYTE** message) override {
    *message = nullptr;
    if (!m_fn.getMessage) return static_cast<unsigned>(capi::kMsgNotInstalled);
    unsigned char* buffer = nullptr;
    unsigned r = m_fn.getMessage(appId, &buffer);
    *message = buffer;
    return r;
  }
  unsigned WaitForSignal(unsigned appId, std::chrono::milliseconds timeout) override {
    if (!m_fn.waitForMessage) return static_cast<unsigned>(capi::kMsgNotInstalled);
    // The time-out is CAPI's own select(); it bounds how long the signal
    // thread can go without re-checking whether it should stop.
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return m_fn.waitForMessage(appId, &tv);
  }
  char* GetManufacturer(unsigned controller, char* buffer) override {
    if (!m_fn.getManufacturer) return nullptr;
    return reinterpret_cast<char*>(
        m_fn.getManufacturer(controller, reinterpret_cast<unsigned char*>(buffer)));
  }
  DWORD* GetVersion(unsigned controller, DWORD* version) override {
    unsigned char raw[4 * sizeof(unsigned)] = {};
    if (!m_fn.getVersion || m_fn.getVersion(controller, raw) == nullptr) return nullptr;
    std::memcpy(version, raw, sizeof(raw));
    return version;
  }
  char* GetSerialNumber(unsigned controller, char* buffer) override {
    if (!m_fn.getSerialNumber) return nullptr;
    return reinterpret_cast<char*>(
        m_fn.getSerialNumber(controller, reinterpret_cast<unsigned char*>(buffer)));
  }
  unsigned GetProfile(unsigned controller, BYTE* buffer) override {
    return m_fn.getProfile ? m_fn.getProfile(controller, buffer)
                           : static_cast<unsigned>(capi::kRegisterNotInstalled);
  }
  unsigned IsInstalled() override {
    return m_fn.isInstalled ? m_fn.isInstalled() : static_cast<unsigned>(capi::kRegisterNotInstalled);
  }

 private:
  CapiLibraryLoader& m_Loader;
  void* m_Handle = nullptr;
  CapiFunctions m_fn;  // set once, at construction
};

}  // namespace

CapiBinding& LibCapi20() {
  // Never destroyed: the library stays loaded until the process ends, past
  // any static destructor that might still release an application.
  static LibCapi20Binding* binding = new LibCapi20Binding(CapiLibraryLoader::System(), kLibrary);
  return *binding;
}

std::unique_ptr<CapiBinding> BindCapiLibrary(CapiLibraryLoader& loader, const std::string& path) {
  return std::make_unique<LibCapi20Binding>(loader, path);
}
