// The ten CAPI 2.0 functions as one interface, in the shape of Linux
// libcapi20: registration takes no message-buffer size, the get functions take
// a controller and return the buffer (NULL on failure), the profile call takes
// the controller first, and waiting for a signal has a time-out.
//
// The library reaches CAPI only through this interface, so tests substitute a
// scripted fake; LibCapi20() is the real one. Implementations must allow
// WaitForSignal on the signal thread while the owner's thread calls the others.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "isdnlib/capi_types.h"
#include "platform/capi_library.h"

class CapiBinding {
 public:
  virtual ~CapiBinding() = default;

  virtual unsigned Register(unsigned maxLogicalConnection, unsigned maxBDataBlocks, unsigned maxBDataLen,
                            unsigned* appId) = 0;
  virtual unsigned Release(unsigned appId) = 0;
  // CAPI copies the message; `message` stays the caller's.
  virtual unsigned PutMessage(unsigned appId, BYTE* message) = 0;
  // On 0, *message points at a message in CAPI's buffer, valid until the next get.
  virtual unsigned GetMessage(unsigned appId, const BYTE** message) = 0;
  // 0 when a message waits; kQueueEmpty when `timeout` passed first; other
  // results are CAPI errors.
  virtual unsigned WaitForSignal(unsigned appId, std::chrono::milliseconds timeout) = 0;
  // 64 bytes or more.
  virtual char* GetManufacturer(unsigned controller, char* buffer) = 0;
  // Four 32-bit numbers: CAPI major, minor, manufacturer major, minor.
  virtual DWORD* GetVersion(unsigned controller, DWORD* version) = 0;
  // 8 bytes or more.
  virtual char* GetSerialNumber(unsigned controller, char* buffer) = 0;
  // 64 bytes; controller 0 gives the number of controllers.
  virtual unsigned GetProfile(unsigned controller, BYTE* buffer) = 0;
  virtual unsigned IsInstalled() = 0;
};

// The binding to libcapi20 (process-wide, thread-safe as libcapi20 is),
// bound by name at run time through platform/capi_library.h. Without the
// library, Register and IsInstalled give kRegisterNotInstalled, the message
// calls kMsgNotInstalled and the get functions NULL.
CapiBinding& LibCapi20();
// The same binding to the library at `path` through `loader`; it stays loaded
// while the binding lives.
std::unique_ptr<CapiBinding> BindCapiLibrary(CapiLibraryLoader& loader, const std::string& path);
