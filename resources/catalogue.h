// The picture catalogue: which SVG source makes each picture, bitmap, mask,
// image-list strip and icon id, at which size and how it is finished.
// One entry a line in pictures/catalogue.txt:
//   id kind width height source [name=value ...]
// kinds: picture (opaque, over white), bitmap (transparent parts black, for a
// masked blit), mask (black where the bitmap draws, white where the
// background stays), strip (image list: transparent parts in the key colour),
// icon (an SVG drawn at every size asked for).
// Options: matte=#rrggbb (the colour half-covered edge pixels are blended
// with), opaque (a bitmap drawn without mask: everything over the matte),
// key=#rrggbb (a strip's mask colour), mask=id (the mask that goes with a
// bitmap); any other name=value replaces {{name}} in the SVG source, so one
// drawing serves every state colour.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace res {

enum class Kind { kPicture, kBitmap, kMask, kStrip, kIcon };

struct CatalogueEntry {
  unsigned id = 0;
  Kind kind = Kind::kPicture;
  QSize size;
  QString source;  // file name below pictures/
  QColor matte = Qt::white;
  QColor key;
  bool opaque = false;
  unsigned mask = 0;                              // 0: none
  std::vector<std::pair<QString, QString>> vars;  // {{name}} -> value
};

struct Catalogue {
  std::map<unsigned, CatalogueEntry> entries;
  QStringList errors;
};

Catalogue ParseCatalogue(const QByteArray& text);

// The SVG source of an entry with its variables filled in.
QByteArray FillTemplate(QByteArray svg, const CatalogueEntry& entry);

}  // namespace res
