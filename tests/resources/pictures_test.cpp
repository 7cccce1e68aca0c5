#include <gtest/gtest.h>
#include <resources/catalogue.h>
#include <resources/ids.h>
#include <resources/resources.h>

#include <QFile>
#include <set>

namespace {

enum class As { kPicture, kBitmap, kMask };

struct Named {
  unsigned id;
  As as;
  int width, height;
  unsigned mask;  // the mask that goes with a bitmap, 0 when none
};

// Every picture, bitmap and mask id the windows name, at the size they draw it.
const Named kNamed[] = {
    {235, As::kPicture, 792, 44, 0},   // banner
    {134, As::kPicture, 602, 424, 0},  // welcome dialog
    {236, As::kPicture, 170, 508, 0},  // menu background
    {189, As::kPicture, 170, 508, 0},  // main background while the menu is hidden
    {144, As::kPicture, 190, 508, 0},  // info panel background
    {160, As::kPicture, 432, 25, 0},   // command bar background
    {166, As::kPicture, 187, 115, 0},  // hint
    {159, As::kPicture, 330, 320, 0},  // overview
    {155, As::kPicture, 120, 60, 0},
    {156, As::kPicture, 120, 60, 0},
    {157, As::kPicture, 120, 60, 0},
    {158, As::kPicture, 120, 60, 0},
    {212, As::kPicture, 120, 60, 0},
    {161, As::kPicture, 384, 72, 0},
    {129, As::kPicture, 140, 100, 0},
    {130, As::kPicture, 140, 100, 0},
    {131, As::kPicture, 140, 100, 0},
    {132, As::kPicture, 140, 100, 0},
    // state icons and their masks: all in the size of mask 136
    {135, As::kBitmap, 8, 8, 136},
    {136, As::kMask, 8, 8, 0},
    {137, As::kBitmap, 8, 8, 136},
    {138, As::kBitmap, 8, 8, 136},
    {139, As::kBitmap, 8, 8, 0},
    {140, As::kBitmap, 8, 8, 0},
    {141, As::kBitmap, 8, 8, 0},
    {142, As::kBitmap, 8, 8, 136},
    {143, As::kBitmap, 8, 8, 0},
    {145, As::kBitmap, 8, 8, 0},
    {146, As::kBitmap, 8, 8, 0},
    {147, As::kBitmap, 8, 8, 0},
    {149, As::kBitmap, 8, 8, 150},
    {150, As::kMask, 8, 8, 0},
    {151, As::kBitmap, 8, 8, 150},
    {152, As::kBitmap, 8, 8, 150},
    {153, As::kBitmap, 8, 8, 150},
    // image lists
    {148, As::kBitmap, 52, 13, 0},
    {234, As::kBitmap, 21, 9, 0},
    // info panel: hint title and the three graphics
    {164, As::kBitmap, 57, 10, 165},
    {165, As::kMask, 57, 10, 0},
    {187, As::kBitmap, 21, 58, 188},
    {188, As::kMask, 21, 58, 0},
    {190, As::kBitmap, 20, 91, 186},
    {186, As::kMask, 20, 91, 0},
    {216, As::kBitmap, 30, 74, 217},
    {217, As::kMask, 30, 74, 0},
    // icon column
    {174, As::kBitmap, 20, 20, 175},
    {175, As::kMask, 20, 20, 0},
    {176, As::kBitmap, 20, 20, 177},
    {177, As::kMask, 20, 20, 0},
    {178, As::kBitmap, 20, 20, 179},
    {179, As::kMask, 20, 20, 0},
    {180, As::kBitmap, 20, 20, 181},
    {181, As::kMask, 20, 20, 0},
    {182, As::kBitmap, 20, 20, 183},
    {183, As::kMask, 20, 20, 0},
    {184, As::kBitmap, 20, 20, 185},
    {185, As::kMask, 20, 20, 0},
    // page bitmaps: MSN row arrow and its mask, barring-list check marks
    {162, As::kBitmap, 7, 9, 230},
    {230, As::kMask, 7, 9, 0},
    {163, As::kBitmap, 57, 24, 0},
};

QImage Lookup(const Named& n) {
  return n.as == As::kPicture ? res::Picture(n.id) : res::Bitmap(n.id);
}

TEST(Pictures, EveryNamedIdResolvesAtItsSize) {
  for (const Named& n : kNamed) {
    const QImage img = Lookup(n);
    ASSERT_FALSE(img.isNull()) << n.id;
    EXPECT_EQ(img.size(), QSize(n.width, n.height)) << n.id;
    EXPECT_FALSE(img.hasAlphaChannel()) << n.id;
    // A picture is never a bitmap and the other way round.
    EXPECT_TRUE((n.as == As::kPicture ? res::Bitmap(n.id) : res::Picture(n.id)).isNull()) << n.id;
  }
}

TEST(Pictures, NamedConstantsPointAtTheirPictures) {
  EXPECT_EQ(res::Picture(res::ids::kBanner).size(), QSize(792, 44));
  EXPECT_EQ(res::Picture(res::ids::kOverview).size(), QSize(330, 320));
  EXPECT_EQ(res::Bitmap(res::ids::kArrowMask).size(), res::Bitmap(res::ids::kChevronMask).size());
  EXPECT_EQ(res::Bitmap(res::ids::kInfoGraphic2Mask).size(), QSize(20, 91));
}

TEST(Pictures, NoIdOutsideTheNamedOnesAndTheIcon) {
  std::set<unsigned> named{128};
  for (const Named& n : kNamed) named.insert(n.id);
  for (unsigned id : res::PictureIds()) EXPECT_EQ(named.count(id), 1u) << id;
}

TEST(Pictures, MissingIdsAreNull) {
  for (unsigned id : {0u, 144u + 10000u, 154u, 233u}) {
    EXPECT_TRUE(res::Picture(id).isNull()) << id;
    EXPECT_TRUE(res::Bitmap(id).isNull()) << id;
    EXPECT_TRUE(res::Icon(id).isNull()) << id;
  }
  EXPECT_TRUE(res::Icon(135).isNull() == false);  // a masked bitmap is an icon too
  EXPECT_TRUE(res::Icon(136).isNull());           // a mask is not
}

int Count(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
  return n;
}

// A mask is black where its bitmap draws and white where the background
// stays; the bitmap is black wherever the mask keeps the background, so the
// masked blit (background AND mask, then OR bitmap) shows exactly the drawing.
TEST(Pictures, MasksAndTheirBitmapsFitTogether) {
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  for (const Named& n : kNamed) {
    if (n.as == As::kMask) {
      const QImage m = res::Bitmap(n.id);
      const int b = Count(m, black), w = Count(m, white);
      EXPECT_EQ(b + w, m.width() * m.height()) << n.id << ": a mask is black and white only";
      EXPECT_GT(b, 0) << n.id;
      EXPECT_GT(w, 0) << n.id;
    }
    if (n.mask == 0) continue;
    const QImage img = res::Bitmap(n.id), m = res::Bitmap(n.mask);
    ASSERT_EQ(img.size(), m.size()) << n.id;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        if (m.pixel(x, y) == white) {
          ASSERT_EQ(img.pixel(x, y), black) << n.id << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Pictures, IconsOfTheColumnAreTransparentWhereTheirMaskIsWhite) {
  for (unsigned id = 174; id <= 184; id += 2) {
    const QImage icon = res::Icon(id).pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage mask = res::Bitmap(id + 1);
    ASSERT_EQ(icon.size(), QSize(20, 20)) << id;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(qAlpha(icon.pixel(x, y)) == 0, mask.pixel(x, y) == qRgb(255, 255, 255)) << id;
      }
    }
  }
}

TEST(Pictures, StripsCarryTheirKeyColour) {
  struct Strip {
    unsigned id;
    QRgb key;
    int image_width;
  };
  for (const Strip& s : {Strip{148, qRgb(128, 0, 128), 13}, Strip{234, qRgb(255, 0, 255), 7}}) {
    const QImage img = res::Bitmap(s.id);
    ASSERT_EQ(img.width() % s.image_width, 0) << s.id;
    // Every image of the strip has clear pixels and drawn ones.
    for (int i = 0; i < img.width() / s.image_width; ++i) {
      const QImage one = img.copy(i * s.image_width, 0, s.image_width, img.height());
      const int clear = Count(one, s.key);
      EXPECT_GT(clear, 0) << s.id << " image " << i;
      // The first sort image ("not sorted") is all clear.
      if (s.id != 234 || i != 0) {
        EXPECT_LT(clear, one.width() * one.height()) << s.id << " image " << i;
      }
    }
  }
}

TEST(Pictures, ProgramIconAtEveryDesktopSize) {
  const QIcon icon = res::Icon(128);
  ASSERT_FALSE(icon.isNull());
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage img = icon.pixmap(side, side).toImage();
    EXPECT_EQ(img.size(), QSize(side, side)) << side;
    EXPECT_GT(qAlpha(img.pixel(side / 2, side / 2)), 0) << side;
  }
  EXPECT_TRUE(res::ProgramIconSvg().startsWith("<svg"));
}

