// The extra drawings of the info panel's texts: notes, sample menu entries,
// further texts and graphics at fixed places below some texts.
#include <resources/resources.h>

#include <QPainter>
#include <algorithm>
#include <vector>

#include "shell/gui_resources.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/menu.h"

namespace shell {
namespace {

enum class Kind { kSample, kTitled, kText, kFirst, kNote, kMore, kArrow, kGraphic };

// kSample: a = string, b = y; kTitled/kText/kFirst: a = string, b = y;
// kNote/kMore: b = y; kArrow: a = x from the right edge, b = y; kGraphic: a = number, b = x, c = y.
struct Extra {
  Kind kind;
  int a;
  int b;
  int c = 0;
};

struct Entry {
  int first_id;
  int last_id;
  std::initializer_list<Extra> extras;
};

const Entry kExtras[] = {
    {20001,
     20001,
     {{Kind::kSample, 10000, 95},
      {Kind::kTitled, 20013, 180},
      {Kind::kSample, 10002, 265},
      {Kind::kNote, 0, 350},
      {Kind::kText, 20014, 362}}},
    {20002, 20002, {{Kind::kTitled, 20015, 310}, {Kind::kNote, 0, 420}, {Kind::kText, 20016, 432}}},
    {20003, 20006, {{Kind::kArrow, 30, 111}}},
    {20007, 20007, {{Kind::kNote, 0, 175}, {Kind::kText, 20125, 190}, {Kind::kMore, 0, 260}}},
    {20008, 20008, {{Kind::kMore, 0, 130}}},
    {20011, 20011, {{Kind::kNote, 0, 10}}},
    {20120,
     20120,
     {{Kind::kTitled, 20121, 100},
      {Kind::kTitled, 20122, 230},
      {Kind::kNote, 0, 402},
      {Kind::kText, 20123, 414}}},
    {20124, 20124, {{Kind::kNote, 0, 208}, {Kind::kMore, 0, 300}}},
    {20146, 20146, {{Kind::kNote, 0, 150}, {Kind::kMore, 0, 230}}},
    {20147, 20147, {{Kind::kNote, 0, 168}}},
    {20150, 20150, {{Kind::kNote, 0, 150}, {Kind::kText, 20151, 162}}},
    {20151, 20151, {{Kind::kMore, 0, 110}}},
    {20153, 20153, {{Kind::kText, 20151, 112}, {Kind::kNote, 0, 100}}},
    {20157, 20157, {{Kind::kMore, 0, 80}}},
    {20161, 20161, {{Kind::kNote, 0, 97}}},
    {20162, 20162, {{Kind::kNote, 0, 125}}},
    {20163, 20163, {{Kind::kNote, 0, 260}, {Kind::kText, 20164, 272}}},
    {20166, 20166, {{Kind::kNote, 0, 185}, {Kind::kText, 20164, 197}}},
    {20174, 20174, {{Kind::kNote, 0, 165}}},
    {20175,
     20175,
     {{Kind::kTitled, 20176, 140}, {Kind::kNote, 0, 295}, {Kind::kText, 20177, 307}, {Kind::kMore, 0, 220}}},
    {20179, 20179, {{Kind::kNote, 0, 205}}},
    {20188, 20191, {{Kind::kText, 20209, 270}, {Kind::kGraphic, 3, 10, 310}}},
    {20192, 20192, {{Kind::kGraphic, 1, 10, 210}}},
    {20194, 20194, {{Kind::kGraphic, 2, 10, 220}}},
    {20200, 20200, {{Kind::kNote, 0, 90}, {Kind::kMore, 0, 102}}},
    {20204, 20204, {{Kind::kMore, 0, 80}}},
    {20211, 20211, {{Kind::kNote, 0, 248}, {Kind::kText, 20212, 260}, {Kind::kMore, 0, 190}}},
    {20215, 20215, {{Kind::kNote, 0, 110}}},
    {20219,
     20219,
     {{Kind::kTitled, 20216, 180},
      {Kind::kTitled, 20227, 280},
      {Kind::kNote, 0, 415},
      {Kind::kText, 20229, 427}}},
    {21025, 21025, {{Kind::kNote, 0, 190}, {Kind::kText, 20201, 202}}},
    {21026, 21026, {{Kind::kNote, 0, 168}, {Kind::kText, 20148, 180}}},
    {21030, 21030, {{Kind::kNote, 0, 108}, {Kind::kMore, 0, 120}}},
    {21035, 21035, {{Kind::kMore, 0, 180}}},
    {21037, 21037, {{Kind::kNote, 0, 180}}},
    {21038, 21038, {{Kind::kNote, 0, 95}}},
    {21045, 21045, {{Kind::kMore, 0, 140}}},
    {21068, 21068, {{Kind::kFirst, 20149, 300}, {Kind::kText, 20054, 315}}},
    {21077, 21077, {{Kind::kTitled, 21078, 105}}},
    {21079, 21079, {{Kind::kTitled, 20216, 150}, {Kind::kTitled, 20217, 250}, {Kind::kGraphic, 3, 10, 350}}},
    {21084, 21084, {{Kind::kNote, 0, 150}, {Kind::kText, 20201, 162}}},
};

}  // namespace

// The note's title picture is 10 pixels high; its text follows 12 lower.
constexpr int kNoteHeight = 12;
// The sample entry's line.
constexpr int kSampleHeight = 18;
// Between a text and a drawing that had to move below it.
constexpr int kFlowGap = 6;

int InfoFenster::DrawNote(QPainter& p, int y) const {
  gGuiResources.DrawHintTitle(p, 10, y);
  return y + kNoteHeight;
}

int InfoFenster::DrawMore(QPainter& p, int y) const {
  return DrawTextAt(p, kMoreTextId, y);
}

int InfoFenster::DrawMenuSample(QPainter& p, int y, int id) const {
  QString first = res::String(static_cast<unsigned>(id)).section(QLatin1Char('\n'), 0, 0);
  first.replace(QStringLiteral("&&"), QStringLiteral("&"));
  const QSize arrow = look::IconSize();
  look::DrawMasked(p, MenuItem::kArrowBitmaps[0], MenuItem::kArrowMask, QPoint(m_nMargin, y + 3), arrow,
                   m_bPlainIcons);
  p.setFont(look::Font(look::kFontNormal));
  p.setPen(Qt::black);
  const int x = m_nMargin + 10;
  p.drawText(QRect(x, y, width() - x - m_nMargin, kSampleHeight), Qt::AlignLeft | Qt::AlignTop, first);
  return y + kSampleHeight;
}

void InfoFenster::DrawExtras(QPainter& p, int top) const {
  for (const Entry& e : kExtras) {
    if (m_nShownId < e.first_id || m_nShownId > e.last_id) continue;
    // The places were made for narrower glyphs: a text that wraps into
    // more lines here would run into what is drawn below it, so each
    // drawing moves down as far as the one above it reaches.
    std::vector<Extra> order(e.extras);
    std::stable_sort(order.begin(), order.end(), [](const Extra& l, const Extra& r) {
      return (l.kind == Kind::kGraphic ? l.c : l.b) < (r.kind == Kind::kGraphic ? r.c : r.b);
    });
    int bottom = top;
    Kind above = Kind::kText;
    for (size_t i = 0; i < order.size(); ++i) {
      const Extra& x = order[i];
      // The arrow marks a line of the body itself: it stays where it is.
      if (x.kind == Kind::kArrow) {
        look::DrawMasked(p, MenuItem::kArrowBitmaps[0], MenuItem::kArrowMask, QPoint(width() - x.a, x.b),
                         look::IconSize(), m_bPlainIcons);
        continue;
      }
      const int placed = x.kind == Kind::kGraphic ? x.c : x.b;
      if (x.kind == Kind::kNote) {
        // A note above the body is the body's own title (20011).
        if (placed + kNoteHeight <= m_nBodyTop) {
          DrawNote(p, placed);
          continue;
        }
        // A note whose text is the end of the body (nothing of its own is
        // drawn under it) titles nothing once the body ran past its place:
        // left out rather than shown empty.
        if (i + 1 == order.size()) continue;
      }
      // A note's text stays right under its title.
      const int y = placed >= bottom ? placed : bottom + (above == Kind::kNote ? 0 : kFlowGap);
      above = x.kind;
      switch (x.kind) {
        case Kind::kSample:
          bottom = DrawMenuSample(p, y, x.a);
          break;
        case Kind::kTitled:
          bottom = DrawTitledText(p, x.a, y);
          break;
        case Kind::kText:
          bottom = DrawTextAt(p, x.a, y);
          break;
        case Kind::kFirst:
          bottom = DrawFirstLine(p, x.a, y);
          break;
        case Kind::kNote:
          bottom = DrawNote(p, y);
          break;
        case Kind::kMore:
          bottom = DrawMore(p, y);
          break;
        case Kind::kGraphic:
          if (x.a == 1) gGuiResources.DrawInfoGraphic1(p, x.b, y);
          if (x.a == 2) gGuiResources.DrawInfoGraphic2(p, x.b, y);
          if (x.a == 3) gGuiResources.DrawInfoGraphic3(p, x.b, y);
          bottom = y;
          break;
        case Kind::kArrow:
          break;
      }
    }
    return;
  }
}

}  // namespace shell
