// The primary screen's size in pixels, taken once at program start by the
// user interface; the window position read from the profile or an INI file
// is limited to it. Written once before other threads start, then read-only.
#pragma once

#include <cstdint>

extern int32_t gScreenWidth;
extern int32_t gScreenHeight;
