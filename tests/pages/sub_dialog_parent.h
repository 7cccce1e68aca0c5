// The parent page of a sub-dialog under test: records what the sub-dialog
// posts to it. UI thread only.
#pragma once

#include <algorithm>
#include <string>

#include "tests/shell/widgets_fixture.h"

namespace pages::testing {

class ParentStandIn : public shell::CDialog {
 public:
  ParentStandIn(QWidget* parent, int id) : CDialog(parent, id) {}
  bool PreTranslateMessage(const shell::Msg& m) override {
    if (m.hwnd == this) trace.push_back(shell::FormatMessage(m));
    return m.hwnd == this;
  }
  bool Got(const std::string& line) const {
    return std::find(trace.begin(), trace.end(), line) != trace.end();
  }
  shell::testing::Trace trace;
};

}  // namespace pages::testing
