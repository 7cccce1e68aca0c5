// The three output functions through which the device link and the
// configuration data report. All three are silent in this program; their one
// visible effect is time: every progress report pauses the caller 250 ms
// through the clock, which spaces consecutive device requests.
#pragma once

namespace platform {

constexpr int kIdYes = 6;
constexpr int kProgressPauseMs = 250;

// printf-style trace line. Written to standard error only when the environment
// variable PRAXEL_TRACE is set; nothing reads these lines.
void TraceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows nothing and answers IDYES for every id.
int ShowMessageId(unsigned text_id, unsigned icon_flags = 0, unsigned button_flags = 0);

// Shows nothing and pauses the calling thread 250 ms. Percent -1 or 100 marks
// the end of an operation.
void ShowProgressId(unsigned text_id, int percent, int flag = 0);

}  // namespace platform
