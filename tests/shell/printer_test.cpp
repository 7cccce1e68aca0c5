// The printouts through the printer layer into PDF files, read back with
// poppler's pdftotext (text and word boxes) and pdftoppm (a page as a
// picture). With PRAXEL_SHOT_DIR set the first pages are kept there as PNG.
#include "shell/printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "configdata/call_data_print.h"
#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "platform/clock.h"
#include "testsupport/print_fixture.h"
#include "testsupport/qt/run_tool.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/temp_home.h"

namespace {

// The instant is 07:30 UTC, one hour behind the winter time that the expected texts show.
constexpr std::time_t kSat19Dec2026_0830 = 1797665400;  // 08:30 in Berlin

using testsupport::PdfPages;
using testsupport::RunTool;

// Pages count from 1 here, while the page texts from PdfPages are indexed from 0. A smaller y is
// higher on the page.
struct Word {
  int page;
  double x, y;
  QString text;
};

// Every word with the left and top edge of its box, in points.
std::vector<Word> PdfWords(const QString& pdf) {
  // The bbox mode writes HTML with one element for each page and word; the dash sends it to
  // standard output instead of a file.
  const QString html = RunTool("pdftotext", {"-bbox", pdf, "-"});
  std::vector<Word> words;
  int page = 0;
  static const QRegularExpression tag(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
  // The pattern matches page and word tags alike, in document order. A word can therefore be given
  // the number of the page tag seen last, without parsing the nesting.
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith("<page")) {
      ++page;
      continue;
    }
    words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return words;
}

// Page `page` rendered to PNG; kept under PRAXEL_SHOT_DIR as `name`.
QImage RenderPage(const QString& pdf, int page, const char* name) {
  // The folder and the PNG in it are removed on return. That does no harm, as QImage has read the
  // picture into memory by then.
  QTemporaryDir dir;
  const QString prefix = dir.path() + "/page";
  // First and last page are the same, and singlefile keeps the tool from adding a page number, so
  // the result is exactly the prefix plus .png. At 60 dots per inch an A4 page is about 496 by 702
  // pixels.
  RunTool("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r", "60", "-png",
                       "-singlefile", pdf, prefix});
  QImage image(prefix + ".png");
  // A picture that failed to load is null and is not saved. It is still returned, so the caller's
  // count of dark pixels comes to 0 and its check fails.
  if (const char* keep = std::getenv("PRAXEL_SHOT_DIR"); keep != nullptr && !image.isNull()) {
    QDir().mkpath(keep);
    image.save(QString(keep) + "/" + name);
  }
  return image;
}

int DarkPixels(const QImage& image) {
  int dark = 0;
  // The comparison adds 1 for each pixel in the darker half of the grey scale. An empty image runs
  // through no loop and gives 0.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  return dark;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both tools are needed to read a PDF back. A skip in SetUp also keeps the test body from
    // running, so machines without them report no failure.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
      GTEST_SKIP() << "poppler-utils missing";
    ASSERT_TRUE(dir_.isValid());
    // The printed time stamps are compared as fixed text, so the clock is set before any test
    // prints.
    clock_.SetWallTime(kSat19Dec2026_0830);
  }
  QString Pdf(const char* name) const { return dir_.path() + "/" + name; }

  testsupport::TempHome home_;
  QTemporaryDir dir_;
  platform::VirtualClock clock_;
  // Holds a reference to the clock above, so it is declared after it and is destroyed first.
  platform::ScopedClock scoped_{clock_};
  // Answers the print dialog in place of a user. The answer has to be lined up before the print
  // call that asks for it.
  testsupport::ScriptedDialogs dialogs_;
  shell::CPrintTarget target_;
};

