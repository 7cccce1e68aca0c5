#include "shell/k_static.h"

#include <QPainter>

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

}  // namespace shell
