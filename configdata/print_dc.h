// A printer page as the printouts of the configuration data draw on it, in
// units of 0.1 mm with y growing upwards from the page's top edge (0 at the
// top, negative downwards). The user interface maps it onto a real printer or
// a PDF; tests record what is drawn. Used on the thread that prints.
#pragma once

#include <memory>
#include <string>
#include <string_view>

// A font of the printouts. Arial at a point size (em size), or the page's own
// face at a cell height (ascent plus descent) in 0.1 mm. With neither size the
// page's initial font, the one a page has before any font is chosen.
// `stretch` narrows the characters (percent of their width, same height), for
// a text that would run into the next column.
struct PrintFont {
  enum class Face { kDevice, kArial };
  Face face = Face::kDevice;
  int points = 0;
  int height = 0;
  bool bold = false;
  int stretch = 100;

  static PrintFont Arial(int points, bool bold = false) { return {Face::kArial, points, 0, bold}; }
  static PrintFont Device(int height, bool bold) { return {Face::kDevice, 0, height, bold}; }
  static PrintFont Initial() { return {}; }
  bool operator==(const PrintFont&) const = default;
};

class IPrintDc {
 public:
  enum class Align { kLeft, kRight };

  virtual ~IPrintDc() = default;

  // The job: StartDoc, then pages, then EndDoc (false: the job failed, for
  // instance its file could not be written completely). AbortDoc ends a
  // started job without printing it; what was drawn is discarded.
  virtual bool StartDoc(const std::string& name) = 0;
  virtual bool EndDoc() = 0;
  virtual void AbortDoc() = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  // Printable size in 0.1 mm, in whole millimetres.
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  // Size of `text` in `font`; the height is the font's cell height.
  virtual int TextHeight(const PrintFont& font, std::string_view text) = 0;
  virtual int TextWidth(const PrintFont& font, std::string_view text) = 0;
  // Draws `text` (Windows-1252) on one line with its top edge at `top`; with
  // kRight `x` is its right edge. TABs and line ends print as blanks.
  virtual void Text(int x, int top, const PrintFont& font, Align align, std::string_view text) = 0;
  // A horizontal rule at `y` from `x1` to `x2`, one device pixel thick.
  virtual void Rule(int x1, int x2, int y) = 0;

  // Draws `text` left-aligned at `x` in a column that ends where the next one
  // begins, at `end`, leaving at least a blank's width before it: narrowed
  // down to half its width when it is wider, and what still does not fit cut
  // off with an ellipsis.
  void TextIn(int x, int end, int top, const PrintFont& font, std::string_view text);

  // Arial at `points`.
  int TextHeight(int points, std::string_view text) { return TextHeight(PrintFont::Arial(points), text); }
  void Text(int x, int top, int points, Align align, std::string_view text) {
    Text(x, top, PrintFont::Arial(points), align, text);
  }
};

// Result codes of the printouts.
enum PrintResult : int {
  kPrinted = 0,
  kPrintNothing = 1,           // nothing to print: no dialog was shown
  kPrintCancelled = -2,        // the print dialog was cancelled
  kPrintNoDevice = -3,         // the dialog chose no usable printer
  kPrintAttachFailed = -4,     // the chosen printer gives no page to draw on
  kPrintStartFailed = -5,      // the job could not be started (or, for the speed dials, failed)
  kPrintFirstPageFailed = -6,  // its first page could not be started
  kPrintPageFailed = -7,       // a later page could not be ended or started
  kPrintEndFailed = -10,       // ending the job failed
};

// The print dialog and the printer it chooses.
class IPrintTarget {
 public:
  enum class Choice { kPrinter, kCancelled, kNoDevice, kAttachFailed };

  virtual ~IPrintTarget() = default;
  // Asks for a printer for the job `name` (Windows-1252). With kPrinter `dc`
  // holds the page interface on it; no job is started yet.
  virtual Choice Choose(const std::string& name, std::unique_ptr<IPrintDc>& dc) = 0;
};

// Runs the target's dialog: kPrinted with `dc` set, or the negative result of
// the choice (-2, -3, -4) with `dc` empty.
int OpenPrinter(IPrintTarget& target, const std::string& name, std::unique_ptr<IPrintDc>& dc);

// "Stand: %d.%m.%Y um %H:%M Uhr" of the clock's wall time in local time: the
// date line of the printouts.
std::string PrintDateLine();