TEST_F(PrinterTest, ConfigurationPrintoutReadsBackWithItsSectionsAndPages) {
  CConfigSettings doc;
  // Sixty barred numbers make the list long enough to run over three pages, which the checks of
  // page breaks below rely on.
  testsupport::FillPrintFixture(doc, 60);
  const QString pdf = Pdf("config.pdf");
  dialogs_.ExpectPrintToPdf(pdf);
  // An assertion and not an expectation: without a finished file none of the checks below has
  // anything to read.
  ASSERT_EQ(doc.PrintConfiguration(target_), kPrinted);
  ASSERT_EQ(dialogs_.print_requests().size(), 1u);
  EXPECT_EQ(dialogs_.print_requests()[0].document_name, "Konfiguration der Tk-Anlage");
  EXPECT_EQ(dialogs_.print_requests()[0].flags, 0x14000Cu);

  const QStringList pages = PdfPages(pdf);
  // The loops below index pages 0 to 2 directly, so a different count has to stop the test here.
  ASSERT_EQ(pages.size(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(pages[p].contains(
        QString("Aktuelle Konfiguration der Tk-Anlage am 19.12.2026 08:30 (Seite %1)").arg(p + 1)))
        << p;
    EXPECT_TRUE(pages[p].contains("Stand: 19.12.2026 um 08:30 Uhr")) << p;
  }
  for (const char* heading : {"ISDN Rufnummern und Anrufzuordnung", "Anschlussbezogene Einstellungen",
                              "Anrufweiterschaltung am ISDN-Anschluss",
                              "Anrufweiterschaltung in der Tk-Anlage", "Leistungsmerkmale / Weitere",
                              "Leistungsmerkmal", "Leistungsmerkmale / Weitere / Externe Sperrungen"})
    EXPECT_TRUE(pages.join('\f').contains(heading)) << heading;
  // The port-settings table, row by row.
  for (const char* row :
       {R"(Rufnummer gehend\s+0301111\s+Automatisch)", R"(Anschlussbezeichnung\s+Empfang\s+Anschluss 2)",
        R"(Anzeige der Rufnummer\s+Ja\s+Nein)", R"(Amtsbelegung\s+Automatisch\s+Mit Kennziffer 0)",
        R"(Tarifimpuls verwenden\s+Ja\s+Nein)", R"(Endgerätetyp\s+Telefax\s+Doorline)",
        R"(Anklopfen\s+Nein\s+Ja)", R"(SMS/MMS-Empfang\s+Nein\s+Ja)", R"(Sammelruf\s+Ja\s+Nein)",
        R"(COLR\s+Nein\s+Ja)", R"(Ruhe vor dem Telefon\s+Ja\s+22:15 - 06:30)"})
    EXPECT_TRUE(pages[0].contains(QRegularExpression(row))) << row;
  EXPECT_TRUE(pages.join('\f').contains(QRegularExpression(R"(0302222\s+Bei Besetzt\s+0179999)")));
  EXPECT_TRUE(
      pages.join('\f').contains(QRegularExpression(R"(Anschluss 2\s+Sofort mit Klingeln\s+0305555)")));
  EXPECT_TRUE(
      pages.join('\f').contains(QRegularExpression(R"(Call Through\s+MSN: 0301111 , CID: 01701234)")));

  // The X marks of the MSN rows stand exactly under the port numbers 1 and 2
  // of the column header.
  const auto words = PdfWords(pdf);
  double col1 = -1, col2 = -1, header_y = -1;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    // Keeps the first occurrence, since header_y is no longer negative after it. Later column
    // headers with the same word are ignored.
    if (words[i].text == "Nebenstelle" && header_y < 0) header_y = words[i].y;
  }
  std::vector<std::pair<double, QString>> msn_rows;  // y, MSN
  for (size_t i = 0; i + 2 < words.size(); ++i) {
    const Word& w = words[i];
    if (w.page != 1) continue;
    // The port numbers are looked for within 30 points below the header word, because a lone 1 or
    // 2 can stand elsewhere on the page. The first hit is kept.
    if (w.y > header_y && w.y < header_y + 30 && w.text == "1" && col1 < 0) col1 = w.x;
    if (w.y > header_y && w.y < header_y + 30 && w.text == "2" && col2 < 0) col2 = w.x;
    // An MSN row reads as three words: the label, its number with a colon, and the MSN itself. The
    // loop stops two words early so that the third can be read.
    if (w.text == "MSN" && words[i + 1].text.endsWith(':')) msn_rows.push_back({w.y, words[i + 2].text});
  }
  ASSERT_GT(col1, 0);
  ASSERT_GT(col2, col1);
  ASSERT_EQ(msn_rows.size(), 3u);
  for (const auto& [y, msn] : msn_rows) {
    QString marks;
    for (const Word& w : words) {
      // An X belongs to the row when its top is within half a point of the row's. Its left edge
      // then decides the port. An X under neither column becomes a question mark, which matches no
      // expected string.
      if (w.page == 1 && w.text == "X" && std::abs(w.y - y) < 0.5)
        marks += std::abs(w.x - col1) < 0.5 ? "1" : std::abs(w.x - col2) < 0.5 ? "2" : "?";
    }
    // The first MSN rings port 1, the second port 2 and the remaining one both, written as 12.
    const QString want = msn == "0301111" ? "1" : msn == "0302222" ? "2" : "12";
    EXPECT_EQ(marks.toStdString(), want.toStdString()) << msn.toStdString();
  }

  // The barring list goes on over the pages, its column header repeated.
  for (int p = 1; p < 3; ++p)
    EXPECT_TRUE(pages[p].contains(QRegularExpression(R"(Name\s+Rufnummer\s+Nebenstelle)"))) << p;
  for (int j = 1; j <= 60; ++j) {
    // Entry 1 has the number 004100 and entry 60 has 004159. The white space required after the
    // name keeps entry 1 from also matching entries 10 to 19.
    const QRegularExpression row(QString(R"(\bZiel %1\s+00%2\s+X\b)").arg(j).arg(4100 + j - 1));
    // Exactly one match over all pages: a row lost at a page break gives 0, a row repeated on the
    // next page gives 2.
    EXPECT_EQ(pages.join('\f').count(row), 1) << j;
  }
  // A low bound that tells a page with text from a blank or failed rendering.
  EXPECT_GT(DarkPixels(RenderPage(pdf, 1, "config-page1.png")), 500);
  // The result is dropped, as this call serves just to keep the picture when a folder for it is
  // set.
  RenderPage(pdf, 2, "config-page2.png");
}

