// The pages fixture for the more-features sub-dialogs: a recording test page
// in the more-features slot as their parent, and an emergency table of the
// test's own.
#pragma once

#include <string>
#include <vector>

#include "configdata/zonen.h"
#include "pages/dlg_weitere.h"
#include "pages_fixture.h"
#include "shell/hover_help.h"

namespace pages::testing {

class PagesIIFixture : public PagesFixture {
 protected:
  PagesIIFixture() {
    for (int i = 0; i < kEmergencyEntries; ++i) saved_emergency_[i] = gEmergencyNumber[i];
  }
  ~PagesIIFixture() override {
    for (int i = 0; i < kEmergencyEntries; ++i) gEmergencyNumber[i] = saved_emergency_[i];
  }

  static void SetEmergencyTable(const std::vector<std::string>& numbers) {
    for (int i = 0; i < kEmergencyEntries; ++i) {
      gEmergencyNumber[i] = i < static_cast<int>(numbers.size()) ? numbers[static_cast<size_t>(i)] : "";
      gEmergencyName[i] = gEmergencyNumber[i].empty() ? "" : "Notruf";
    }
  }

  // The page the sub-dialogs belong to; it records what reaches it.
  TestPage* Host() {
    auto* page = dynamic_cast<TestPage*>(PageWidget(PAGE_WEITERE));
    // Key input to the sub-dialogs' edits passes through it.
    page->ConsumeAll(false);
    if (!page->IsVisibleFlag()) page->ShowWindow(true);
    return page;
  }
  bool HostTraceHas(const std::string& message) const {
    const std::string line = std::to_string(PAGE_WEITERE) + " " + message;
    return std::find(page_trace_.begin(), page_trace_.end(), line) != page_trace_.end();
  }

  std::string saved_emergency_[kEmergencyEntries];
};

// The more-features page itself, driven by its links and the bar's messages.
class MoreFeaturesPageFixture : public PagesIIFixture {
 protected:
  void Link(int item) {
    shell::PostToWindow(page_, DlgWeitere::kFirstLink + static_cast<unsigned>(item), 1, 0);
    Pump();
  }
  void Press(unsigned message) {
    shell::PostToWindow(page_, message, 1, 0);
    Pump();
  }
  QString Summary(int item) const { return page_->Summary(item).GetWindowText(); }

  DlgWeitere* page_ = nullptr;
};

}  // namespace pages::testing
