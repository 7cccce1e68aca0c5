// The rectangles of the page layouts, in page coordinates (pixels), and the
// screen's horizontal resolution. One static instance, filled once by Init at
// start-up before any window exists; read from the UI thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <array>

class CLayoutMetrics {
 public:
  // Fills the tables; the resolution is the primary screen's (96 when there
  // is none).
  void Init();
  void Init(int log_pixels_x);
  // True above 96 dots per inch.
  bool IsLargeFonts() const { return m_nLogPixelsX > 96; }

  int m_nRowHeight = 25;
  int m_nTextHeight = 15;
  int m_nLogPixelsX = 96;

  QRect m_rcTitle;
  QRect m_rcSubtitle;
  std::array<QRect, 15> m_rcLabel;
  std::array<QRect, 15> m_rcLine;
  std::array<QRect, 15> m_rcValue;
  QRect m_rcListTitle;
  QRect m_rcListHead;
  std::array<QRect, 12> m_rcListLabel;
  std::array<QRect, 12> m_rcListValue;
  QPoint m_ptListOrigin;
  QRect m_rcGridTitle;
  QRect m_rcGridHead;
  std::array<QRect, 4> m_rcGrid;
  std::array<QRect, 12> m_rcGridNumber;
  std::array<QRect, 12> m_rcGridEdit;
  std::array<QRect, 24> m_rcGridCheck;  // first column 0-11, second 12-23
  QRect m_rcOption;
  QRect m_rcFrame;
  QRect m_rcFrameLow;
  QPoint m_ptOption;
  std::array<int, 4> m_nOptionY{};
  int m_nOptionX = 0;
  std::array<QRect, 4> m_rcButton;
  QRect m_rcCombo;
  QRect m_rcComboWide;
  QRect m_rcNote;
};

extern CLayoutMetrics gLayout;