TEST_F(PrinterTest, SpeedDialPrintoutPrintsEveryRowOnceAndNamesWhole) {
  CHotDialList list;
  for (int i = 0; i < CHotDialList::kEntries; ++i) {
    // Every seventh entry, starting at 0, gets a word, and the others get none. Entry 14, for
    // example, has 0301114, taxi and Kontakt-1014.
    list.SetEntry(i, "0301" + std::to_string(100 + i), i % 7 == 0 ? "taxi" : "");
    list.m_strName[i] = "Kontakt-" + std::to_string(1000 + i);
  }
  // Control characters inside a name: the tab has to come back as one blank and the line break as
  // white space, with the row still whole. Entry 7 is one of those with a word, so its pattern
  // expects TAXI too.
  list.m_strName[7] = "Taxi\tBerlin\r\nMitte";
  const QString pdf = Pdf("hotdial.pdf");
  dialogs_.ExpectPrintToPdf(pdf);
  ASSERT_EQ(list.Print(target_), kPrinted);
  EXPECT_EQ(dialogs_.print_requests()[0].document_name, "Ausdruck Kurzwahlliste");
  const QStringList pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 2);
  const QString all = pages.join('\f');
  for (int i = 0; i < CHotDialList::kEntries; ++i) {
    // The word is expected in capitals although it was set in small letters. For the other rows it
    // is optional in the pattern, so one pattern serves entries with and without it.
    const QString row =
        i == 7 ? R"(^\s*7\s+TAXI\s+0301107\s+Taxi Berlin\s+Mitte\s*$)"
               : QString(R"(^\s*%1\s+(TAXI\s+)?0301%2\s+Kontakt-%3\s*$)").arg(i).arg(100 + i).arg(1000 + i);
    // The multiline option lets the anchors match at each line instead of at the ends of the whole
    // text, so a row must stand complete, with nothing before or after it.
    EXPECT_EQ(all.count(QRegularExpression(row, QRegularExpression::MultilineOption)), 1) << i;
  }
  for (int p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pages[p].contains(QString("Kurzwahlliste Seite %1").arg(p + 1))) << p;
    EXPECT_TRUE(pages[p].contains("Stand: 19.12.2026 um 08:30 Uhr")) << p;
  }
  EXPECT_GT(DarkPixels(RenderPage(pdf, 1, "hotdial-page1.png")), 500);
}

