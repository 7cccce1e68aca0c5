// Every resource id the shell loads resolves in the program's resources.
#include <gtest/gtest.h>

#include "resources/resources.h"
#include "shell/gui_resources.h"
#include "shell/shell_ids.h"

namespace {

// The resources land separately from the shell; until then this test is
// skipped rather than failed.
bool ResourcesPresent() {
  // One string stands for the whole set: without 21000 the tests skip, and with it any other id
  // found missing is a failure.
  return res::HasString(21000);
}

TEST(ResourceIdsTest, EveryStringTheShellUsesIsInTheTable) {
  if (!ResourcesPresent()) GTEST_SKIP() << "string table not built in yet";
  // The ids come from the shell's own lists, so one added there is checked without a change here.
  // A page whose menu_string is 0 names no string and is left out.
  std::vector<unsigned> ids = CGuiResources::StringIds();
  for (const shell::PageInfo& p : shell::PageTable())
    if (p.menu_string != 0) ids.push_back(p.menu_string);
  ids.push_back(57344);  // the application title
  // EXPECT rather than ASSERT lets a single run name every missing id.
  for (unsigned id : ids) EXPECT_TRUE(res::HasString(id)) << "string " << id;
  EXPECT_EQ(res::String(21070), "Hinweis");
  EXPECT_EQ(res::String(10001), "Übersichtsseite");
}

TEST(ResourceIdsTest, EveryPictureAndBitmapTheShellUsesExists) {
  if (!ResourcesPresent()) GTEST_SKIP() << "pictures not built in yet";
  struct Case {
    unsigned id;
    QSize size;  // empty: any size
  };
  for (unsigned id : CGuiResources::PictureIds()) EXPECT_FALSE(res::Picture(id).isNull()) << "picture " << id;
  for (unsigned id : CGuiResources::BitmapIds()) EXPECT_FALSE(res::Bitmap(id).isNull()) << "bitmap " << id;
  for (const Case& c :
       {Case{235, {792, 44}}, Case{166, {187, 115}}, Case{236, {170, 508}}, Case{189, {170, 508}}})
    EXPECT_EQ(res::Picture(c.id).size(), c.size) << "picture " << c.id;
  for (const Case& c : {Case{164, {57, 10}}, Case{165, {57, 10}}, Case{187, {21, 58}}, Case{190, {20, 91}},
                        Case{216, {30, 74}}, Case{174, {20, 20}}, Case{185, {20, 20}}})
    EXPECT_EQ(res::Bitmap(c.id).size(), c.size) << "bitmap " << c.id;
  EXPECT_EQ(res::Bitmap(148).height(), 13);
  // The remainder checks that the strip divides into whole cells 13 pixels wide and leaves their
  // number open: a width of 26 passes, 27 leaves 1 and fails. Bitmap 234 is held to cells of 7 in
  // the same way.
  EXPECT_EQ(res::Bitmap(148).width() % 13, 0);
  EXPECT_EQ(res::Bitmap(234).height(), 9);
  EXPECT_EQ(res::Bitmap(234).width() % 7, 0);
  EXPECT_FALSE(res::Icon(128).isNull());
}

TEST(ResourceIdsTest, LoadedResourcesFillEveryMember) {
  if (!ResourcesPresent()) GTEST_SKIP() << "resources not built in yet";
  // A local object is loaded instead of the shared gGuiResources, so its members can only have
  // been filled by this Load call.
  CGuiResources r;
  r.Load();
  EXPECT_TRUE(r.m_picBanner.IsLoaded());
  EXPECT_FALSE(r.m_MaskInfo.isEmpty());
  EXPECT_GT(r.m_ilChecks.GetImageCount(), 0);
  EXPECT_GT(r.m_ilSortArrows.GetImageCount(), 0);
  EXPECT_EQ(r.GetDeviceTypeName(0), "Telefon");
  EXPECT_EQ(r.GetDeviceTypeName(6), "Kein Endgerät");
  r.Unload();
}

}  // namespace
