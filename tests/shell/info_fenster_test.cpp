// The info panel's page text and its previous text.
#include <gtest/gtest.h>
#include <resources/resources.h>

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

}  // namespace
}  // namespace shell::testing