TEST_F(PrinterTest, CallDataPrintoutInDisplayOrderOverPages) {
  std::vector<CallDataRow> rows;
  // The times rise from 8:00 to 9:29 while the numbers fall from 01725550090 to 01725550001. A
  // printout sorted by number would come out reversed and fail the order check below.
  for (int i = 0; i < 90; ++i)
    rows.push_back({i % 3 == 0 ? "NSt 2" : "55501",
                    QString("19.12.2026 %1:%2").arg(8 + i / 60).arg(i % 60, 2, 10, QChar('0')).toStdString(),
                    "0:02:0" + std::to_string(i % 10), "0172" + std::to_string(5550000 + 90 - i),
                    std::to_string(i / 10) + "," + std::to_string(10 + i % 90)});
  const QString pdf = Pdf("calls.pdf");
  dialogs_.ExpectPrintToPdf(pdf);
  ASSERT_EQ(PrintCallData(target_, rows), kPrinted);
  const QStringList pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 2);
  const QString all = pages.join('\f');
  int last = -1;
  for (const auto& r : rows) {
    const QString number = QString::fromStdString(r[3]);
    EXPECT_EQ(all.count(number), 1) << r[3];
    const int at = static_cast<int>(all.indexOf(
        QRegularExpression(QString(R"(%1\s+%2\s+%3\s+%4\s+%5)")
                               .arg(QString::fromStdString(r[0]), QString::fromStdString(r[1]),
                                    QString::fromStdString(r[2]), number, QString::fromStdString(r[4])))));
    // Each row must be found further on than the one before. A missing row gives -1, which is
    // never greater than the last position, so it fails as well. Starting from -1 lets the first
    // row stand at position 0.
    EXPECT_GT(at, last) << r[3];
    last = at;
  }
  for (int p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pages[p].contains(QString("Gebührenausdruck der TK-Anlage: Seite %1").arg(p + 1))) << p;
    EXPECT_TRUE(pages[p].contains(QRegularExpression(R"(MSN\s+Beginn\s+Dauer\s+Rufnummer\s+Entgelte)"))) << p;
  }
  EXPECT_GT(DarkPixels(RenderPage(pdf, 1, "calls-page1.png")), 500);
}

// Every text a printout draws, with its box measured on the real page.
struct DrawnText {
  // Heights count upwards, so the bottom is the smaller number: it is the top minus the text
  // height. The units are tenths of a millimetre.
  int page, left, right, top, bottom;
  std::string text;
};

// Stands between the printout and the real page. Each call is handed on unchanged, so the layout
// is measured with the real fonts, and Text also notes its box. The vector is held by reference
// and must outlive this object.
class MeasuringDc final : public IPrintDc {
 public:
  MeasuringDc(std::unique_ptr<IPrintDc> page, std::vector<DrawnText>& drawn)
      : page_(std::move(page)), drawn_(drawn) {}
  bool StartDoc(const std::string& name) override { return page_->StartDoc(name); }
  bool EndDoc() override { return page_->EndDoc(); }
  void AbortDoc() override { page_->AbortDoc(); }
  bool StartPage() override {
    // Counted before the call is handed on, so texts on the first page carry the number 1.
    ++pages_;
    return page_->StartPage();
  }
  bool EndPage() override { return page_->EndPage(); }
  int PageWidth() override { return page_->PageWidth(); }
  int PageHeight() override { return page_->PageHeight(); }
  int TextHeight(const PrintFont& f, std::string_view t) override { return page_->TextHeight(f, t); }
  int TextWidth(const PrintFont& f, std::string_view t) override { return page_->TextWidth(f, t); }
  void Text(int x, int top, const PrintFont& f, Align a, std::string_view t) override {
    const int width = page_->TextWidth(f, t);
    // For right alignment x is the right edge, so the left edge lies one text width before it. A
    // text 80 wide drawn at 500 covers 420 to 500. Other alignments take x as the left edge.
    const int left = a == Align::kRight ? x - width : x;
    drawn_.push_back({pages_, left, left + width, top, top - page_->TextHeight(f, t), std::string(t)});
    page_->Text(x, top, f, a, t);
  }
  void Rule(int x1, int x2, int y) override { page_->Rule(x1, x2, y); }

 private:
  std::unique_ptr<IPrintDc> page_;
  std::vector<DrawnText>& drawn_;
  int pages_ = 0;
};