TEST(Pictures, ShippedCatalogueHasNoFaultyLine) {
  QFile f(":/praxel/pictures/catalogue.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const res::Catalogue cat = res::ParseCatalogue(f.readAll());
  EXPECT_TRUE(cat.errors.isEmpty()) << cat.errors.join(u'\n').toStdString();
  for (const auto& [id, e] : cat.entries) {
    QFile svg(":/praxel/pictures/" + e.source);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << id;
    // Every {{name}} of a drawing is filled in by its entry.
    EXPECT_FALSE(res::FillTemplate(svg.readAll(), e).contains("{{")) << id;
  }
}

TEST(Pictures, CatalogueParserRefusesFaultyLines) {
  const res::Catalogue cat = res::ParseCatalogue(
      "# comment\n"
      "1 bitmap 8 8 a.svg c=#FF0066 mask=2 matte=#EEEEEE\n"
      "2 mask 8 8 a.svg\n"
      "1 picture 9 9 b.svg\n"
      "3 strip 8 8 s.svg\n"
      "4 photo 8 8 p.svg\n"
      "5 bitmap 0 8 z.svg\n"
      "6 bitmap 8 8 m.svg matte=nocolour\n"
      "7 bitmap 8 8\n");
  ASSERT_EQ(cat.entries.size(), 2u);
  const res::CatalogueEntry& e = cat.entries.at(1);
  EXPECT_EQ(e.kind, res::Kind::kBitmap);
  EXPECT_EQ(e.size, QSize(8, 8));
  EXPECT_EQ(e.mask, 2u);
  EXPECT_EQ(e.matte, QColor(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(res::FillTemplate("<x fill='{{c}}'/>", e), "<x fill='#FF0066'/>");
  EXPECT_EQ(cat.errors.size(), 6);
  EXPECT_TRUE(cat.errors[0].startsWith("line 4: "));  // id 1 twice; the first stays
}

}  // namespace

namespace {

// The desktop entry installs the committed icon set; it must match the icon
// the program carries (resources/tools/make_desktop_icons.sh renews it).
TEST(Pictures, CommittedDesktopIconsMatchTheProgramIcon) {
  const QString dir = QStringLiteral("../../resources/desktop/icons/hicolor/");
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage img(dir + QStringLiteral("%1x%1/apps/praxel.png").arg(side));
    EXPECT_EQ(img.size(), QSize(side, side)) << side;
  }
  QFile svg(dir + "scalable/apps/praxel.svg");
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_EQ(svg.readAll(), res::ProgramIconSvg());
}

}  // namespace
