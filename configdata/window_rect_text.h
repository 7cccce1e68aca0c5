// The text form of the main window's position in the profile and INI files:
// "left,top". Free functions; any thread.
#pragma once

#include <string>

#include "configdata/general_section.h"

namespace configdata {

// "%d,%d" of left and top.
std::string FormatWindowRect(const CRect32& rc);
// The default text of a read: "%ld, %ld" of left and top.
std::string FormatWindowRectDefault(const CRect32& rc);
// left := the number at the start, top := the number after the first comma
// (0 without one), each limited to 0 .. gScreenWidth / gScreenHeight; right
// and bottom stay.
void ParseWindowRect(const std::string& text, CRect32& rc);

}  // namespace configdata
