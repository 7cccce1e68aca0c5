// The info panel's page text and its previous text.
#include <gtest/gtest.h>
#include <resources/resources.h>

#include <QImage>

#include "widgets_fixture.h"

namespace shell::testing {
namespace {

using InfoFensterTest = ShellFixture;

TEST_F(InfoFensterTest, MinusOneReturnsToThePreviousPageTextAndKeepsIt) {
  info_->SetText(20001);
  info_->SetText(20002);
  EXPECT_EQ(info_->GetShownId(), 20002);
  info_->SetText(-1);
  EXPECT_EQ(info_->GetTextId(), 20001);
  EXPECT_EQ(info_->GetShownId(), 20001);
  info_->SetText(-1);
  EXPECT_EQ(info_->GetTextId(), 20001) << "-1 does not change the previous text";
  EXPECT_EQ(info_->GetPrevId(), 20001);
}

TEST_F(InfoFensterTest, MinusOneBeforeASecondTextLeavesThePanelEmpty) {
  info_->SetText(20001);
  info_->SetText(-1);
  EXPECT_EQ(info_->GetTextId(), -1);
  EXPECT_EQ(info_->GetShownId(), 0);
  EXPECT_TRUE(info_->GetHeading().isEmpty());
  EXPECT_TRUE(info_->GetBody().isEmpty());
}

TEST_F(InfoFensterTest, FirstLineIsTheHeadingExceptForTheWizardsText) {
  if (!res::HasString(20011) || !res::HasString(20001)) GTEST_SKIP() << "the string table has not landed yet";
  info_->ShowText(20001);
  EXPECT_EQ(info_->GetHeading(), res::String(20001).section('\n', 0, 0));
  info_->ShowText(20011);
  EXPECT_TRUE(info_->GetHeading().isEmpty());
  EXPECT_TRUE(info_->GetBody().startsWith(res::String(20011).section('\n', 0, 0)));
}

TEST_F(InfoFensterTest, UnknownIdShowsAnEmptyPanel) {
  info_->ShowText(29999);
  EXPECT_EQ(info_->GetShownId(), 29999);
  EXPECT_TRUE(info_->GetHeading().isEmpty());
  EXPECT_TRUE(info_->GetBody().isEmpty());
}

// Rows of the panel (between `top` and `bottom`) that hold the note's
// accent-coloured title.
int NoteRows(const QImage& image, int top, int bottom) {
  int rows = 0;
  for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
    for (int x = 5; x < 120; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 170 && c.green() < 110 && c.blue() > 60) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// The wizard's text is the note's own: the note stays above it. A note with
// nothing of its own under it, which the page text runs past, is left out
// rather than drawn as an empty title.
TEST_F(InfoFensterTest, NotesAboveTheBodyStayAndEmptyTrailingNotesAreLeftOut) {
  if (!res::HasString(20011) || !res::HasString(21038)) GTEST_SKIP() << "the string table has not landed yet";
  info_->ShowText(20011);
  QImage image = info_->grab().toImage();
  EXPECT_GT(NoteRows(image, 5, 22), 0) << "the note at the top";
  EXPECT_EQ(NoteRows(image, 22, image.height() - 40), 0) << "and nowhere below";
  info_->ShowText(21038);
  image = info_->grab().toImage();
  EXPECT_EQ(NoteRows(image, 20, image.height() - 40), 0);
  info_->ShowText(20002);  // its note has a text of its own under it
  image = info_->grab().toImage();
  EXPECT_GT(NoteRows(image, 20, image.height() - 40), 0);
}

}  // namespace
}  // namespace shell::testing
