/*
 * Fills the global table of page rectangles from fixed coordinates, with the repeated rows
 * computed from a first row and the row height. Init without an argument looks up the screen's
 * horizontal resolution and hands it to Init(int), which stores it for IsLargeFonts but scales no
 * coordinate by it. Until Init has run the rectangles are empty.
 */
#include "shell/layout_metrics.h"

#include <QGuiApplication>
#include <QScreen>

#include "shell/wnd.h"

using shell::Ltrb;

CLayoutMetrics gLayout;

void CLayoutMetrics::Init() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  Init(screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchX()) : 96);
}

void CLayoutMetrics::Init(int log_pixels_x) {
  m_nLogPixelsX = log_pixels_x;
  // Row i lies i steps below row 0: with the default height of 25, label row 2 gets top 64 + 50 =
  // 114 and bottom 83 + 50 = 133.
  const int step = m_nRowHeight;
  m_rcTitle = Ltrb(32, 15, 400, 30);
  m_rcSubtitle = Ltrb(32, 40, 350, 55);
  for (int i = 0; i < 15; ++i) {
    m_rcLabel[i] = Ltrb(32, 64 + step * i, 212, 83 + step * i);
    m_rcLine[i] = Ltrb(32, 66 + step * i, 392, 85 + step * i);
    m_rcValue[i] = Ltrb(222, 66 + step * i, 402, 81 + step * i);
  }
  m_rcListTitle = Ltrb(28, 98, 350, 113);
  m_rcListHead = Ltrb(28, 127, 350, 147);
  for (int i = 0; i < 12; ++i) {
    m_rcListLabel[i] = Ltrb(28, 146 + step * i, 200, 165 + step * i);
    m_rcListValue[i] = Ltrb(208, 150 + step * i, 406, 165 + step * i);
    m_rcGridNumber[i] = Ltrb(32, 149 + step * i, 71, 164 + step * i);
    m_rcGridEdit[i] = Ltrb(77, 145 + step * i, 177, 168 + step * i);
    m_rcGridCheck[i] = Ltrb(217, 199 + step * i, 231, 213 + step * i);
    // Both check columns share one array: row 3 fills index 3 and, here, index 15, both with top
    // 199 + 75 = 274.
    m_rcGridCheck[12 + i] = Ltrb(252, 199 + step * i, 266, 213 + step * i);
  }
  m_ptListOrigin = QPoint(22, 93);
  m_rcGridTitle = Ltrb(32, 98, 350, 113);
  m_rcGridHead = Ltrb(32, 177, 150, 192);
  m_rcGrid = {Ltrb(95, 124, 197, 147), Ltrb(297, 124, 399, 147), Ltrb(95, 152, 197, 175),
              Ltrb(297, 152, 399, 175)};
  m_rcOption = Ltrb(32, 95, 182, 114);
  m_rcFrame = Ltrb(30, 38, 400, 458);
  m_rcFrameLow = Ltrb(30, 63, 400, 458);
  m_ptOption = QPoint(147, 23);
  m_nOptionY = {215, 239, 251, 275};
  m_nOptionX = 190;
  m_rcButton = {Ltrb(47, 163, 149, 186), Ltrb(268, 163, 370, 186), Ltrb(47, 191, 149, 214),
                Ltrb(268, 191, 370, 214)};
  m_rcCombo = Ltrb(0, 0, 193, 19);
  m_rcComboWide = Ltrb(0, 0, 228, 20);
  m_rcNote = Ltrb(32, 89, 396, 108);
}
