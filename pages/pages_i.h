// The pages of the first set (overview, ISDN assignment, the two port pages,
// save and load, unsaved data, mode selection, remote number) in the page
// container's slots.
//
// PagesIFactory gives these pages for their slots and hands every other slot
// to `others`, so the sets of pages chain:
//   container.SetPageFactory(pages::PagesIFactory(OtherPages()));
// UI thread only.
#pragma once

#include "shell/eingabe.h"

namespace pages {

// This set's page for `slot`, a child of `container`, or null.
QWidget* CreatePageI(int slot, shell::Eingabe& container);
bool IsPageISlot(int slot);

shell::Eingabe::PageFactory PagesIFactory(shell::Eingabe::PageFactory others = {});

}  // namespace pages
