/*
 * Prints call rows as a five-column table over as many pages as they need. After the printer is
 * opened, text is written between StartPage and EndPage inside one StartDoc and EndDoc pair, and
 * each stage that fails has its own return code. The page_head lambda and the row loop share y,
 * which starts at the heading and falls as rows are written.
 */
#include "configdata/call_data_print.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "configdata/print_dc.h"

namespace {

constexpr const char* kJobName = "Ausdruck Kurzwahlliste";
constexpr const char* kMeasureText = "MSN\nBeginn\nDauer\nRufnummer\nEntgelte";
constexpr const char* kHeadings[5] = {"MSN", "Beginn", "Dauer", "Rufnummer", "Entgelte"};
constexpr int kColumns[5] = {260, 380, 750, 900, 1350};
constexpr int kHeaderY = -500;
constexpr int kRightMargin = 50;

}  // namespace

int PrintCallData(IPrintTarget& target, const std::vector<CallDataRow>& rows) {
  if (rows.empty()) return kPrintNothing;
  std::unique_ptr<IPrintDc> dc;
  const int chosen = OpenPrinter(target, kJobName, dc);
  if (chosen != kPrinted) return chosen;
  if (!dc->StartDoc(kJobName)) return kPrintStartFailed;
  if (!dc->StartPage()) {
    // The document is already started here, so it has to be aborted before leaving.
    dc->AbortDoc();
    return kPrintFirstPageFailed;
  }
  const int width = dc->PageWidth();
  const int height = dc->PageHeight();
  const PrintFont font = PrintFont::Arial(10);
  // Measured in the page's initial font, before Arial is chosen.
  const int h = dc->TextHeight(PrintFont::Initial(), kMeasureText);
  // A new row may start down to this y. With height 2700 and h 40 it is -2519, just above the
  // bottom rule at -2540; the first row stands at -620 and rows step by 50, so a page takes 38
  // rows.
  const int lowest = -height + h + 141;
  // Each column ends where the next begins, the last at the right margin.
  auto end = [width](int c) { return c + 1 < 5 ? kColumns[c + 1] : width - kRightMargin; };

  int64_t page = 0;
  int y = 0;
  auto page_head = [&] {
    ++page;
    char title[96];
    std::snprintf(title, sizeof(title), "Geb\xFChrenausdruck der TK-Anlage: Seite %lld",
                  static_cast<long long>(page));
    y = kHeaderY;
    dc->Text(280, y, font, IPrintDc::Align::kLeft, title);
    dc->Rule(260, width - 520, y - 60);
    dc->Rule(260, width - 520, -height + h + 120);
    y = kHeaderY - (h + 20);
    for (int c = 0; c < 5; ++c) dc->TextIn(kColumns[c], end(c), y, font, kHeadings[c]);
    y -= h + 20;
  };

  page_head();
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < 5; ++c) dc->TextIn(kColumns[c], end(c), y, font, rows[r][c]);
    y -= h + 10;
    // No page is begun for nothing after the last row.
    if (y < lowest && r + 1 < rows.size()) {
      if (!dc->EndPage() || !dc->StartPage()) {
        dc->EndDoc();
        return kPrintPageFailed;
      }
      page_head();
    }
  }
  // EndDoc runs even when the last page did not end, and its own failure outranks the page's.
  const bool page_ended = dc->EndPage();
  if (!dc->EndDoc()) return kPrintEndFailed;
  return page_ended ? kPrinted : kPrintPageFailed;
}
