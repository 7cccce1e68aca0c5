/*
 * Paints static texts directly with QPainter: SetWindowText and SetBold store their value and
 * request a repaint, and paintEvent turns the stored state into a font and a drawing call. The
 * heading variant draws a single line and gets a narrower font from NarrowedToFit when its width
 * is short. Both collapse doubled ampersands in a local copy, so GetWindowText still returns the
 * text as it was set.
 */
#include "shell/k_static.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "shell/k_look.h"

namespace shell {

KStatic::KStatic(QWidget* parent, int id) : CWnd(parent, id) {}

void KStatic::SetWindowText(const QString& text) {
  m_strText = text;
  update();
}

void KStatic::SetBold(bool bold) {
  m_bBold = bold;
  update();
}

void KStatic::paintEvent(QPaintEvent*) {
  m_bFirstPaint = false;
  QPainter p(this);
  if (!m_bTransparent) p.fillRect(rect(), look::Background());
  // The own-drawn texts always use the normal font.
  p.setFont(look::Font(m_bBold && !m_bOwnDrawing ? look::kFontBold : look::kFontNormal));
  p.setPen(Qt::black);
  QString text = m_strText;
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

QFont NarrowedToFit(QFont font, const QString& text, int width, int min_stretch) {
  const int needed = QFontMetrics(font).horizontalAdvance(text);
  // Multiplying keeps the limit exact: at width 100 and min_stretch 70 a text of 142 pixels goes
  // on (9940), one of 143 (10010) returns unchanged.
  if (needed <= width || needed <= 0 || needed * min_stretch > width * 100) return font;
  // The glyphs' widths are rounded: the ratio alone can still run over.
  for (int stretch = 100 * width / needed; stretch >= min_stretch; --stretch) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(text) <= width) return font;
  }
  // Even min_stretch measured too wide; the font keeps that stretch.
  return font;
}

void KHeadingStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QString text = GetWindowText();
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  QFont font = NarrowedToFit(look::Font(IsBold() ? look::kFontBold : look::kFontNormal), text, width(), 70);
  // Far too long: as narrow as it gets, the rest cut.
  if (QFontMetrics(font).horizontalAdvance(text) > width()) font.setStretch(70);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace shell
