// What the three barring pages share on screen: the sub-heading's place
// beside the header picture and the greyed rows of built-in emergency numbers.
// UI thread only.
#pragma once

#include <QPalette>

#include "shell/k_controls.h"
#include "shell/wnd.h"

namespace pages {

// Right of the header picture's port columns, which end at x 268, and wide
// enough for "Externe Sperrungen" in bold.
inline constexpr QRect kSubHeadingRect = shell::Ltrb(272, 46, 406, 61);

// A row that cannot be edited, its text still readable on the grey.
inline void GreyOut(shell::KEdit& edit) {
  edit.DisableGrey();
  QPalette pal = edit.palette();
  pal.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
  edit.setPalette(pal);
}

}  // namespace pages
