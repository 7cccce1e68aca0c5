// One LCR time row (226 bytes): the provider slot for every hour of weekdays
// and of weekends and holidays, as text cells.
#pragma once

#include <cstdint>

struct LCR_TIMEROW {
  char szId[3];           // row number, "%ld"
  char szWeekday[24][4];  // hours 0-23, provider slot as text, "0" when cleared
  char szWeekend[24][4];
  char szName[31];
};
static_assert(sizeof(LCR_TIMEROW) == 226, "record layout");
