// Renders every picture, bitmap and icon of the catalogue onto one contact
// sheet (each at its own size, magnified where small, with its id), and
// writes the program icon as a freedesktop icon set.
//   render_pictures SHEET.png [ICON_DIR]
// ICON_DIR receives hicolor/<n>x<n>/apps/praxel.png and
// hicolor/scalable/apps/praxel.svg.
#include <resources/resources.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

namespace {

// A masked bitmap beside its transparent blit onto a pastel panel.
QImage WithPreview(const QImage& raw, const QIcon& icon) {
  // Two images side by side with a gap of 2 pixels: a 20x10 bitmap gives 42x10, the raw copy from
  // x 0 and the blit from x 22.
  QImage both(raw.width() * 2 + 2, raw.height(), QImage::Format_RGB32);
  both.fill(QColor(0x80, 0x88, 0x90));
  QPainter p(&both);
  p.drawImage(0, 0, raw);
  p.fillRect(QRect(QPoint(raw.width() + 2, 0), raw.size()), QColor(0xEE, 0xCB, 0xD3));
  p.drawPixmap(raw.width() + 2, 0, icon.pixmap(raw.size()));
  return both;
}

QImage Sheet() {
  struct Cell {
    unsigned id;
    QImage img;
    int zoom;
  };
  std::vector<Cell> cells;
  for (unsigned id : res::PictureIds()) {
    // The lookups run picture, bitmap, icon, and the first that gives an image wins. An id with
    // both a bitmap and an icon is a masked one and gets the preview.
    QImage img = res::Picture(id);
    if (img.isNull()) {
      img = res::Bitmap(id);
      const QIcon icon = res::Icon(id);
      if (!img.isNull() && !icon.isNull()) img = WithPreview(img, icon);
    }
    if (img.isNull()) img = res::Icon(id).pixmap(128).toImage();
    // Measured after the preview was added: a 16x16 masked bitmap is 34 wide by now and is
    // magnified 2 times, not 4.
    const int zoom = img.width() <= 30 && img.height() <= 30     ? 4
                     : img.width() <= 100 && img.height() <= 100 ? 2
                                                                 : 1;
    cells.push_back({id, img, zoom});
  }
  const int width = 1640, gap = 14, label = 16;
  int x = gap, y = gap, row_h = 0;
  // Positions are worked out in a first pass, because the sheet's height is known only when the
  // last row is full.
  std::vector<QPoint> at;
  for (const Cell& c : cells) {
    const QSize s = c.img.size() * c.zoom + QSize(0, label);
    if (x + s.width() > width - gap) {
      x = gap;
      y += row_h + gap;
      row_h = 0;
    }
    at.emplace_back(x, y);
    // Small images still take 60 pixels, which leaves room for the label above them.
    x += std::max(s.width(), 60) + gap;
    row_h = std::max(row_h, s.height());
  }
  QImage sheet(width, y + row_h + gap, QImage::Format_RGB32);
  sheet.fill(QColor(0x80, 0x88, 0x90));
  QPainter p(&sheet);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(12);
  p.setFont(f);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    p.setPen(Qt::white);
    // The text's baseline lies 12 pixels down in the 16-pixel label strip; the image starts below
    // the strip.
    p.drawText(at[i] + QPoint(0, 12),
               QStringLiteral("%1  %2x%3").arg(c.id).arg(c.img.width()).arg(c.img.height()));
    p.drawImage(QRect(at[i] + QPoint(0, label), c.img.size() * c.zoom), c.img);
  }
  return sheet;
}

bool WriteIcons(const QString& dir) {
  const QIcon icon = res::Icon(128);
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString sub = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dir).arg(side);
    // Saving an image does not create folders, so the path is made first. The first failure ends
    // the whole set.
    if (!QDir().mkpath(sub) || !icon.pixmap(side).toImage().save(sub + "/praxel.png")) return false;
  }
  const QString sub = dir + "/hicolor/scalable/apps";
  QFile svg(sub + "/praxel.svg");
  // The order matters: the folder must exist before the file can be opened, and an empty SVG
  // counts as a failure.
  return QDir().mkpath(sub) && svg.open(QIODevice::WriteOnly) && svg.write(res::ProgramIconSvg()) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_pictures SHEET.png [ICON_DIR]\n");
    // 2 stands for wrong usage, 1 for a file that could not be written.
    return 2;
  }
  if (!Sheet().save(QString::fromLocal8Bit(argv[1]))) return 1;
  if (argc > 2 && !WriteIcons(QString::fromLocal8Bit(argv[2]))) return 1;
  return 0;
}
