#include "pages/wizard_page.h"

#include "pages/assistent.h"
#include "shell/shell_ids.h"

namespace pages {

shell::Eingabe::PageFactory WizardFactory(shell::Eingabe::PageFactory others) {
  return [others = std::move(others)](int slot, shell::Eingabe& container) -> QWidget* {
    if (slot == static_cast<int>(PAGE_ASSISTENT - PAGE_FIRST)) return new Assistent(&container);
    return others ? others(slot, container) : nullptr;
  };
}

}  // namespace pages
