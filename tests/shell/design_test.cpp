// The design's geometry and panel drawing, checked on rendered pixels.
#include "shell/design.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <array>

#include "shell/gui_resources.h"
#include "shell/layout_metrics.h"
#include "shell/wnd.h"

namespace {

using shell::Ltrb;

// A colour the drawing code is not expected to use, so a pixel that still has it was not painted.
const QRgb kBackground = qRgb(1, 2, 3);

// Large enough for the panels drawn below, with a margin in which stray painting would show.
// Pixels of an RGB32 image read back as opaque, so they compare directly with qRgb values.
QImage Canvas() {
  QImage image(440, 490, QImage::Format_RGB32);
  image.fill(kBackground);
  return image;
}

QRgb Rgb(const QColor& c) {
  return c.rgb();
}

// Ltrb takes the right and bottom edges as exclusive, so neighbours share a number without
// overlapping: the menu ends at 171 where the page container begins, and the page container ends
// at 528 where the command bar begins.
TEST(DesignTest, AreasSitOnePixelInsideTheGrownWindow) {
  struct Case {
    const char* name;
    QRect actual;
    QRect expected;
  };
  const CDesign d;
  for (const Case& c : std::array<Case, 7>{{
           {"main window", d.m_rcMainWindow, Ltrb(-1, -1, 793, 553)},
           {"banner", d.m_rcBanner, Ltrb(1, 1, 793, 45)},
           {"menu", d.m_rcMenu, Ltrb(1, 45, 171, 553)},
           {"page container", d.m_rcPage, Ltrb(171, 45, 603, 528)},
           {"info panel", d.m_rcInfo, Ltrb(603, 45, 793, 553)},
           {"command bar", d.m_rcBar, Ltrb(171, 528, 603, 553)},
           {"client area", d.m_rcClient, Ltrb(0, 0, 793, 553)},
       }})
    EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_EQ(d.m_rcMenuItem[0], Ltrb(10, 38, 170, 58));
  EXPECT_EQ(d.m_rcMenuItem[10], Ltrb(10, 456, 170, 476));
  EXPECT_EQ(d.m_szWelcome, QSize(602, 424));
}

// With the metrics 19, 3 and 3 both windows grow by 3 + 3 = 6 in width and by 19 + 3 + 3 = 25 in
// height: 793 becomes 799, 553 becomes 578, and the welcome dialog goes from 602 by 424 to 608 by
// 449.
TEST(DesignTest, WindowFrameGrowsTheMainWindowAndTheWelcomeDialog) {
  const CDesign d(SystemMetrics{19, 3, 3});
  EXPECT_EQ(d.m_rcMainWindow, Ltrb(-1, -1, 799, 578));
  EXPECT_EQ(d.m_szWelcome, QSize(608, 449));
  EXPECT_EQ(d.m_rcBanner, Ltrb(1, 1, 793, 45)) << "the areas are client coordinates";
}

// The zero is part of each table's size, so adding a row means enlarging the array as well. Rows
// are 25 pixels apart, but the first step is larger: 50 in the low and long tables, which leaves
// out 143, and 100 in the wide one.
TEST(DesignTest, RowTablesEndWithZero) {
  const CDesign& d = gDesign;
  EXPECT_EQ(d.m_nRowTablePanelLow,
            (std::array<int, 13>{118, 168, 193, 218, 243, 268, 293, 318, 343, 368, 393, 418, 0}));
  EXPECT_EQ(d.m_nRowTablePanelLowMid, (std::array<int, 10>{118, 168, 193, 218, 243, 268, 293, 318, 343, 0}));
  // Entry 1 is 168, and eleven steps of 25 further on entry 12 is 443; entry 13 is then the end
  // mark.
  EXPECT_EQ(d.m_nRowTableLong.at(12), 443);
  EXPECT_EQ(d.m_nRowTableLong.at(13), 0);
  EXPECT_EQ(d.m_nRowTableWide,
            (std::array<int, 12>{118, 218, 243, 268, 293, 318, 343, 368, 393, 418, 443, 0}));
  EXPECT_EQ(d.m_rcOverviewMsn[4], Ltrb(314, 350, 370, 374));
  // Field 5 starts a new line of fields: 28 pixels lower than field 4 and back at x 70.
  EXPECT_EQ(d.m_rcOverviewMsn[5], Ltrb(70, 378, 126, 402));
}

TEST(DesignTest, SeparatedPanelDrawsARowPerEntryPlusOneAndLinesUnderMarkedRows) {
  QImage image = Canvas();
  {
    // The painter lives in its own block so that it has finished with the image before any pixel
    // is read.
    QPainter dc(&image);
    // 0xFF ends the list and is not a row. Three entries and the extra row make four rows of 25
    // pixels, so a panel from 93 covers 93 to 192.
    const std::array<std::uint8_t, 4> list{1, 0, 1, 0xFF};
    gDesign.DrawSeparatedPanel(dc, list, 2, 93);
  }
  const QRgb accent = Rgb(gDesign.m_Palette[8]);
  const QRgb pastel = Rgb(gDesign.m_Palette[12]);
  const QRgb white = qRgb(255, 255, 255);
  // Four rows: 93 to 192, outlined; the outside untouched.
  EXPECT_EQ(image.pixel(22, 93), accent);
  EXPECT_EQ(image.pixel(406, 192), accent);
  EXPECT_EQ(image.pixel(200, 193), kBackground);
  EXPECT_EQ(image.pixel(407, 100), kBackground);
  EXPECT_EQ(image.pixel(200, 100), pastel);
  // Lines under rows 0 and 2, none under row 1, none under the extra row 3.
  EXPECT_EQ(image.pixel(200, 118), white);
  EXPECT_EQ(image.pixel(200, 143), pastel);
  EXPECT_EQ(image.pixel(200, 168), white);
  EXPECT_EQ(image.pixel(23, 168), white);
  EXPECT_EQ(image.pixel(22, 168), accent) << "the outline is drawn last";
}

// Without 0xFF the length of the span has to end the loop, or it would read past the array. Two
// entries give three rows, so from 10 the last painted line is 10 + 75 - 1 = 84.
TEST(DesignTest, SeparatedPanelWithoutEndMarkerStopsAtItsSpan) {
  QImage image = Canvas();
  {
    QPainter dc(&image);
    const std::array<std::uint8_t, 2> list{1, 1};
    gDesign.DrawSeparatedPanel(dc, list, 0, 10);
  }
  EXPECT_EQ(image.pixel(22, 84), Rgb(gDesign.m_Palette[8]));  // bottom of three rows
  EXPECT_EQ(image.pixel(200, 85), kBackground);
}

// Three lines are asked for and drawn at 25, 75 and 100 below the top; 50 is passed over and does
// not count. From a panel top of 93 these offsets give 118, 168 and 193, the first entries of the
// low row tables.
TEST(DesignTest, RowLinesLeaveOutTheSecondRow) {
  QImage image = Canvas();
  const QRect rect = Ltrb(22, 11, 407, 211);
  {
    QPainter dc(&image);
    gDesign.DrawRowLines(dc, rect, 3);
  }
  const QRgb white = qRgb(255, 255, 255);
  for (int dy : {25, 75, 100}) {
    EXPECT_EQ(image.pixel(23, 11 + dy), white) << dy;
    EXPECT_EQ(image.pixel(405, 11 + dy), white) << dy;
    EXPECT_EQ(image.pixel(22, 11 + dy), kBackground) << "lines start inside the frame's left edge";
    EXPECT_EQ(image.pixel(406, 11 + dy), kBackground) << "and leave its right edge whole";
  }
  // 24 and 26 show that a line is one pixel thick, and 125 that no fourth line follows.
  for (int dy : {50, 125, 24, 26}) EXPECT_EQ(image.pixel(200, 11 + dy), kBackground) << dy;
}

TEST(DesignTest, FramedRectAndTick) {
  QImage image = Canvas();
  {
    QPainter dc(&image);
    gDesign.DrawFramedRect(dc, Ltrb(10, 20, 30, 40), 4);
    gDesign.DrawTick(dc, 0);
  }
  const QRgb accent = Rgb(gDesign.m_Palette[8]);
  // The frame lies inside the rectangle: from 10, 20 to 30, 40 its corner pixels are 10, 20 and
  // 29, 39, and column 30 stays untouched.
  EXPECT_EQ(image.pixel(10, 20), accent);
  EXPECT_EQ(image.pixel(29, 39), accent);
  EXPECT_EQ(image.pixel(30, 39), kBackground);
  EXPECT_EQ(image.pixel(11, 21), Rgb(gDesign.m_Palette[14]));
  // 12 pixels upward from the panel top at x 190.
  EXPECT_EQ(image.pixel(190, 93), accent);
  // Counting both ends, 82 to 93 are the twelve pixels; 81 and 94 bound the tick on either side.
  EXPECT_EQ(image.pixel(190, 82), accent);
  EXPECT_EQ(image.pixel(190, 81), kBackground);
  EXPECT_EQ(image.pixel(190, 94), kBackground);
}

// The same object is set up twice, so the second Init also has to take the large-fonts flag back.
// 96 itself still counts as normal, and the rectangles below are those for 96.
TEST(LayoutMetricsTest, LargeFontsAboveNinetySixDpi) {
  CLayoutMetrics layout;
  layout.Init(120);
  EXPECT_TRUE(layout.IsLargeFonts());
  layout.Init(96);
  EXPECT_FALSE(layout.IsLargeFonts());
  EXPECT_EQ(layout.m_rcLabel[14], Ltrb(32, 414, 212, 433));
  EXPECT_EQ(layout.m_rcGridCheck[12], Ltrb(252, 199, 266, 213));
  EXPECT_EQ(layout.m_rcListValue[11], Ltrb(208, 425, 406, 440));
}

TEST(GuiResourcesTest, ArialIsLiberationSansInCellHeights) {
  // A 14-pixel cell is a 13-pixel em, a 16-pixel cell a 14-pixel em.
  const QFont font = ArialFont(14, 700);
  // QFontInfo reports the font really matched, not the one asked for, so this fails on a machine
  // without Liberation Sans.
  const QFontInfo info(font);
  EXPECT_EQ(info.family(), "Liberation Sans");
  EXPECT_EQ(info.pixelSize(), 13);
  EXPECT_TRUE(info.bold());
  EXPECT_EQ(QFontInfo(ArialFont(16, 700)).pixelSize(), 14);
}

TEST(GuiResourcesTest, TransparentBlitKeepsTheBackgroundWhereTheMaskIsWhite) {
  QImage image(4, 1, QImage::Format_RGB32);
  QImage mask(4, 1, QImage::Format_RGB32);
  const QRgb red = qRgb(200, 0, 0);
  for (int x = 0; x < 4; ++x) {
    // Even columns show the picture (black mask), odd ones keep the canvas (white mask). The
    // picture is black in the odd columns, so a mask that was ignored would leave black on the
    // canvas.
    const bool shows = x % 2 == 0;
    image.setPixel(x, 0, shows ? red : qRgb(0, 0, 0));
    mask.setPixel(x, 0, shows ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  }
  QImage canvas(6, 2, QImage::Format_RGB32);
  canvas.fill(qRgb(10, 200, 30));
  {
    QPainter dc(&canvas);
    EXPECT_TRUE(DrawTransparent(dc, image, mask, 1, 1, 4, 1));
    // A null picture or a null mask makes the call return false. Both aim at 0, 0, which the
    // successful call does not touch, so any painting by them would show there.
    EXPECT_FALSE(DrawTransparent(dc, QImage(), mask, 0, 0, 4, 1));
    EXPECT_FALSE(DrawTransparent(dc, image, QImage(), 0, 0, 4, 1));
  }
  EXPECT_EQ(canvas.pixel(1, 1), red);
  EXPECT_EQ(canvas.pixel(2, 1), qRgb(10, 200, 30));
  EXPECT_EQ(canvas.pixel(3, 1), red);
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(10, 200, 30)) << "nothing drawn by the failed calls";
}

TEST(GuiResourcesTest, ImageListCutsTheStripAndClearsItsKeyColour) {
  QImage strip(26, 13, QImage::Format_RGB32);
  strip.fill(qRgb(128, 0, 128));
  // Cells are 13 pixels wide, so the 26-pixel strip holds two images and strip column 14 is column
  // 1 of the second.
  strip.setPixel(14, 2, qRgb(0, 0, 0));
  CImageList list;
  ASSERT_TRUE(list.Create(strip, QSize(13, 13), QColor(128, 0, 128)));
  ASSERT_EQ(list.GetImageCount(), 2);
  // The key colour turns fully transparent, while the black pixel keeps its colour and stays
  // opaque. Index 2 is past the last image and gives a null one.
  EXPECT_EQ(qAlpha(list.Image(1).pixel(0, 0)), 0);
  EXPECT_EQ(list.Image(1).pixel(1, 2), qRgb(0, 0, 0));
  EXPECT_TRUE(list.Image(2).isNull());
}

TEST(GuiResourcesTest, MissingPictureRendersNothing) {
  CPicture picture;
  EXPECT_FALSE(picture.Load(1));
  EXPECT_EQ(picture.GetResult(), CPicture::kFail);
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(kBackground);
  QPainter dc(&canvas);
  // Rendering after a failed load is allowed and returns false.
  EXPECT_FALSE(picture.Render(dc, QRect(0, 0, 4, 4)));
}

// The names are taken from the comma-separated list by position, counted from 0. An index below 0
// or past the last entry gives an empty name.
TEST(GuiResourcesTest, DeviceTypeNamesAreTheEntriesOfTheList) {
  CGuiResources r;
  r.m_strDeviceTypes = "Telefon,Anrufbeantworter,Telefax";
  EXPECT_EQ(r.GetDeviceTypeName(0), "Telefon");
  EXPECT_EQ(r.GetDeviceTypeName(2), "Telefax");
  EXPECT_EQ(r.GetDeviceTypeName(3), "");
  EXPECT_EQ(r.GetDeviceTypeName(-1), "");
}

}  // namespace
