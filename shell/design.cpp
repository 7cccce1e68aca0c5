/*
 * Lays out the windows once, in CDesign's constructor, by placing each base rectangle against the
 * edge of its neighbour, and paints panels from the result. The panel methods build on each other:
 * DrawPagePanel calls DrawListPanel, which uses DrawFramedRect and DrawRowLines. Outlines and
 * lines end in fillRect calls one pixel thick, so they cover exactly the half-open ranges of the
 * rectangles.
 */
#include "shell/design.h"

#include <QPainter>

#include "shell/wnd.h"

using shell::Ltrb;

// Constructed during static initialisation. Objects at file level elsewhere must not read it in
// their constructors, since the order between source files is not fixed.
const CDesign gDesign;

QPen SolidPen(const QColor& c) {
  QPen pen(c);
  pen.setWidth(1);
  // Cosmetic keeps the width at one pixel when the painter is scaled. The functions below take
  // only the pen's colour.
  pen.setCosmetic(true);
  return pen;
}

void FillRectExact(QPainter& dc, const QRect& rect, const QBrush& brush) {
  if (rect.width() > 0 && rect.height() > 0) dc.fillRect(rect, brush);
}

void OutlineRect(QPainter& dc, const QRect& r, const QPen& pen) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const QColor c = pen.color();
  const int right = shell::RightOf(r);
  const int bottom = shell::BottomOf(r);
  // Four filled strips instead of drawRect, whose one-pixel pen would reach one pixel beyond the
  // right and bottom edges.
  dc.fillRect(QRect(r.x(), r.y(), r.width(), 1), c);
  dc.fillRect(QRect(r.x(), bottom - 1, r.width(), 1), c);
  dc.fillRect(QRect(r.x(), r.y(), 1, r.height()), c);
  dc.fillRect(QRect(right - 1, r.y(), 1, r.height()), c);
}

void HorizontalLine(QPainter& dc, int x1, int x2, int y, const QPen& pen) {
  if (x2 > x1) dc.fillRect(QRect(x1, y, x2 - x1, 1), pen.color());
}

CDesign::CDesign(const SystemMetrics& m) {
  m_Palette = {QColor(212, 125, 146), QColor(202, 182, 0),   QColor(0, 180, 180),   QColor(0, 0, 255),
               QColor(102, 102, 102), QColor(153, 153, 153), QColor(204, 204, 204), QColor(51, 51, 51),
               QColor(255, 0, 102),   QColor(255, 255, 255), QColor(238, 203, 211), QColor(234, 226, 153),
               QColor(153, 225, 225), QColor(153, 153, 255), QColor(230, 230, 230)};
  // Palette entry 4 is skipped, so strong brush and pen 4 are entry 5, the grey (153,153,153).
  static constexpr std::array<int, 5> kStrong{0, 1, 2, 3, 5};
  for (int i = 0; i < 5; ++i) {
    m_brushPastel[i] = QBrush(m_Palette[10 + i]);
    m_brushStrong[i] = QBrush(m_Palette[kStrong[i]]);
    m_pens[i] = SolidPen(m_Palette[kStrong[i]]);
  }
  m_penWhite = SolidPen(m_Palette[9]);
  m_penAccent = SolidPen(m_Palette[8]);
  m_penGrey = SolidPen(m_Palette[5]);
  m_penLightGrey = SolidPen(m_Palette[6]);

  // Edge to edge from the base sizes, then everything one pixel right and
  // down and the window one pixel larger on every side.
  QRect banner(QPoint(0, 0), m_szBanner);
  // With the base sizes the menu starts at y 44, the page at x 170, the bar at y 527 and the info
  // panel at x 602. Both columns end at y 552 and the info panel at x 792, the design's size, so
  // changing one size means adjusting its neighbours.
  QRect menu(QPoint(0, shell::BottomOf(banner)), m_szMenu);
  QRect page(QPoint(shell::RightOf(menu), menu.y()), m_szPage);
  QRect bar(QPoint(page.x(), shell::BottomOf(page)), m_szBar);
  QRect info(QPoint(shell::RightOf(page), menu.y()), m_szInfo);
  QRect window =
      Ltrb(0, 0, m_nDesignWidth + 2 * m.nFrameWidth, m_nDesignHeight + m.nCaptionHeight + 2 * m.nFrameHeight);
  m_rcBanner = banner.translated(1, 1);
  m_rcMenu = menu.translated(1, 1);
  m_rcPage = page.translated(1, 1);
  m_rcBar = bar.translated(1, 1);
  m_rcInfo = info.translated(1, 1);
  m_rcMainWindow = window.adjusted(-1, -1, 1, 1);
  m_rcClient = Ltrb(0, 0, shell::RightOf(m_rcInfo), shell::BottomOf(m_rcBar));

  static constexpr std::array<int, 11> kItemY{48, 88, 148, 208, 228, 248, 268, 328, 348, 408, 466};
  // Each entry is the item's vertical centre: 48 gives the range 38 to 58, which is
  // m_nMenuItemHeight.
  for (size_t i = 0; i < kItemY.size(); ++i) m_rcMenuItem[i] = Ltrb(10, kItemY[i] - 10, 170, kItemY[i] + 10);
  m_szWelcome = QSize(602 + 2 * m.nFrameWidth, 424 + m.nCaptionHeight + 2 * m.nFrameHeight);

  const int left = m_nPanelLeft;
  const int right = m_nPanelLeft + m_nPanelWidth;
  m_rcPagePanel = Ltrb(left, 11, right, 470);
  m_rcPanelTop7 = Ltrb(left, 11, right, 186);
  m_rcHeaderPanel = Ltrb(left, 10, right, 82);
  m_rcHeaderBand = Ltrb(23, 37, right, 109);
  m_rcPanelLow = Ltrb(left, 93, right, 416);
  m_rcPanelLowLong = Ltrb(left, 93, right, 467);
  m_rcPanelLowMid = Ltrb(left, 93, right, 368);
  m_rcSavePanel = Ltrb(left, 11, right, 311);
  // Row tables: the first row's line, then rows of 25 below a double-height
  // (or, for the wide table, a quadruple-height) second row.
  auto fill = [](auto& table, int second_row_offset, int rows) {
    table[0] = 93 + 25;
    for (int i = 1; i <= rows; ++i) table[i] = 93 + second_row_offset + 25 * i;
    table[rows + 1] = 0;
  };
  // A table needs rows + 2 entries: 11 rows fill indices 0 to 12 of 13. This one reads 118, 168,
  // 193 and so on to 418, then 0; the wide one goes from 118 to 218.
  fill(m_nRowTablePanelLow, 50, 11);
  fill(m_nRowTablePanelLowMid, 50, 8);
  fill(m_nRowTableLong, 50, 12);
  fill(m_nRowTableWide, 100, 10);

  m_rcOverviewPort = {Ltrb(184, 150, 200, 212), Ltrb(207, 150, 248, 212), QRect(), QRect()};
  m_rcOverviewLamp = {Ltrb(186, 20, 196, 62), Ltrb(198, 20, 208, 62), Ltrb(210, 20, 220, 62),
                      Ltrb(223, 20, 233, 62), Ltrb(236, 20, 246, 62)};
  m_rcOverviewConnector = {Ltrb(116, 275, 154, 304), Ltrb(192, 274, 242, 300), Ltrb(243, 275, 274, 304),
                           Ltrb(289, 275, 313, 304)};
  for (int k = 0; k < 10; ++k) {
    const int col = k % 5;
    const int top = k < 5 ? 350 : 378;
    // Two rows of five fields, 61 pixels apart: k = 7 is column 2 of the lower row, from x 192 to
    // 248 and y 378 to 402.
    m_rcOverviewMsn[k] = Ltrb(70 + 61 * col, top, 126 + 61 * col, top + 24);
  }
}

