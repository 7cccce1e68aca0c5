// The set-up wizard in the page container's slot 0, chained like the other
// page sets' factories:
//   container.SetPageFactory(pages::WizardFactory(pages::PagesIFactory(others)));
// UI thread only.
#pragma once

#include "shell/eingabe.h"

namespace pages {

shell::Eingabe::PageFactory WizardFactory(shell::Eingabe::PageFactory others = {});

}  // namespace pages
