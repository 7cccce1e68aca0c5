// The pages of the second set (call forwarding, more features) in the page
// container's slots, chained like the first set's factory:
//   container.SetPageFactory(pages::PagesIFactory(pages::PagesIIFactory(others)));
// UI thread only.
#pragma once

#include "shell/eingabe.h"

namespace pages {

// This set's page for `slot`, a child of `container`, or null.
QWidget* CreatePageII(int slot, shell::Eingabe& container);
bool IsPageIISlot(int slot);

shell::Eingabe::PageFactory PagesIIFactory(shell::Eingabe::PageFactory others = {});

}  // namespace pages
