// Checks for paths that decide what the program loads (the CAPI library path).
// Stateless; any thread may call.
#pragma once

#include <string>

namespace platform {

// True when `path` is absolute, names a regular file, and neither the file nor
// any folder above it can be written by anyone but its owner, who is the
// superuser or this user. A path from a profile or file must pass this before
// a library is loaded from it.
bool IsTrustedLibraryPath(const std::string& path);

}  // namespace platform
