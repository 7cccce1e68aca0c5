// The fixed geometry, palette, pens and brushes every window of Praxel shares,
// and the panel drawing functions the pages paint with.
//
// Rectangles are given as left, top, right, bottom with right and bottom
// exclusive (shell::Ltrb); drawing follows the same rule: a filled rectangle
// covers [left, right) x [top, bottom), its outline the outermost pixels of
// it, and a line from x1 to x2 covers [x1, x2).
//
// One static instance, complete when constructed; read from the UI thread.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <span>

class QPainter;

// The window frame around a client area. Qt's geometry is the client area and
// the window manager draws the frame outside it, so the program's windows see
// no caption and no frame.
struct SystemMetrics {
  int nCaptionHeight = 0;  // SM_CYCAPTION
  int nFrameWidth = 0;     // SM_CXDLGFRAME
  int nFrameHeight = 0;    // SM_CYDLGFRAME
};

class CDesign {
 public:
  explicit CDesign(const SystemMetrics& metrics = {});

  // Fills `rect` with pastel colour n (palette 10 + n) and outlines it with the
  // accent pen.
  void DrawFramedRect(QPainter& dc, const QRect& rect, int n) const;
  // A 12-pixel vertical accent line upward from the panel top (y 93) at tick
  // position n of m_nTickX.
  void DrawTick(QPainter& dc, int n) const;
  // White lines from left + 1 to the frame's right edge (right - 1, not over
  // it) at top + 25 (i + 1) for rows i = 0 to n, row 1 left out.
  void DrawRowLines(QPainter& dc, const QRect& rect, int n) const;
  // A framed panel of `rows` rows at (x, y), colour n, with its row lines.
  void DrawListPanel(QPainter& dc, int x, int y, int rows, int n) const;
  // The same at the standard page panel position in pastel colour 4.
  void DrawPagePanel(QPainter& dc, int rows) const;
  // `list` is ended by 0xFF: one 25-pixel row per entry plus one, filled with
  // pastel n, a white line under each row whose entry is not 0, then the
  // accent outline. The list is read no further than its span when the end
  // marker is missing.
  void DrawSeparatedPanel(QPainter& dc, std::span<const std::uint8_t> list, int n, int y) const;

  // 1. Base geometry.
  int m_nDesignWidth = 792;
  int m_nDesignHeight = 552;
  QSize m_szBanner{792, 44};
  QSize m_szMenu{170, 508};
  QSize m_szPage{432, 483};
  QSize m_szBar{432, 25};
  QSize m_szInfo{190, 508};

  // 2. Palette; 10 to 14 are the pastel colours, 8 the accent.
  std::array<QColor, 15> m_Palette;

  // 3. Solid brushes: pastel (palette 10-14) and strong (palette 0, 1, 2, 3, 5).
  std::array<QBrush, 5> m_brushPastel;
  std::array<QBrush, 5> m_brushStrong;

  // 4. Menu.
  int m_nMenuItemHeight = 20;
  int m_nMenuTextIndent = 11;

  // 5. Rectangles computed at construction.
  QRect m_rcMainWindow;
  QRect m_rcBanner;
  QRect m_rcMenu;
  QRect m_rcPage;  // the page container
  QRect m_rcInfo;
  QRect m_rcBar;
  QRect m_rcClient;  // from the origin to the info panel's right and the bar's bottom edge
  std::array<QRect, 11> m_rcMenuItem;
  QSize m_szWelcome;
  int m_nPanelLeft = 22;
  int m_nPanelTop = 11;
  int m_nPanelWidth = 385;

  QPoint m_ptMenuText1{10, 180};
  QPoint m_ptMenuText2{10, 302};
  QRect m_rcPagePanel;
  QRect m_rcPanelTop7;
  QRect m_rcHeaderPanel;
  QRect m_rcHeaderBand;
  QRect m_rcPanelLow;
  std::array<int, 13> m_nRowTablePanelLow{};  // y of each row's lower line, then 0
  QRect m_rcPanelLowLong;
  QRect m_rcPanelLowMid;
  std::array<int, 10> m_nRowTablePanelLowMid{};
  std::array<int, 14> m_nRowTableLong{};
  std::array<int, 12> m_nRowTableWide{};
  QSize m_szRowInset{72, 10};
  std::array<int, 5> m_nTickX{190, 227, 235, 259, 22};  // the last: the panel's left edge
  int m_nTickTop = 93;
  QRect m_rcSavePanel;
  std::array<int, 8> m_nRowTableSave{35, 85, 110, 160, 185, 235, 285, 0};
  std::array<QRect, 4> m_rcOverviewPort;  // two used
  std::array<QRect, 5> m_rcOverviewLamp;
  std::array<QRect, 4> m_rcOverviewConnector;
  std::array<QRect, 10> m_rcOverviewMsn;
  QSize m_szOverviewPicture{330, 320};

  // 6. Pens, solid, 1 pixel.
  QPen m_penWhite;
  QPen m_penAccent;
  QPen m_penGrey;
  QPen m_penLightGrey;
  std::array<QPen, 5> m_pens;  // palette 0, 1, 2, 3, 5

  // 7. Times and sizes of the controls.
  int m_nWelcomeTimeMs = 10000;
  int m_nIndicatorHeight = 8;

  static constexpr int kRowHeight = 25;
};

extern const CDesign gDesign;

// A solid pen one pixel wide.
QPen SolidPen(const QColor& c);
// Fills [left, right) x [top, bottom) of `rect` with `brush`.
void FillRectExact(QPainter& dc, const QRect& rect, const QBrush& brush);
// The outermost pixels of `rect` in `pen`.
void OutlineRect(QPainter& dc, const QRect& rect, const QPen& pen);
// A horizontal line covering [x1, x2) at y.
void HorizontalLine(QPainter& dc, int x1, int x2, int y, const QPen& pen);
