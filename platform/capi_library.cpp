/*
 * Loads a CAPI library at run time and turns its exported names into a table of typed function
 * pointers. The loader interface separates the lookup from dlopen, so ResolveCapiFunctions works
 * with any loader; the handle stays the caller's to close.
 */
#include "platform/capi_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

class DlopenLoader final : public CapiLibraryLoader {
 public:
  // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
  // keeps the library's symbols from later loaded ones.
  void* Open(const std::string& path) override { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
  void* Symbol(void* handle, const char* name) override { return dlsym(handle, name); }
  bool Close(void* handle) override { return dlclose(handle) == 0; }
};

// F is deduced from the table's field, so that field's declaration alone decides the signature;
// dlsym cannot check it.
template <typename F>
bool Bind(CapiLibraryLoader& loader, void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(loader.Symbol(handle, name));
  return fn != nullptr;
}

}  // namespace

CapiLibraryLoader& CapiLibraryLoader::System() {
  static DlopenLoader loader;
  return loader;
}

bool ResolveCapiFunctions(CapiLibraryLoader& loader, void* handle, CapiFunctions& out) {
  CapiFunctions f;
  // The receive loop needs capi20_waitformessage: on the remote transport
  // capi20_get_message blocks until a packet arrives.
  const bool ok = Bind(loader, handle, "capi20_register", f.registerApplication) &&
                  Bind(loader, handle, "capi20_isinstalled", f.isInstalled) &&
                  Bind(loader, handle, "capi20_get_message", f.getMessage) &&
                  Bind(loader, handle, "capi20_get_profile", f.getProfile) &&
                  Bind(loader, handle, "capi20_put_message", f.putMessage) &&
                  Bind(loader, handle, "capi20_get_version", f.getVersion) &&
                  Bind(loader, handle, "capi20_get_manufacturer", f.getManufacturer) &&
                  Bind(loader, handle, "capi20_release", f.release) &&
                  Bind(loader, handle, "capi20_get_serial_number", f.getSerialNumber) &&
                  Bind(loader, handle, "capi20_waitformessage", f.waitForMessage);
  // All or nothing: one missing name yields an empty table, never a partly filled one.
  out = ok ? f : CapiFunctions{};
  return ok;
}

bool IsAcceptableCapiLibraryPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  // Mode 0755 passes, 0775 does not. stat follows links, so the bits are the target file's.
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
