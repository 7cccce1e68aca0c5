/*
 * Creates the pages, each handed the sheet; the tour's page numbers 0 to 3 follow this order.
 */
#include "btconfig/pages.h"

#include "btconfig/dlg_info.h"
#include "btconfig/dlg_konfig.h"
#include "btconfig/dlg_verbindungen.h"

namespace r7 {

std::vector<CApPage*> CreatePages(CApWizard* sheet) {
  return {new CDlgInfo(sheet), new CDlgKonfig(sheet), new CDlgVerbindungen(sheet), new CDlgAbout(sheet)};
}

}  // namespace r7
