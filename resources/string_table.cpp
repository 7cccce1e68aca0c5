/*
 * Decodes the input once and walks it line by line. Each entry passes three checks in order (tab,
 * numeric id, escapes) before it reaches the map; the first failed check adds a message and moves
 * on, so a bad line costs no other line its entry. Message numbers count from 1 and include
 * comments and blank lines.
 */
#include <resources/string_table.h>

#include <optional>

namespace res {
namespace {

std::optional<QString> Unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\\') {
      out.append(c);
      continue;
    }
    // Steps onto the escaped character; a backslash that ends the text has none, so the whole text
    // is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i].unicode()) {
      case u'n':
        out.append(u'\n');
        break;
      case u't':
        out.append(u'\t');
        break;
      case u'\\':
        out.append(u'\\');
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

StringTable ParseStringTable(const QByteArray& utf8) {
  StringTable table;
  const QString all = QString::fromUtf8(utf8);
  const QStringList lines = all.split(u'\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QStringView line = lines[n];
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QString where = QStringLiteral("line %1: ").arg(n + 1);
    const qsizetype tab = line.indexOf(u'\t');
    // -1 means no tab, 0 an empty id.
    if (tab <= 0) {
      table.errors << where + QStringLiteral("no id and tab");
      continue;
    }
    bool ok = false;
    const unsigned id = line.left(tab).toUInt(&ok);
    if (!ok) {
      table.errors << where + QStringLiteral("id is not a number");
      continue;
    }
    std::optional<QString> text = Unescape(line.mid(tab + 1));
    if (!text) {
      table.errors << where + QStringLiteral("bad escape");
      continue;
    }
    // emplace leaves an entry that already exists untouched.
    if (!table.texts.emplace(id, std::move(*text)).second) {
      table.errors << where + QStringLiteral("id %1 given twice").arg(id);
    }
  }
  return table;
}

}  // namespace res
