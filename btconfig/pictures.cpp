/*
 * Paints every picture with QPainter on a transparent pixmap, so no image files are needed. Bitmap
 * maps an id to one of three painters, and ProgramIcon calls the access point painter once per
 * icon size. Nothing is cached: each call paints anew.
 */
#include "btconfig/pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace r7 {
namespace {

const QColor kBlue(0x1F, 0x5F, 0xB0);
const QColor kLight(0xE8, 0xF0, 0xFA);

// The radio waves of the access point around (cx, cy).
void Waves(QPainter& p, QPointF c, qreal r, int n) {
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= n; ++i) {
    const qreal d = r * i;
    QRectF box(c.x() - d, c.y() - d, 2 * d, 2 * d);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this one
    // starts at 30 degrees and spans 120, so it opens upwards.
    p.drawArc(box, 30 * 16, 120 * 16);
  }
}

QPixmap AccessPoint(int size, bool clients) {
  QPixmap pm(size, size);
  // A new pixmap has undefined content, so it is cleared before painting.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size);
  g.setColorAt(0, kLight);
  g.setColorAt(1, QColor(0xC4, 0xD6, 0xEE));
  p.setPen(QPen(kBlue, 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 8.0, size / 8.0);
  // The shapes are laid out on a 48 by 48 grid. At size 16 the factor is 1/3, and the 24 wide box
  // becomes 8 pixels wide.
  const qreal s = size / 48.0;
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(12 * s, 30 * s, 24 * s, 8 * s), 2 * s, 2 * s);
  p.drawRect(QRectF(23 * s, 18 * s, 2 * s, 12 * s));
  p.setPen(QPen(kBlue, 2 * s));
  Waves(p, QPointF(24 * s, 20 * s), 5 * s, 2);
  // Painted last with its own pen and brush, because Waves leaves the painter without a brush.
  if (clients) {
    p.setPen(QPen(Qt::darkGreen, 1.5 * s));
    p.setBrush(QColor(0x9C, 0xD0, 0x8C));
    p.drawRoundedRect(QRectF(4 * s, 8 * s, 7 * s, 12 * s), s, s);
    p.drawRoundedRect(QRectF(37 * s, 8 * s, 7 * s, 12 * s), s, s);
  }
  return pm;
}

QPixmap Client(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkGreen, 1));
  p.setBrush(QColor(0x9C, 0xD0, 0x8C));
  // These coordinates are fixed for a 16 pixel picture; another size would not scale the shape.
  p.drawRoundedRect(QRectF(4, 1, 8, 14), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(5.5, 3, 5, 6));
  return pm;
}

QPixmap About() {
  QPixmap pm(96, 96);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 96, 96);
  g.setColorAt(0, kBlue.lighter(150));
  g.setColorAt(1, kBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(4, 4, 88, 88), 14, 14);
  // The access point: a box with its antenna and waves, and the name.
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(26, 50, 44, 12), 3, 3);
  p.drawRect(QRectF(46, 30, 4, 20));
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  Waves(p, QPointF(48, 32), 8, 2);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(16);
  p.setFont(font);
  p.drawText(QRectF(4, 66, 88, 22), Qt::AlignCenter, QStringLiteral("R 7"));
  return pm;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is painted separately, so lines are not blurred by scaling one picture.
  icon.addPixmap(AccessPoint(16, false));
  icon.addPixmap(AccessPoint(32, false));
  icon.addPixmap(AccessPoint(48, false));
  return icon;
}

QPixmap Bitmap(unsigned id) {
  switch (id) {
    case 151:
      return AccessPoint(48, false);
    case 152:
      return AccessPoint(48, true);
    case 129:
      return About();
    case 131:
      return Client(16);
    default:
      return {};
  }
}

}  // namespace r7