// The print dialog of the program, its page measured.
class MeasuringTarget final : public IPrintTarget {
 public:
  // When the dialog yields no page, as after a cancel, the caller's pointer is left untouched and
  // the choice is passed on as it is.
  Choice Choose(const std::string& name, std::unique_ptr<IPrintDc>& dc) override {
    std::unique_ptr<IPrintDc> page;
    const Choice choice = target_.Choose(name, page);
    if (page) {
      // Read before the page is moved into the wrapper, since the local pointer is empty
      // afterwards.
      width = page->PageWidth();
      dc = std::make_unique<MeasuringDc>(std::move(page), drawn);
    }
    return choice;
  }
  // Texts add up over all printouts made through one target, and each new page object numbers its
  // pages from 1 again. A printout therefore needs a target of its own, or texts of two jobs would
  // be compared with each other.
  std::vector<DrawnText> drawn;
  int width = 0;

 private:
  shell::CPrintTarget target_;
};

// Texts that share a line and come closer than half a millimetre, or run off
// the page, as "a | b".
std::vector<std::string> Overruns(const MeasuringTarget& target) {
  std::vector<std::string> found;
  const auto& d = target.drawn;
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i].text.empty()) continue;
    // Only the right edge of the page is checked, against the width taken when the print dialog
    // was answered.
    if (d[i].right > target.width) found.push_back(d[i].text + " | (page edge)");
    for (size_t j = 0; j < d.size(); ++j) {
      const DrawnText& a = d[i];
      const DrawnText& b = d[j];
      // Only a text starting at or to the right of the first one counts as its neighbour, so a
      // pair is not reported from both sides.
      if (i == j || b.text.empty() || a.page != b.page || b.left < a.left) continue;
      // With equal left edges the index decides, so such a pair is also reported once.
      if (b.left == a.left && j < i) continue;
      // Two texts share a line when their heights overlap by more than one unit. With one from
      // -100 down to -140 and the next starting at -139, the overlap is exactly 1 and they count
      // as separate lines.
      const bool same_line = a.bottom < b.top - 1 && b.bottom < a.top - 1;
      // With a right edge at 200, a neighbour starting at 205 passes and one at 204 is reported.
      if (same_line && a.right + 5 > b.left) found.push_back(a.text + " | " + b.text);
    }
  }
  return found;
}

// Values as long as the pages take them: every one stays in its column,
// narrowed where it is wider, and reads back as its own words.
TEST_F(PrinterTest, NoTextRunsIntoTheNextColumn) {
  const std::string digits20 = "01234567890123456789";
  CConfigSettings doc;
  testsupport::FillPrintFixture(doc, 3);
  doc.m_CtrlGeneral.m_nPreferedDialtone[0] = 0;  // both ports "Mit Kennziffer 0"
  doc.m_CtrlGeneral.m_nGeraeteTyp[0] = 1;        // "Anrufbeantworter"
  // A port name far wider than its column, to be narrowed and not cut off or run over.
  doc.m_General.m_strIntGvName[1] = "Wartezimmer hinten links am Fenster";
  // The index counts from 0, so this is the row printed as MSN 10 in the check below.
  doc.Msn()->m_Table.SetMsn(digits20, 9);
  doc.Msn()->m_Table.SetAssign(0, 3, 10);  // it rings port 1: an X right of it
  doc.m_RufUmleitung.m_strExtServedNumber[1] = digits20;
  doc.m_RufUmleitung.m_nExtDivertType[1] = 6;
  doc.m_RufUmleitung.m_strExtDivertNumber[1] = digits20;
  doc.m_Zonen.m_lstNumbers[1].push_back(digits20);
  // W is among the widest letters, so sixty of them make a label much wider than its column.
  doc.m_Zonen.m_lstLabels[1].push_back(std::string(60, 'W'));
  MeasuringTarget config;
  dialogs_.ExpectPrintToPdf(Pdf("config.pdf"));
  ASSERT_EQ(doc.PrintConfiguration(config), kPrinted);
  // Comparing with an empty list, instead of asking for its size, makes a failure print the texts
  // that collide.
  EXPECT_EQ(Overruns(config), std::vector<std::string>{});
  // value(0) gives an empty string when there is no page, so the checks after it fail without
  // reading out of range.
  const QString page = PdfPages(Pdf("config.pdf")).value(0);
  EXPECT_TRUE(page.contains(QRegularExpression(R"(Amtsbelegung\s+Mit Kennziffer 0\s+Mit Kennziffer 0\s)")))
      << page.toStdString();
  // All twenty digits must come back in one piece, followed by the X: narrowing may change the
  // width of the text but not its characters.
  EXPECT_TRUE(
      page.contains(QRegularExpression(QString::fromStdString(R"(MSN 10:\s+)" + digits20 + R"(\s+X)"))))
      << page.toStdString();

  CHotDialList list;
  for (int i = 0; i < CHotDialList::kEntries; ++i) {
    list.SetEntry(i, digits20, "WWWWWWWW");
    // The index at the end makes the names differ, while all of them stay long.
    list.m_strName[i] = "Praxis Dr. Wilhelmine Musterfrau-Oberwachtmeister " + std::to_string(i);
  }
  MeasuringTarget hotdial;
  dialogs_.ExpectPrintToPdf(Pdf("hotdial.pdf"));
  ASSERT_EQ(list.Print(hotdial), kPrinted);
  EXPECT_EQ(Overruns(hotdial), std::vector<std::string>{});

  // One row with long values and one of common length, so both are measured in the same columns.
  const std::vector<CallDataRow> rows = {
      {"0301234567", "19.12.2026 08:30:59", "100:02:05", digits20 + "12345", "1234,56"},
      {"NSt 1", "19.12.2026 08:30", "0:01:00", "0301234", "0,06"}};
  MeasuringTarget calls;
  dialogs_.ExpectPrintToPdf(Pdf("calls.pdf"));
  ASSERT_EQ(PrintCallData(calls, rows), kPrinted);
  EXPECT_EQ(Overruns(calls), std::vector<std::string>{});
  // Just the first ten digits of the long number are asked for; the three columns before it must
  // read back whole and in order.
  EXPECT_TRUE(
      PdfPages(Pdf("calls.pdf"))
          .value(0)
          .contains(QRegularExpression(R"(0301234567\s+19\.12\.2026 08:30:59\s+100:02:05\s+0123456789)")));
  RenderPage(Pdf("config.pdf"), 1, "overrun-config.png");
  RenderPage(Pdf("calls.pdf"), 1, "overrun-calls.png");
  RenderPage(Pdf("hotdial.pdf"), 1, "overrun-hotdial.png");
}

