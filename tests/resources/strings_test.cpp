/*
 * Looks up texts by id through the res functions, feeds the parser hand-written bytes, and
 * measures help texts as the info panel would lay them out. The lookup tests share the table that
 * the res functions serve, while the two parser tests call ParseStringTable themselves and see its
 * list of refused lines. The two layout tests both go through TextBottom, which turns an id and a
 * top position into the height where the text ends. A changed text can therefore fail in two ways:
 * by its wording or by its length.
 */
#include <gtest/gtest.h>
#include <resources/resources.h>
#include <resources/string_table.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <thread>
#include <vector>

namespace {

// Every string id the windows name: menu, panels, info panel, pages.
const unsigned kNamedIds[] = {
    // application, menu, common texts
    57344, 10100, 10045, 10097, 10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010,
    21000, 21001, 10037, 10038, 10058, 10099, 10040, 21069, 21070, 10039, 10060, 10062, 10063, 10066, 10067,
    10068, 10070, 10071, 10077, 10085, 10086, 10042, 10043, 10011, 10012, 10044, 10048, 10018, 10083, 10084,
    10098, 21042,
    // progress and message pages
    10021, 10024, 10023, 21074, 10020, 10022, 21073, 10025, 10026, 21049, 21050, 20036, 20037, 20042, 20043,
    21052, 21051, 21075, 21076, 21085, 21057, 21058, 21059, 21046, 21047, 21048, 10027, 10028, 10029, 21020,
    21021, 21022, 20198, 20029, 20028, 20027, 20230, 20231, 20026, 20020, 20038, 20040, 20039, 20041, 20058,
    20197, 20196,
    // mode selection, save and load, exit
    20120, 20121, 20122, 20123, 21014, 21015, 20050, 20009, 20126, 20127, 20128, 20129, 20130, 20131, 20145,
    21045, 20218,
    // info panel drawings, wizard
    20017, 20001, 20013, 20014, 20002, 20015, 20016, 20003, 20004, 20005, 20006, 20000, 20011, 20012, 20147,
    21002, 21003, 21004, 21005, 21053, 21054,
    // overview
    20188, 20189, 20190, 20191, 20209, 21079, 20216, 20217, 20192, 20193, 20194, 20195, 20031, 20032, 20033,
    20034, 20035, 21077, 21078,
    // port page and its sub-dialogs
    20132, 20133, 20134, 20135, 20136, 20137, 20138, 20139, 20140, 20141, 20142, 20143, 20174, 20210, 20211,
    20212, 20213, 20214, 20215, 20150, 20151, 20152, 20153, 20154, 20155, 20156, 20157, 20158, 20159, 20160,
    20161, 20162, 20163, 20164, 20165, 20166, 20167, 20168, 20169, 20170, 20171, 20172, 20173, 20175, 20176,
    20177, 20219, 20227, 20229, 20178, 20179, 20180, 20181, 20182, 20183, 20184,
    // call forwarding
    21006, 21007, 21008, 21009, 21016, 21017, 21018, 21019, 20124, 20007, 20125, 20185, 20186, 20187, 20046,
    20047, 20146, 20220, 20221, 20222, 20223, 20224, 20225, 20226, 21060,
    // more features, barring lists, speed dials, update, call data, call through
    20008, 21024, 21025, 21026, 20148, 21027, 21028, 21029, 21030, 21031, 21033, 21034, 21066, 21035, 21036,
    21037, 21023, 21032, 20199, 20018, 21080, 21081, 21082, 21083, 21084, 20201, 20234, 21071, 20232, 21072,
    21038, 21039, 21040, 21041, 20019, 20021, 20022, 20023, 20024, 20025, 20205, 20206, 20207, 20208, 20200,
    20202, 20203, 20204, 20233, 21100, 21101, 21102, 21103, 21104, 21068, 20149, 20054, 20051, 20052, 20053};

// An entry with nothing after its tab is valid to the parser and becomes an empty text. Presence
// alone would therefore let a blank label through, so each id is checked for both.
TEST(StringTable, EveryNamedIdHasText) {
  for (unsigned id : kNamedIds) {
    EXPECT_TRUE(res::HasString(id)) << id;
    EXPECT_FALSE(res::String(id).isEmpty()) << id;
  }
}

// The comparison is exact: spelling, double spaces, trailing line breaks, a doubled && and the %s
// placeholder all count. A text edited in the table has to be edited here as well.
TEST(StringTable, TextsAsTheWindowsQuoteThem) {
  struct Row {
    unsigned id;
    const char* text;
  };
  const Row rows[] = {
      {21000, "Interne Anschlüsse"},
      {10039, "Telefon,Anrufbeantworter,Telefax,Kombigerät, Modem/EC/Terminal,Doorline,Kein Endgerät"},
      {21059,
       "Die Vebindung zu der Tk-Anlage konnte nicht hergestellt werden.\n \nDas kann folgende Ursachen "
       "haben:\n"
       " \n - Die Verbindung zwischen PC und Tk-Anlage ist gestört\n - Die Tk-Anlage hat eine Störung\n"
       " - Installationsproblem auf dem PC\n \n \nBeheben Sie die Störung, oder arbeiten Sie im "
       "Offline-Modus."},
      {21021, "Alle Anrufweiterschaltungen in der Tk-Anlage deaktvieren?"},
      {10024, "Speichern && Laden / Konfiguration aus der Tk-Anlage laden"},
      {10063, "Automatisch\nMit Kennziffer 0\n"},
      {21017, "...  / AWS im ISDN / Einstellen - Aktivieren - Deaktivieren / %s"},
      {21050, "Der Prozeß der MSN-Ermittlung dauert ca. eine Minute."},
      {10002, "ISDN & Anrufzuordnung"},
      {57344, "Praxel"},
  };
  // The literals are UTF-8 bytes, so they are decoded before the comparison; umlauts and ß then
  // compare as single characters.
  for (const Row& r : rows) EXPECT_EQ(res::String(r.id), QString::fromUtf8(r.text)) << r.id;
}

TEST(StringTable, LinesOfAString) {
  EXPECT_EQ(res::StringLine(10063, 0), "Automatisch");
  EXPECT_EQ(res::StringLine(10063, 1), "Mit Kennziffer 0");
  EXPECT_EQ(res::StringLine(10063, 2), "");
  EXPECT_TRUE(res::StringLine(10063, 3).isNull());
  EXPECT_EQ(res::StringLine(20149, 0), "Einrichten");
  // An unknown id and a negative index both give a null string, the same answer as an index past
  // the last line, so a caller needs one check for all three.
  EXPECT_TRUE(res::StringLine(1, 0).isNull());
  EXPECT_TRUE(res::StringLine(10063, -1).isNull());
  // The forwarding rows are named by the first line of the radio's help.
  const char* names[] = {"AWS Deaktiviert",
                         "AWS Sofort",
                         "AWS Bei Besetzt",
                         "AWS verzögert",
                         "AWS Bei Besetzt oder Verzögert",
                         "AWS Sofort mit Klingeln",
                         "AWS Sofort bei Ruhe vor dem Telefon"};
  // The names pair with the ids 20220 to 20226 by position: i = 2 reads 20222 and expects "AWS Bei
  // Besetzt". Reordering the array or renumbering the ids breaks the pairing.
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(res::StringLine(20220 + i, 0), QString::fromUtf8(names[i])) << i;
  // The terminal-type help names the type as its heading.
  const QStringList types = res::String(10039).split(u',');
  // The loop below indexes the split list, so a wrong count has to stop the test here.
  ASSERT_EQ(types.size(), 7);
  // Entry i belongs to id 20178 + i. The fifth entry follows its comma with a space, so it is
  // trimmed before being compared with the first line of 20182, "Modem/EC/Terminal".
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(res::StringLine(20178 + i, 0), types[i].trimmed()) << i;
}

// Tries both ends of the 32-bit id range, 0 and 4294967295. A lookup that finds nothing answers
// with a null string and does not fail.
TEST(StringTable, MissingIdIsNull) {
  EXPECT_FALSE(res::HasString(0));
  EXPECT_TRUE(res::String(0).isNull());
  EXPECT_TRUE(res::String(4294967295u).isNull());
}

TEST(StringTable, ShippedTableHasNoFaultyLine) {
  QFile f(":/praxel/strings/de.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Parses the embedded file afresh, because the error list is part of this result and the lookup
  // functions used elsewhere in these tests return only texts.
  const res::StringTable table = res::ParseStringTable(f.readAll());
  EXPECT_TRUE(table.errors.isEmpty()) << table.errors.join(u'\n').toStdString();
  // Equal counts show that as many ids are served by the lookup as the file has accepted lines.
  EXPECT_EQ(table.texts.size(), res::StringIds().size());
}

// A faulty line costs only itself: the parser notes it and goes on. Of the eleven lines, one is a
// comment and one is blank, three are accepted (ids 1, 2 and 6) and six are refused.
TEST(StringTable, ParserRefusesFaultyLines) {
  const res::StringTable t = res::ParseStringTable(
      "# comment\r\n"
      "\n"
      "1\tone\\nline\\ttab\\\\slash\r\n"
      "2\t\n"
      "1\tagain\n"
      "x\tnot a number\n"
      "3 no tab\n"
      "\tno id\n"
      "4\tbad \\q escape\n"
      "5\ttrailing backslash \\\n"
      "6\tlast line without newline");
  ASSERT_EQ(t.texts.size(), 3u);
  // The doubled backslashes in the source are single ones in the input, so the parser sees the
  // escapes for break, tab and backslash and turns each into one character. The carriage return at
  // the end of that line is not part of the text.
  EXPECT_EQ(t.texts.at(1), "one\nline\ttab\\slash");  // the first entry wins
  // A tab with nothing behind it is a valid entry with an empty text, not an error.
  EXPECT_EQ(t.texts.at(2), "");
  EXPECT_EQ(t.texts.at(6), "last line without newline");
  ASSERT_EQ(t.errors.size(), 6);
  EXPECT_EQ(t.errors[0], "line 5: id 1 given twice");
  EXPECT_TRUE(t.errors[1].startsWith("line 6: "));
  EXPECT_TRUE(t.errors[5].startsWith("line 10: "));
}

// The result vector has its full size before the first thread starts and each thread writes only
// its own element, so the threads need no lock here. The index is captured by value because the
// loop goes on changing it, and the results are read only after all threads are joined.
TEST(StringTableThreadTest, FirstLookupsFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<QString> got(8);
  for (size_t i = 0; i < got.size(); ++i) threads.emplace_back([&got, i] { got[i] = res::String(21000); });
  for (auto& t : threads) t.join();
  for (const QString& s : got) EXPECT_EQ(s, "Interne Anschlüsse");
}

// The info panel draws notes and further texts below some help texts at fixed
// heights; each text must end above them. Heading at the margin (9), the body
// 14 pixels lower, in the panel's 172-pixel column; a titled text has its body
// 14 pixels below its title line. Fonts: Liberation Sans with a cell height
// of 14 pixels, as the panel draws them (an em of 13 pixels).
struct Fit {
  unsigned id;
  int top;     // where the text is drawn; 9 for a help text of its own
  int bottom;  // where the next drawing starts
};

// Returns the y position where a text drawn at f.top ends. The body begins 14 pixels below the top
// even if the heading wraps onto a second line, so the lower of the two ends counts. Drawn at 9, a
// body 72 pixels high starts at 23 and ends at 95. Only id and top are read; the caller compares
// with bottom.
int TextBottom(const Fit& f) {
  QFont normal(QStringLiteral("Liberation Sans"));
  normal.setPixelSize(13);
  QFont bold = normal;
  bold.setBold(true);
  // Only the width matters to the wrapping; the height leaves ample room for the longest text.
  const QRect column(0, 0, 172, 2000);
  const QString text = res::String(f.id);
  // The first line break separates the bold heading from the body. A text without a break is all
  // heading, and its body stays empty.
  const qsizetype nl = text.indexOf(u'\n');
  const QString head = nl < 0 ? text : text.left(nl);
  const QString body = nl < 0 ? QString() : text.mid(nl + 1);
  const int head_h = QFontMetrics(bold).boundingRect(column, Qt::TextWordWrap, head).height();
  const int body_h =
      body.isEmpty() ? 0 : QFontMetrics(normal).boundingRect(column, Qt::TextWordWrap, body).height();
  return std::max(f.top + head_h, f.top + 14 + body_h);
}

TEST(StringTable, HelpTextsEndAboveTheirDrawings) {
  // A text drawn at more than one place has a row for each. 20151 appears at 162 and at 112, both
  // ending at 508, so the row at 162 leaves it less room and decides how long it may become.
  const Fit fits[] = {
      {20001, 9, 95},    {20013, 180, 265}, {20014, 362, 508}, {20002, 9, 310},   {20015, 310, 420},
      {20016, 432, 508}, {20003, 9, 111},   {20004, 9, 111},   {20005, 9, 111},   {20006, 9, 111},
      {20007, 9, 175},   {20125, 190, 260}, {20120, 9, 100},   {20121, 100, 230}, {20122, 230, 402},
      {20123, 414, 508}, {20124, 9, 208},   {20146, 9, 150},   {20147, 9, 168},   {20150, 9, 150},
      {20151, 162, 508}, {20153, 9, 100},   {20151, 112, 508}, {20157, 9, 80},    {20161, 9, 97},
      {20162, 9, 125},   {20163, 9, 260},   {20164, 272, 508}, {20166, 9, 185},   {20164, 197, 508},
      {20174, 9, 165},   {20175, 9, 140},   {20176, 140, 220}, {20177, 307, 508}, {20179, 9, 205},
      {20188, 9, 270},   {20189, 9, 270},   {20190, 9, 270},   {20191, 9, 270},   {20209, 270, 310},
      {20192, 9, 210},   {20194, 9, 220},   {20200, 9, 90},    {20204, 9, 80},    {20211, 9, 190},
      {20212, 260, 508}, {20215, 9, 110},   {20219, 9, 180},   {20216, 180, 280}, {20227, 280, 415},
      {20229, 427, 508}, {21079, 9, 150},   {20216, 150, 250}, {20217, 250, 350}, {21025, 9, 190},
      {20201, 202, 508}, {21026, 9, 168},   {20148, 180, 508}, {21030, 9, 108},   {21035, 9, 180},
      {21037, 9, 180},   {21038, 9, 95},    {21045, 9, 140},   {21068, 9, 300},   {20054, 315, 508},
      {21077, 9, 105},   {21078, 105, 508}, {21084, 9, 150},   {20201, 162, 508}, {20008, 9, 130},
      {20017, 9, 508},
  };
  // Ending exactly at the next drawing is allowed. For the first row, 20001 from 9 to 95, the body
  // may be up to 72 pixels high.
  for (const Fit& f : fits) EXPECT_LE(TextBottom(f), f.bottom) << f.id << " at " << f.top;
}

// Help texts with no drawing below them still have to fit the panel.
TEST(StringTable, EveryHelpTextFitsThePanel) {
  for (unsigned id : res::StringIds()) {
    // Both limits belong to the range. Labels and messages numbered inside it are measured like
    // help texts too, while the menu and list texts from 10000 on and the application name are
    // left out.
    if (id < 20000 || id > 21199) continue;
    EXPECT_LE(TextBottom({id, 9, 499}), 499) << id;
  }
}

}  // namespace
