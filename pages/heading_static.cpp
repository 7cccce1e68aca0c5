/*
 * Draws a heading's text, condensing the font when the text is wider than the control.
 */
#include "pages/heading_static.h"

#include <QFontMetrics>
#include <QPainter>

#include "shell/k_look.h"

namespace pages {

void HeadingStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont font = shell::look::Font(IsBold() ? shell::look::kFontBold : shell::look::kFontNormal);
  QString text = GetWindowText();
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  const int needed = QFontMetrics(font).horizontalAdvance(text);
  // Text 250 wide in a width of 200 gets stretch 80; 400 wide would give 50 and stays at 70.
  if (needed > width() && needed > 0) font.setStretch(std::max(70, 100 * width() / needed));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace pages
