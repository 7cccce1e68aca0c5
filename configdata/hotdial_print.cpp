// The speed-dial printout: a title, page number and date, four columns
// between two rules, and as many rows per page as fit above the bottom margin.
#include "configdata/hotdial_list.h"
#include "configdata/print_dc.h"
#include "platform/output.h"

namespace {
constexpr const char* kTitle = "Ausdruck Kurzwahlliste";
// Vertical positions run downwards as negative numbers, so the code subtracts heights to move down
// the page. These margins are positive distances from the page edges.
constexpr int kLeft = 250;
constexpr int kRightMargin = 50;
constexpr int kTopMargin = 100;
constexpr int kBottomMargin = 100;
constexpr int kNarrowPage = 1500;
constexpr int kColumns[4] = {250, 350, 750, 1450};
constexpr unsigned kProgressText = 30800;
}  // namespace

bool CHotDialList::Print(IPrintDc& dc) {
  if (!dc.StartDoc(kTitle)) return false;
  platform::ShowProgressId(kProgressText, 50);
  m_nPageWidth = dc.PageWidth();
  m_nPageHeight = dc.PageHeight();
  m_nPrintRow = 0;
  int result = 0;
  // PrintPage returns 0 while rows remain; 1 and 2 both end the loop, and only 1 counts as success
  // below.
  for (int page = 1; result == 0; ++page) result = PrintPage(dc, page);
  platform::ShowProgressId(static_cast<unsigned>(-1), 100);
  // The document is ended after a failed page too, since StartDoc has succeeded.
  const bool ended = dc.EndDoc();
  return result == 1 && ended;
}

int CHotDialList::Print(IPrintTarget& target) {
  std::unique_ptr<IPrintDc> dc;
  const int chosen = OpenPrinter(target, kTitle, dc);
  // Here kPrinted only means that a printer was opened; other codes go straight back to the
  // caller.
  if (chosen != kPrinted) return chosen;
  return Print(*dc) ? kPrinted : kPrintStartFailed;
}

int CHotDialList::PrintPage(IPrintDc& dc, int page) {
  if (m_nPageWidth == 0) {
    m_nPageWidth = dc.PageWidth();
    m_nPageHeight = dc.PageHeight();
  }
  // Later pages go on at m_nPrintRow, so pages have to be requested in order, starting with 1.
  if (page == 1) m_nPrintRow = 0;
  if (!dc.StartPage()) return 2;
  const bool narrow = m_nPageWidth < kNarrowPage;
  const int title_pt = narrow ? 16 : 20;
  const int small_pt = 6;
  const int row_pt = narrow ? 8 : 10;
  const int right = m_nPageWidth - kRightMargin;
  const int bottom = -(m_nPageHeight - kBottomMargin);

  const int title_top = -kTopMargin;
  dc.Text(kLeft, title_top, title_pt, IPrintDc::Align::kLeft, kTitle);
  const int title_bottom = title_top - dc.TextHeight(title_pt, kTitle);

  const std::string page_text = "Kurzwahlliste Seite " + std::to_string(page);
  // Adding the small text's height to the title's lower edge makes both texts end on the same
  // level.
  dc.Text(right, title_bottom + dc.TextHeight(small_pt, page_text), small_pt, IPrintDc::Align::kRight,
          page_text);

  const std::string date = PrintDateLine();
  dc.Text(right, bottom + dc.TextHeight(small_pt, date), small_pt, IPrintDc::Align::kRight, date);

  const int heads_top = title_bottom - 100;
  const char* heads[4] = {"Kzw", "Vanity", "Rufnummer", "Name"};
  const PrintFont row_font = PrintFont::Arial(row_pt);
  // Each column ends where the next begins, the last at the right margin.
  auto end = [right](int c) { return c + 1 < 4 ? kColumns[c + 1] : right; };
  for (int c = 0; c < 4; ++c) dc.TextIn(kColumns[c], end(c), heads_top, row_font, heads[c]);
  // One height, measured on a sample with capitals, umlauts and a descender-free mix, serves all
  // rows and the header.
  const int line = dc.TextHeight(row_pt, "Text f\xFCr Zeilenh\xF6he");
  const int upper_rule = heads_top - (line + 10);
  dc.Rule(kLeft, right, upper_rule);
  dc.Rule(kLeft, right, bottom + 40);

  int y = upper_rule - 10;
  while (m_nPrintRow < kEntries) {
    const int i = m_nPrintRow++;
    const std::string cells[4] = {std::to_string(i), GetVanity(i), GetNumber(i), m_strName[i]};
    for (int c = 0; c < 4; ++c) dc.TextIn(kColumns[c], end(c), y, row_font, cells[c]);
    y -= line;
    // A line height of 0 (a broken printer driver) still ends the list.
    if (m_nPrintRow < kEntries && y - bottom < line + 41) return dc.EndPage() ? 0 : 2;
  }
  return dc.EndPage() ? 1 : 2;
}
