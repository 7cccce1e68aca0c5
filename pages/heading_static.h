// A page heading on one line, drawn narrower where it runs wider than the
// title's place (the shell's KHeadingStatic). UI thread only.
#pragma once

#include "shell/k_static.h"

namespace pages {

using HeadingStatic = shell::KHeadingStatic;

}  // namespace pages
