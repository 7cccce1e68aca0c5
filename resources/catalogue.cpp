/*
 * Reads the picture catalogue line by line into entries keyed by id, and fills the variables of an
 * entry into its SVG source. A faulty line adds a numbered message to the errors and is skipped,
 * so one mistake does not cost the other entries. Options that are not built in become variables,
 * which FillTemplate later puts in place of their {{name}} marks.
 */
#include <resources/catalogue.h>

namespace res {
namespace {

bool ParseKind(const QString& word, Kind* kind) {
  static const std::map<QString, Kind> kKinds = {{"picture", Kind::kPicture},
                                                 {"bitmap", Kind::kBitmap},
                                                 {"mask", Kind::kMask},
                                                 {"strip", Kind::kStrip},
                                                 {"icon", Kind::kIcon}};
  const auto it = kKinds.find(word);
  if (it == kKinds.end()) return false;
  *kind = it->second;
  return true;
}

}  // namespace

Catalogue ParseCatalogue(const QByteArray& text) {
  Catalogue cat;
  const QStringList lines = QString::fromUtf8(text).split(u'\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    // Trimming also removes the carriage return of files with CR LF line ends.
    const QString line = lines[n].trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QString where = QStringLiteral("line %1: ").arg(n + 1);
    // Runs of blanks count as one separator, so neither a source name nor an option value can
    // contain a blank.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 5) {
      cat.errors << where + QStringLiteral("needs id, kind, width, height and source");
      continue;
    }
    CatalogueEntry e;
    bool ok_id = false, ok_w = false, ok_h = false;
    e.id = words[0].toUInt(&ok_id);
    e.size = QSize(words[2].toInt(&ok_w), words[3].toInt(&ok_h));
    // isEmpty is true when width or height is zero or negative, so 0 x 16 is refused.
    if (!ok_id || !ok_w || !ok_h || e.size.isEmpty() || !ParseKind(words[1], &e.kind)) {
      cat.errors << where + QStringLiteral("bad id, kind or size");
      continue;
    }
    e.source = words[4];
    bool ok = true;
    for (qsizetype i = 5; i < words.size() && ok; ++i) {
      const QString& w = words[i];
      if (w == QLatin1String("opaque")) {
        e.opaque = true;
        continue;
      }
      const qsizetype eq = w.indexOf(u'=');
      // Refuses both a word without an equals sign (-1) and one with an empty name (0).
      if (eq <= 0) {
        ok = false;
        break;
      }
      const QString name = w.left(eq), value = w.mid(eq + 1);
      if (name == QLatin1String("matte")) {
        e.matte = QColor::fromString(value);
        ok = e.matte.isValid();
      } else if (name == QLatin1String("key")) {
        e.key = QColor::fromString(value);
        ok = e.key.isValid();
      } else if (name == QLatin1String("mask")) {
        e.mask = value.toUInt(&ok);
      } else {
        // A misspelt option name also lands here and is reported by nobody.
        e.vars.emplace_back(name, value);
      }
    }
    // A strip needs its key colour, because Finish paints the uncovered pixels with it.
    if (!ok || (e.kind == Kind::kStrip && !e.key.isValid())) {
      cat.errors << where + QStringLiteral("bad option");
      continue;
    }
    const unsigned id = e.id;
    // emplace does not overwrite: the first entry with an id stays and the later one is only
    // reported.
    if (!cat.entries.emplace(id, std::move(e)).second) {
      cat.errors << where + QStringLiteral("id %1 given twice").arg(id);
    }
  }
  return cat;
}

QByteArray FillTemplate(QByteArray svg, const CatalogueEntry& entry) {
  // Variables are replaced in the order of the line, so a value containing the {{name}} of a later
  // one is filled in too. Marks without a variable stay in the text.
  for (const auto& [name, value] : entry.vars) {
    svg.replace(("{{" + name + "}}").toUtf8(), value.toUtf8());
  }
  return svg;
}

}  // namespace res
