/*
 * Gives the more-features page makers for the speed dials, the caller list and the call data, and
 * hands the two record lists to it and to the shared globals.
 */
#include "pages/pages_iii.h"

#include "pages/dlg_anruferliste.h"
#include "pages/dlg_gespraechsdaten.h"
#include "pages/dlg_kurzwahlen.h"
#include "pages/dlg_verbindungsdaten.h"
#include "pages/dlg_weitere.h"
#include "shell/dlg_meldung.h"

namespace pages {

// Called with nulls to withdraw the lists when the main dialog goes; the makers are set again
// then.
void RegisterPagesIII(CCallDatabase* callers, CChargeList* charges) {
  gpCallDatabase = callers;
  gpChargeList = charges;
  DlgWeitere::SetRecordLists(callers, charges);
  DlgWeitere::SetSubDialogMaker(DlgWeitere::kSpeedDial,
                                [](DlgWeitere& page) { return new DlgKurzwahlen(&page); });
  DlgWeitere::SetSubDialogMaker(DlgWeitere::kCallerList,
                                [](DlgWeitere& page) { return new DlgAnruferliste(&page); });
  // The hub counts the charge records itself when given 0.
  DlgWeitere::SetSubDialogMaker(DlgWeitere::kCallData,
                                [](DlgWeitere& page) { return new DlgGespraechsdaten(&page, 0); });
}

}  // namespace pages
