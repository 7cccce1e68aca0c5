// The RIFF reader and both conversion paths over arbitrary bytes. The first
// byte chooses the answer to the reader's questions and the output rate.
#include "configdata/wave_converter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "configdata/wave_questions.h"

namespace {
class FixedAnswer : public WaveQuestions {
 public:
  bool yes = false;
  bool AskYesNo(const std::string&, const std::string&) override { return yes; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static FixedAnswer answer;
  static ScopedWaveQuestions installed(answer);
  answer.yes = data[0] & 1;
  const bool four_khz = data[0] & 2;
  int fd = memfd_create("wave", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (size_t done = 1; done < size;) {
    ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  CWaveConverter converter;
  if (!converter.ConvertDirect(path, four_khz)) {
    converter.InitAcm();
    converter.LoadFile(path);
    int n = converter.ConvertAcm(path, four_khz);
    if (n > 65536) __builtin_trap();
  } else if (converter.GetLength() > 65536) {
    __builtin_trap();
  }
  close(fd);
  return 0;
}
