// The printout of the call data as the call-data list shows them: five
// columns on pages headed "Gebührenausdruck der TK-Anlage: Seite n". The page
// hands over its rows in display order; nothing here needs the page.
// Called on the UI thread.
#pragma once

#include <array>
#include <string>
#include <vector>

class IPrintTarget;

// The cells of one row (Windows-1252): MSN, start, duration, number, charge.
using CallDataRow = std::array<std::string, 5>;

// Prints `rows` in their order on the printer the dialog of `target` chooses:
// kPrintNothing without a dialog for no rows, else kPrinted, kPrintCancelled,
// kPrintNoDevice, kPrintAttachFailed, kPrintStartFailed,
// kPrintFirstPageFailed, kPrintPageFailed or kPrintEndFailed (print_dc.h).
int PrintCallData(IPrintTarget& target, const std::vector<CallDataRow>& rows);
