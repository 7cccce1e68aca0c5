// The string table's text format, parsed: one entry a line, "id<TAB>text",
// with the escapes \n, \t and \\ in the text; '#' lines and empty lines are
// comments. Kept apart from the lookup so tests can feed it broken tables.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace res {

struct StringTable {
  std::map<unsigned, QString> texts;
  QStringList errors;  // "line N: ..." for every line that was refused
};

// Parses UTF-8 text. A malformed line, a bad escape or a second entry for an
// id is reported in errors and skipped (the first entry of an id wins).
StringTable ParseStringTable(const QByteArray& utf8);

}  // namespace res
