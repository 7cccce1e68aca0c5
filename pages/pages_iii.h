// The third set of pages: the speed dials, the caller list and the call
// data, opened from the more-features page. RegisterPagesIII gives that page
// their makers and names the record lists the pages read (not owned; null:
// empty lists). The device read of the monthly summary and whether a command
// runs are set on DlgStatistik, the speed dials' block form on DlgKurzwahlen.
// UI thread only.
#pragma once

class CCallDatabase;
class CChargeList;

namespace pages {

void RegisterPagesIII(CCallDatabase* callers, CChargeList* charges);

}  // namespace pages
