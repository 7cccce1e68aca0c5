/*
 * Prints text and lines through a QPainter on a QPrinter, converting 0.1 mm units to device pixels
 * and flipping y, which grows downwards in Qt. A job runs from StartDoc through StartPage and
 * EndPage for each page to EndDoc or AbortDoc, and in_doc_ makes calls outside a job fail or do
 * nothing. Measuring uses the same font, text clean-up and narrowing as drawing, so a layout built
 * on TextWidth fits what Text prints. CPrintTarget runs the dialog and hands out a page only when
 * the chosen printer can take a job.
 */
#include "shell/printer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPen>
#include <QPrinter>
#include <cmath>

#include "platform/codepage.h"
#include "shell/dialogs.h"
#include "shell/gui_resources.h"

namespace shell {
namespace {

// The page's initial font: Arial of 12 points, the size of the printouts'
// normal text.
constexpr int kInitialPoints = 12;

// One line of text: TABs and line ends (and any other control character)
// become blanks, so nothing splits a row or prints as a box.
QString OneLine(std::string_view text) {
  QString line = QString::fromStdString(platform::Cp1252ToUtf8(text));
  // One character is replaced by one blank, so a TAB is as wide as a single space. TextWidth and
  // Text both use the result.
  for (QChar& c : line) {
    if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QChar(' ');
  }
  return line;
}

}  // namespace

CPrinterDc::CPrinterDc(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {
  // Without full-page mode the painter's origin is the corner of the printable area, which the
  // coordinates count from. The resolution is read only once, so the printer must be fully set up
  // before it is handed over.
  printer_->setFullPage(false);
  dpi_ = printer_->resolution();
}

CPrinterDc::~CPrinterDc() {
  // A job that was never ended is discarded, so an early exit leaves no partial PDF behind.
  if (in_doc_) AbortDoc();
}

bool CPrinterDc::CanAttach() const {
  return dpi_ > 0 && !printer_->pageRect(QPrinter::DevicePixel).isEmpty();
}

bool CPrinterDc::StartDoc(const std::string& name) {
  if (in_doc_) return false;
  printer_->setDocName(QString::fromStdString(platform::Cp1252ToUtf8(name)));
  // Beginning to paint starts the job on its first page.
  if (!painter_.begin(printer_.get())) return false;
  in_doc_ = true;
  first_page_ = true;
  return true;
}

bool CPrinterDc::EndDoc() {
  if (!in_doc_) return false;
  // Cleared before the outcome is known: the job is over either way, and the destructor must not
  // abort it afterwards. The printer's state is read after end(), because finishing the output can
  // itself fail.
  in_doc_ = false;
  bool ok = painter_.end();
  ok = ok && printer_->printerState() != QPrinter::Error && printer_->printerState() != QPrinter::Aborted;
  return ok && PdfComplete();
}

void CPrinterDc::AbortDoc() {
  if (!in_doc_) return;
  in_doc_ = false;
  // Abort has to precede end(), which would otherwise complete the job normally.
  printer_->abort();
  painter_.end();
  // What the PDF file holds so far is no printout.
  if (printer_->outputFormat() == QPrinter::PdfFormat && QFileInfo(printer_->outputFileName()).isFile())
    QFile::remove(printer_->outputFileName());
}

bool CPrinterDc::StartPage() {
  if (!in_doc_) return false;
  // StartDoc has already opened the first page, so calling newPage() here would put a blank sheet
  // in front.
  if (first_page_) {
    first_page_ = false;
    return true;
  }
  return printer_->newPage();
}

bool CPrinterDc::EndPage() {
  return in_doc_ && printer_->printerState() != QPrinter::Error &&
         printer_->printerState() != QPrinter::Aborted;
}

int CPrinterDc::PageWidth() {
  // Cuts to whole millimetres before scaling: 190.6 mm gives 1900 units, so the reported width
  // never exceeds the real one.
  return static_cast<int>(printer_->pageRect(QPrinter::Millimeter).width()) * 10;
}

int CPrinterDc::PageHeight() {
  return static_cast<int>(printer_->pageRect(QPrinter::Millimeter).height()) * 10;
}

QFont CPrinterDc::Font(const PrintFont& font) const {
  QFont f(ArialFamily());
  f.setFamilies({ArialFamily()});
  f.setWeight(font.bold ? QFont::Bold : QFont::Normal);
  // A point size wins over a cell height; with neither, the initial size applies.
  if (font.points > 0) {
    f.setPointSizeF(font.points);
  } else if (font.height > 0) {
    // A cell height: the em size that gives ascent plus descent of `height`.
    QFont probe = f;
    // Measures at 1000 pixels and scales down in proportion: if that cell is 1250 pixels high and
    // 50 are wanted, the em size is 40. The lower limit of 1 is there because Qt rejects a pixel
    // size of 0.
    probe.setPixelSize(1000);
    const double cell = QFontMetricsF(probe, printer_.get()).height();
    const double wanted = ToDevice(font.height);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(cell > 0 ? wanted * 1000.0 / cell : wanted))));
  } else {
    f.setPointSizeF(kInitialPoints);
  }
  return f;
}

