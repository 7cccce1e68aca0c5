/*
 * Tracing is optional, messages are answered at once, and progress turns into a sleep.
 */
#include "platform/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

namespace platform {

void TraceLog(const char* format, ...) {
  // The environment is looked up once, at the first call; later changes have no effect.
  static const bool enabled = std::getenv("PRAXEL_TRACE") != nullptr;
  if (!enabled) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", line);
}

int ShowMessageId(unsigned, unsigned, unsigned) { return kIdYes; }

void ShowProgressId(unsigned, int, int) { Clock::Default().Sleep(Clock::Duration(kProgressPauseMs)); }

}  // namespace platform
