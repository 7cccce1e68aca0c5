// The update-file reader over arbitrary bytes: header, records, block ends.
#include "devicelink/update_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("update", MFD_CLOEXEC);
  if (fd < 0) return 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped; after an
  // error the reader gets a shortened file.
  for (size_t done = 0; done < size;) {
    ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  // Opening the descriptor's path again gives a separate file position, so reading starts at byte
  // 0 though fd stands at the end.
  CUpdateFile file("/proc/self/fd/" + std::to_string(fd));
  if (file.LoadFile() && file.ReadFile()) {
    std::array<uint8_t, 288> line{};
    for (int i = 0; i < file.GetBlockCount(); ++i) {
      uint32_t offset = 0;
      while (file.GetLine(i, line, offset) != -1) {
      }
    }
    (void)file.GetRestartSeconds();
    (void)CheckUpdateFile(&file, "V!Y-V3", "05.04.12");
  }
  close(fd);
  return 0;
}
