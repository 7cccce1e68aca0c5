/*
 * Registers the maker that creates the software page on the more-features page given to it.
 */
#include "pages/pages_software.h"

#include "pages/dlg_software.h"
#include "pages/dlg_weitere.h"

namespace pages {

void RegisterPagesSoftware() {
  DlgWeitere::SetSubDialogMaker(DlgWeitere::kSoftware,
                                [](DlgWeitere& page) { return new DlgSoftware(&page); });
}

}  // namespace pages