void CDesign::DrawFramedRect(QPainter& dc, const QRect& rect, int n) const {
  // A colour number outside 0 to 4 draws nothing, not even the outline.
  if (n < 0 || n > 4) return;
  FillRectExact(dc, rect, m_brushPastel[n]);
  OutlineRect(dc, rect, m_penAccent);
}

void CDesign::DrawTick(QPainter& dc, int n) const {
  if (n < 0 || n >= static_cast<int>(m_nTickX.size())) return;
  // Covers y 82 to 93 inclusive, so the tick's last pixel lies on the panel's top row.
  dc.fillRect(QRect(m_nTickX[n], m_nTickTop - 11, 1, 12), m_penAccent.color());
}

void CDesign::DrawRowLines(QPainter& dc, const QRect& rect, int n) const {
  for (int i = 0; i <= n; ++i) {
    // Without the line at 50, the second and third rows read as one of double height.
    if (i == 1) continue;
    // Up to the frame's right edge, not over it (the frame is already drawn).
    HorizontalLine(dc, rect.x() + 1, shell::RightOf(rect) - 1, rect.y() + kRowHeight * (i + 1), m_penWhite);
  }
}

void CDesign::DrawListPanel(QPainter& dc, int x, int y, int rows, int n) const {
  const QRect rect = Ltrb(x, y, x + m_nPanelWidth, y + rows * kRowHeight);
  DrawFramedRect(dc, rect, n);
  // rows - 2 makes the last line the one above the bottom row; the frame closes that row. Seven
  // rows give lines at 25, 75, 100, 125 and 150 in a panel 175 high.
  DrawRowLines(dc, rect, rows - 2);
}

void CDesign::DrawPagePanel(QPainter& dc, int rows) const {
  DrawListPanel(dc, m_nPanelLeft, m_nPanelTop, rows, 4);
}

void CDesign::DrawSeparatedPanel(QPainter& dc, std::span<const std::uint8_t> list, int n, int y) const {
  if (n < 0 || n > 4) return;
  int entries = 0;
  while (entries < static_cast<int>(list.size()) && list[entries] != 0xFF) ++entries;
  // {1, 0, 1, 0xFF} has three entries and gives a panel 100 high with lines at 25 and 75; the 0
  // joins the second row to the third. An empty list gives one framed row.
  const QRect rect = Ltrb(m_nPanelLeft, y, m_nPanelLeft + m_nPanelWidth, y + (entries + 1) * kRowHeight);
  FillRectExact(dc, rect, m_brushPastel[n]);
  for (int i = 0; i < entries; ++i)
    if (list[i] != 0)
      HorizontalLine(dc, rect.x() + 1, shell::RightOf(rect) - 1, y + kRowHeight * (i + 1), m_penWhite);
  OutlineRect(dc, rect, m_penAccent);
}
