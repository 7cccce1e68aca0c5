/*
 * Puts the one-entry slot table in front of the caller's factory, which is moved into the combined
 * factory.
 */
#include "pages/wizard_page.h"

#include "pages/assistent.h"
#include "pages/page_slots.h"
#include "shell/shell_ids.h"

namespace pages {
namespace {

constexpr SlotMaker kMakers[] = {
    {PAGE_ASSISTENT, &MakePage<Assistent>},
};

}  // namespace

shell::Eingabe::PageFactory WizardFactory(shell::Eingabe::PageFactory others) {
  return SlotPageFactory(kMakers, std::move(others));
}

}  // namespace pages
