/*
 * Serves the program's texts, pictures and icons from the compiled-in resources. The string table
 * and the picture catalogue are parsed on first use and kept; images are drawn anew on each call.
 * An image id is looked up with Find, its SVG is filled in and drawn by Render, and Finish turns
 * the alpha into the solid colours its kind calls for. Icon keeps transparency instead, either
 * straight from Render or rebuilt from a bitmap and its mask. Unknown ids and failed drawings give
 * empty results, not errors.
 */
#include <resources/catalogue.h>
#include <resources/resources.h>
#include <resources/string_table.h>

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace res {
namespace {

QByteArray ReadResource(const QString& path) {
  QFile f(path);
  // A missing resource reads as empty, which Render later notices as an invalid SVG.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Built once, on first use, by whichever thread comes first (a function-local
// static is initialised exactly once); read-only afterwards.
const StringTable& Strings() {
  static const StringTable table = ParseStringTable(ReadResource(QStringLiteral(":/praxel/strings/de.txt")));
  return table;
}

const Catalogue& Pictures() {
  static const Catalogue cat =
      ParseCatalogue(ReadResource(QStringLiteral(":/praxel/pictures/catalogue.txt")));
  return cat;
}

// The pointer stays valid because the catalogue is static and not changed after it is built.
const CatalogueEntry* Find(unsigned id) {
  const auto& entries = Pictures().entries;
  const auto it = entries.find(id);
  return it == entries.end() ? nullptr : &it->second;
}

// The drawing of an entry at size, with its alpha.
QImage Render(const CatalogueEntry& e, QSize size) {
  const QByteArray svg = FillTemplate(ReadResource(":/praxel/pictures/" + e.source), e);
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the drawing need not cover all of them.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  // Painting must end before the image is returned, since the painter would otherwise still be
  // active on it.
  p.end();
  return img;
}

// The colour is already multiplied by its alpha, so only the matte is weighted here. Pure red at
// alpha 128 is stored as red 128; over white, red becomes 128 + 127 = 255 and green 0 + 127 = 127.
// A sum cannot pass 255, as the two parts are at most a and 255 - a.
QRgb OverMatte(QRgb premul, QColor matte) {
  const int a = qAlpha(premul);
  const auto mix = [a](int src, int bg) { return src + bg * (255 - a) / 255; };
  return qRgb(mix(qRed(premul), matte.red()), mix(qGreen(premul), matte.green()),
              mix(qBlue(premul), matte.blue()));
}

// Windows bitmaps know no alpha: every pixel is either drawn or left to the
// background, so coverage is cut at one half.
QImage Finish(const CatalogueEntry& e, const QImage& drawn) {
  QImage out(drawn.size(), QImage::Format_RGB32);
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  for (int y = 0; y < drawn.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < drawn.width(); ++x) {
      const bool covered = qAlpha(src[x]) >= 128;
      switch (e.kind) {
        case Kind::kMask:
          dst[x] = covered ? black : white;
          break;
        case Kind::kStrip:
          dst[x] = covered ? OverMatte(src[x], e.matte) : e.key.rgb();
          break;
        case Kind::kBitmap:
          // At alpha 100 a plain bitmap pixel turns black, while an opaque one is blended with the
          // matte.
          dst[x] = covered || e.opaque ? OverMatte(src[x], e.matte) : black;
          break;
        case Kind::kPicture:
        // Make turns icons away before Finish, so this label only completes the switch.
        case Kind::kIcon:
          dst[x] = OverMatte(src[x], e.matte);
          break;
      }
    }
  }
  return out;
}

QImage Make(unsigned id, bool want_picture) {
  const CatalogueEntry* e = Find(id);
  // Picture and Bitmap share this function but not their ids: asking either for an entry of the
  // other's kind gives a null image.
  if (!e || e->kind == Kind::kIcon || (e->kind == Kind::kPicture) != want_picture) return {};
  const QImage drawn = Render(*e, e->size);
  return drawn.isNull() ? QImage() : Finish(*e, drawn);
}

}  // namespace

QString String(unsigned id) {
  const auto& texts = Strings().texts;
  const auto it = texts.find(id);
  return it == texts.end() ? QString() : it->second;
}

bool HasString(unsigned id) {
  return Strings().texts.count(id) != 0;
}

QString StringLine(unsigned id, int n) {
  const auto& texts = Strings().texts;
  const auto it = texts.find(id);
  // Lines count from 0, so for a text of two lines n = 1 is the last that gives text.
  if (it == texts.end() || n < 0) return {};
  const QStringList lines = it->second.split(u'\n');
  return n < lines.size() ? lines[n] : QString();
}

std::vector<unsigned> StringIds() {
  std::vector<unsigned> ids;
  for (const auto& [id, text] : Strings().texts) ids.push_back(id);
  return ids;
}

QImage Picture(unsigned id) {
  return Make(id, true);
}

QImage Bitmap(unsigned id) {
  return Make(id, false);
}

// An icon entry is drawn separately at each size, so small sizes are not scaled-down large ones. A
// bitmap entry with a mask gives one pixmap at its own size. QPixmap needs a running
// QGuiApplication, unlike the QImage functions above.
QIcon Icon(unsigned id) {
  const CatalogueEntry* e = Find(id);
  if (!e) return {};
  QIcon icon;
  if (e->kind == Kind::kIcon) {
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const QImage img = Render(*e, QSize(side, side));
      // One size that fails gives up the whole icon, so no caller gets a partly filled one.
      if (img.isNull()) return {};
      icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
  }
  if (e->kind != Kind::kBitmap || e->mask == 0) return {};
  const QImage image = Bitmap(id), mask = Bitmap(e->mask);
  // Also catches a missing mask, whose null image has size 0 x 0; the loop below relies on equal
  // sizes.
  if (image.isNull() || mask.size() != image.size()) return {};
  // Finish returns RGB32, which has no usable alpha; after the conversion each pixel is opaque
  // until the mask clears it.
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(argb.scanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      // White in the mask means background. Mask entries hold pure black or white, so the red
      // channel is enough to tell.
      if (qRed(m[x]) > 127) px[x] = qRgba(0, 0, 0, 0);
    }
  }
  icon.addPixmap(QPixmap::fromImage(argb));
  return icon;
}

// Hands out the SVG text itself, undrawn, for the id named kProgramIcon in ids.h; empty when the
// catalogue lacks it.
QByteArray ProgramIconSvg() {
  const CatalogueEntry* e = Find(128);
  return e ? FillTemplate(ReadResource(":/praxel/pictures/" + e->source), *e) : QByteArray();
}

// The ids come in ascending order, as the catalogue is a std::map.
std::vector<unsigned> PictureIds() {
  std::vector<unsigned> ids;
  for (const auto& [id, entry] : Pictures().entries) ids.push_back(id);
  return ids;
}

}  // namespace res
