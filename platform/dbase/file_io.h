// Positioned whole reads and writes. Whole files are replaced through
// platform/atomic_file.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::dbase {

bool ReadAllAt(int fd, void* buf, size_t len, uint64_t offset);
bool WriteAllAt(int fd, const void* buf, size_t len, uint64_t offset);

}  // namespace platform::dbase
