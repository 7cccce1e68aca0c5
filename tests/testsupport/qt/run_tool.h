// A command-line tool run to its end, for tests that read back what the
// program wrote (poppler's pdftotext and pdftoppm on the printouts).
#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// What `program` wrote to its output; a failed start or a non-zero exit
// fails the running test and gives "".
QString RunTool(const QString& program, const QStringList& args);

// The pages of a PDF as pdftotext -layout lays them out.
QStringList PdfPages(const QString& pdf);

}  // namespace testsupport