// Cancelled, no file named, a folder that does not exist, a file that cannot
// take the whole job: each printout's result, and no PDF left behind but the
// one that could not be completed.
TEST_F(PrinterTest, FailuresOfTheLayerGiveTheirResults) {
  CConfigSettings doc;
  testsupport::FillPrintFixture(doc, 3);
  CHotDialList list;
  const std::vector<CallDataRow> rows = {{"NSt 1", "19.12.2026 08:30", "0:01:00", "0301234", "0,06"}};

  // Three answers are queued, and each of the three printouts below uses up one.
  dialogs_.ExpectPrintCancel();
  dialogs_.ExpectPrintCancel();
  dialogs_.ExpectPrintCancel();
  EXPECT_EQ(doc.PrintConfiguration(target_), kPrintCancelled);
  EXPECT_EQ(list.Print(target_), kPrintCancelled);
  EXPECT_EQ(PrintCallData(target_, rows), kPrintCancelled);

  dialogs_.ExpectPrintToPdf("");
  EXPECT_EQ(doc.PrintConfiguration(target_), kPrintNoDevice);

  // The folder is never created, so the file cannot be opened and the job fails at its start,
  // before any page is drawn.
  dialogs_.ExpectPrintToPdf(Pdf("missing/config.pdf"));
  EXPECT_EQ(doc.PrintConfiguration(target_), kPrintStartFailed);
  dialogs_.ExpectPrintToPdf(Pdf("missing/calls.pdf"));
  EXPECT_EQ(PrintCallData(target_, rows), kPrintStartFailed);
  dialogs_.ExpectPrintToPdf(Pdf("missing/hotdial.pdf"));
  EXPECT_EQ(list.Print(target_), kPrintStartFailed);
  // The listing includes folders, so it also shows that the missing one was not created along the
  // way. The job tried next writes outside this directory.
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

  // On Linux this device can be opened, but each write fails as if the disk were full. The job
  // thus starts and the failure shows at its end. Systems without the device leave this part out.
  if (QFile::exists("/dev/full")) {
    dialogs_.ExpectPrintToPdf("/dev/full");
    EXPECT_EQ(doc.PrintConfiguration(target_), kPrintEndFailed);
  }
  // Run just where no printer is installed, because elsewhere the same request could reach a real
  // device.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    dialogs_.ExpectPrintToPrinter();
    EXPECT_EQ(doc.PrintConfiguration(target_), kPrintNoDevice);
  }
}

}  // namespace
