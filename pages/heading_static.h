// A page heading on one line: a path of menu entries that can run wider than
// the title's place is drawn narrower rather than wrapped under the panel.
// UI thread only.
#pragma once

#include "shell/k_static.h"

namespace pages {

class HeadingStatic : public shell::KStatic {
 public:
  using KStatic::KStatic;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace pages
