/*
 * Lists the second set's two pages with their makers; the slot test, the creation and the factory
 * read this one table, and a slot outside it goes to `others`.
 */
#include "pages/pages_ii.h"

#include "pages/dlg_anrufweiterschaltung.h"
#include "pages/dlg_weitere.h"
#include "pages/page_slots.h"
#include "shell/shell_ids.h"

namespace pages {
namespace {

constexpr SlotMaker kMakers[] = {
    {PAGE_ANRUFWEITERSCHALTUNG, &MakePage<DlgAnrufweiterschaltung>},
    {PAGE_WEITERE, &MakePage<DlgWeitere>},
};

}  // namespace

bool IsPageIISlot(int slot) {
  return FindSlotMaker(kMakers, slot) != nullptr;
}

QWidget* CreatePageII(int slot, shell::Eingabe& container) {
  return MakeSlotPage(kMakers, slot, container);
}

shell::Eingabe::PageFactory PagesIIFactory(shell::Eingabe::PageFactory others) {
  return SlotPageFactory(kMakers, std::move(others));
}

}  // namespace pages
