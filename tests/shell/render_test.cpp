// Renders the banner and a page of panels as the windows draw them. With
// PRAXEL_SHOT_DIR set the images are kept there as PNG for a look by eye.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <array>

#include "resources/resources.h"
#include "shell/banner.h"
#include "shell/design.h"
#include "shell/gui_resources.h"
#include "shell/layout_metrics.h"

namespace {

// With PRAXEL_SHOT_DIR unset nothing is written, so the tests need no writable directory. A failed
// save marks the test as failed but returns only from this helper, and the caller goes on to its
// pixel checks.
void Keep(const QImage& image, const char* name) {
  const char* dir = getenv("PRAXEL_SHOT_DIR");
  if (dir == nullptr) return;
  QDir().mkpath(dir);
  ASSERT_TRUE(image.save(QString(dir) + "/" + name));
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test here draws with resources
    // that were not loaded.
    if (!res::HasString(21000)) GTEST_SKIP() << "resources not built in yet";
    gLayout.Init(96);
    gGuiResources.Load();
  }
};

TEST_F(RenderTest, BannerFillsItsRectangleWithThePicture) {
  QWidget main;
  main.resize(gDesign.m_rcMainWindow.size());
  Banner banner(&main);
  banner.ShowWindow(false);
  banner.ShowWindow(true);
  EXPECT_EQ(banner.geometry(), gDesign.m_rcBanner);
  banner.StoreRect();
  const QImage shot = banner.grab().toImage();
  Keep(shot, "banner.png");
  EXPECT_EQ(shot.size(), QSize(792, 44));
  // Comparing the same point in both images holds only while the picture is drawn unscaled from
  // the top left corner; (400, 22) lies near the middle of 792 by 44.
  EXPECT_EQ(shot.pixel(400, 22), gGuiResources.m_picBanner.Image().pixel(400, 22));
}

TEST_F(RenderTest, PagePanelsWithIconsAndInfoGraphics) {
  QImage page(gDesign.m_szPage, QImage::Format_RGB32);
  // A QImage made from a size alone has undefined pixels, so the page is filled before drawing.
  page.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the page before the image is
    // saved and read.
    QPainter dc(&page);
    gDesign.DrawPagePanel(dc, 3);
    const std::array<std::uint8_t, 5> list{1, 0, 1, 1, 0xFF};
    gDesign.DrawSeparatedPanel(dc, list, 0, 93);
    for (int n = 0; n < 5; ++n) gDesign.DrawTick(dc, n);
    gDesign.DrawListPanel(dc, 22, 230, 6, 2);
    gGuiResources.DrawIconColumn(dc, 30, 236);
    dc.setFont(gGuiResources.m_Fonts[1]);
    // drawText with a point takes the baseline, not the top of the text: 11 + 17 puts it at y 28.
    dc.drawText(QPoint(gDesign.m_nPanelLeft + gDesign.m_szRowInset.width(), 11 + 17), "Interne Anschlüsse");
    dc.setFont(gGuiResources.m_Fonts[3]);
    dc.drawText(QPoint(gDesign.m_nPanelLeft + 10, 93 + 17), gGuiResources.m_strLeistungsmerkmale);
    gGuiResources.DrawHint(dc, 200, 360);
    gGuiResources.DrawHintTitle(dc, 200, 345);
    gGuiResources.DrawInfoGraphic1(dc, 80, 400);
    gGuiResources.DrawInfoGraphic2(dc, 110, 380);
    gGuiResources.DrawInfoGraphic3(dc, 140, 395);
  }
  Keep(page, "panels.png");
  EXPECT_EQ(page.pixel(22, 11), gDesign.m_Palette[8].rgb());
}

}  // namespace
