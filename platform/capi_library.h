// Run-time binding of the CAPI 2.0 library (libcapi20). The functions keep
// libcapi20's Linux signatures: register takes no buffer size, get_profile
// takes the controller first, and the get functions take a controller and
// return a pointer (nullptr on failure).
//
// CapiLibraryLoader is the seam between the application and dlopen: the
// program uses the dlopen loader, tests install one that hands out fakes.
#pragma once

#include <sys/time.h>

#include <string>

struct CapiFunctions {
  unsigned (*registerApplication)(unsigned maxLogicalConnections, unsigned maxBDataBlocks,
                                  unsigned maxBDataLength, unsigned* applId) = nullptr;
  unsigned (*release)(unsigned applId) = nullptr;
  unsigned (*putMessage)(unsigned applId, unsigned char* message) = nullptr;
  unsigned (*getMessage)(unsigned applId, unsigned char** message) = nullptr;
  unsigned (*waitForMessage)(unsigned applId, struct timeval* timeout) = nullptr;
  unsigned char* (*getManufacturer)(unsigned controller, unsigned char* buffer) = nullptr;
  unsigned char* (*getVersion)(unsigned controller, unsigned char* buffer) = nullptr;
  unsigned char* (*getSerialNumber)(unsigned controller, unsigned char* buffer) = nullptr;
  unsigned (*getProfile)(unsigned controller, unsigned char* buffer) = nullptr;
  unsigned (*isInstalled)() = nullptr;
};

class CapiLibraryLoader {
 public:
  virtual ~CapiLibraryLoader() = default;
  // nullptr when the library cannot be loaded.
  virtual void* Open(const std::string& path) = 0;
  virtual void* Symbol(void* handle, const char* name) = 0;
  // True when the library was freed.
  virtual bool Close(void* handle) = 0;

  // The dlopen loader (RTLD_NOW | RTLD_LOCAL).
  static CapiLibraryLoader& System();
};

// Resolves the ten names into `out`. False when one is missing (out is then
// cleared).
bool ResolveCapiFunctions(CapiLibraryLoader& loader, void* handle, CapiFunctions& out);

// A library path is taken only when it is absolute and names a regular file
// that neither its group nor others may write (DESIGN: outside input).
bool IsAcceptableCapiLibraryPath(const std::string& path);