double CPrinterDc::Stretch(const PrintFont& font) {
  // Only 1 to 99 narrow the text, 80 giving 0.8; 0 or anything from 100 up means full width.
  return font.stretch > 0 && font.stretch < 100 ? font.stretch / 100.0 : 1.0;
}

int CPrinterDc::ToUnits(double pixels) const {
  // An inch is 254 units, so 300 pixels at 600 dpi are 127 units.
  return dpi_ > 0 ? static_cast<int>(std::lround(pixels * 254.0 / dpi_)) : 0;
}

int CPrinterDc::TextHeight(const PrintFont& font, std::string_view) {
  return ToUnits(QFontMetricsF(Font(font), printer_.get()).height());
}

int CPrinterDc::TextWidth(const PrintFont& font, std::string_view text) {
  return ToUnits(QFontMetricsF(Font(font), printer_.get()).horizontalAdvance(OneLine(text)) * Stretch(font));
}

void CPrinterDc::Text(int x, int top, const PrintFont& font, Align align, std::string_view text) {
  if (!in_doc_) return;
  const QFont f = Font(font);
  const QFontMetricsF metrics(f, printer_.get());
  const QString line = OneLine(text);
  const double stretch = Stretch(font);
  double left = ToDevice(x);
  // For right alignment x is the right edge, so the narrowed width is taken off to find the start.
  if (align == Align::kRight) left -= metrics.horizontalAdvance(line) * stretch;
  painter_.setFont(f);
  painter_.setPen(QPen(Qt::black));
  // Narrowed by scaling the page across, not by QFont's stretch, which may
  // choose another (condensed) face with widths of its own.
  painter_.save();
  // Text is drawn from its baseline, hence the ascent added to the top. Translating before scaling
  // keeps the left position itself from being narrowed.
  painter_.translate(left, ToDevice(-top) + metrics.ascent());
  painter_.scale(stretch, 1.0);
  painter_.drawText(QPointF(0, 0), line);
  painter_.restore();
}

void CPrinterDc::Rule(int x1, int x2, int y) {
  if (!in_doc_) return;
  QPen pen(Qt::black);
  pen.setWidth(1);  // one device pixel
  pen.setCosmetic(true);
  painter_.setPen(pen);
  painter_.drawLine(QPointF(ToDevice(x1), ToDevice(-y)), QPointF(ToDevice(x2), ToDevice(-y)));
}

bool CPrinterDc::PdfComplete() const {
  if (printer_->outputFormat() != QPrinter::PdfFormat) return true;
  QFile file(printer_->outputFileName());
  if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
  // Searches the last 16 bytes rather than the exact end, since a line end may follow the marker.
  if (!file.seek(file.size() - 16)) return false;
  return file.read(16).contains("%%EOF");
}

IPrintTarget::Choice CPrintTarget::Choose(const std::string& name, std::unique_ptr<IPrintDc>& dc) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  PrintDialogRequest request;
  request.owner = owner_;
  request.document_name = QString::fromStdString(platform::Cp1252ToUtf8(name));
  request.flags = kFlags;
  if (RunPrintDialog(request, *printer) == PrintChoice::kCancelled) return Choice::kCancelled;
  const bool pdf = printer->outputFormat() == QPrinter::PdfFormat;
  // A PDF needs only a file name, while a real printer must be valid. dc is set only on the
  // kPrinter path; the other results leave it untouched.
  if (pdf ? printer->outputFileName().isEmpty() : !printer->isValid()) return Choice::kNoDevice;
  auto page = std::make_unique<CPrinterDc>(std::move(printer));
  if (!page->CanAttach()) return Choice::kAttachFailed;
  dc = std::move(page);
  return Choice::kPrinter;
}

}  // namespace shell
