/*
 * Checks the LCR settings and their helpers, from parsing a time row and restoring defaults to
 * loading from a device image and storing timer flags. Loading runs through an applier set outside
 * the settings object and needs an image marked as read; the outcome is kept in the object's
 * state.
 */
#include "configdata/lcr_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ParseZeitEntryTest, Fields) {
  LCR_TIMEROW row;
  // Fills the row with non-zero bytes, so the empty strings checked below prove that the parser
  // ends the fields itself and clears hours the text leaves out.
  std::memset(&row, 'x', sizeof(row));
  ParseZeitEntry(row, "Nacht,5,1,1,1");
  EXPECT_STREQ(row.szName, "Nacht");
  EXPECT_STREQ(row.szId, "5");
  for (int h = 0; h < 24; ++h) {
    EXPECT_STREQ(row.szWeekday[h], h < 3 ? "1" : "") << h;
    EXPECT_STREQ(row.szWeekend[h], "") << h;
  }
  // Name, id and all hours but the last are too long here: 40 letters are cut to 30, 123 to 12 and
  // 2400 to 240. After name and id come 24 weekday and 24 weekend hours, so i = 47 lands in
  // szWeekend[23] and the extra field is dropped.
  std::string text = std::string(40, 'N') + ",123";
  for (int i = 0; i < 48; ++i) text += i == 47 ? ",240" : ",2400";
  text += ",extra";
  ParseZeitEntry(row, text);
  EXPECT_EQ(std::string(row.szName), std::string(30, 'N'));
  EXPECT_STREQ(row.szId, "12");
  EXPECT_STREQ(row.szWeekday[0], "240");
  EXPECT_STREQ(row.szWeekend[23], "240");
  ParseZeitEntry(row, "");
  EXPECT_STREQ(row.szName, "");
  EXPECT_STREQ(row.szWeekday[0], "");
}

TEST(CLcrSettingsTest, ResetDefaults) {
  CLcrSettings l;
  l.m_nLcrActive[2] = 0;
  l.m_FlagsTimer.Set(3, 9);
  l.m_lstProviderNumber.push_back("1");
  l.m_nState = 2;
  l.Reset();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(l.m_nLcrActive[p], 1u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(l.m_FlagsTimer.Get(i), 0u);
  EXPECT_STREQ(l.m_TimeTable[17].szId, "17");
  EXPECT_STREQ(l.m_TimeTable[63].szId, "63");
  EXPECT_STREQ(l.m_TimeTable[0].szWeekend[23], "0");
  EXPECT_STREQ(l.m_TimeTable[0].szName, "");
  EXPECT_TRUE(l.m_lstProviderNumber.empty());
  EXPECT_EQ(l.GetState(), 0u);
  EXPECT_EQ(l.GetImageSize(), 65536u);
}

TEST(CLcrSettingsTest, SpecialProvidersAreAddedOnce) {
  CLcrSettings l;
  // The number 243 is also that of a special provider, so one of the ten is skipped: 1 + 9 = 10.
  // The second call adds nothing.
  l.m_lstProviderNumber.push_back("243");
  l.m_lstProviderName.push_back("own");
  l.m_lstProviderPrefix.push_back("01043");
  l.AddSpecialProviders();
  l.AddSpecialProviders();
  EXPECT_EQ(l.m_lstProviderNumber.size(), 10u);
  EXPECT_EQ(l.m_lstProviderName.size(), 10u);
  EXPECT_EQ(l.m_lstProviderPrefix.size(), 10u);
  EXPECT_EQ(l.m_lstProviderNumber.back(), "249");
  EXPECT_EQ(l.m_lstProviderName.back(), "Sonderprovider 10");
  EXPECT_EQ(*std::next(l.m_lstProviderName.begin()), "Sonderprovider 1");
}

TEST(CLcrSettingsTest, LoadFromImageNeedsAReadImageAndAnApplier) {
  CLcrSettings l;
  int calls = 0;
  SetLcrImageApplier([&](CLcrDeviceImage& image, CLcrSettings& s) {
    ++calls;
    EXPECT_EQ(image.GetSize(), 65536u);
    s.m_lstProviderNumber.push_back("1");
    return image.GetImageData()[0] == 0xAA;
  });
  // The image is not marked as read yet, so the load fails before the applier runs.
  EXPECT_FALSE(l.LoadFromImage(false));
  EXPECT_EQ(l.GetState(), 2u);
  EXPECT_EQ(calls, 0);
  l.GetImageData()[0] = 0xAA;
  l.m_Image.SetState(CLcrDeviceImage::kStateRead);
  EXPECT_TRUE(l.LoadFromImage(true));
  EXPECT_EQ(l.GetState(), 1u);
  // One provider pushed by the applier plus the ten special ones, which the true argument asks
  // for.
  EXPECT_EQ(l.m_lstProviderNumber.size(), 11u);
  // What the conversion reports does not decide: the document was rewritten.
  l.GetImageData()[0] = 0;
  EXPECT_TRUE(l.LoadFromImage(false));
  // SetState returns the state it replaces, so this also checks that the load left 1.
  EXPECT_EQ(l.SetState(0), 1u);
  EXPECT_EQ(calls, 2);
  SetLcrImageApplier(nullptr);
  EXPECT_FALSE(l.LoadFromImage(false));
}

TEST(CFlagsTimerTableTest, SetGetAndBytes) {
  CFlagsTimerTable t;
  t.Set(5, 255);
  EXPECT_EQ(t.Get(5), 0u);
  t.Set(5, 7);
  t.Set(64, 3);
  t.Set(-1, 3);
  EXPECT_EQ(t.Get(64), 0u);
  t.Set(63, 0x01020304);
  // An entry takes four bytes, lowest first: entry 5 starts at 5 * 4 = 20 and entry 63 at 252,
  // where 0x01020304 puts 4 first and 1 last, at 255.
  const auto bytes = t.ToBytes();
  EXPECT_EQ(bytes[20], 7);
  EXPECT_EQ(bytes[252], 4);
  EXPECT_EQ(bytes[255], 1);
  CFlagsTimerTable u;
  u.FromBytes(bytes.data());
  EXPECT_EQ(u.Get(63), 0x01020304u);
  CFlagsTimerTable v;
  v.Copy(u);
  EXPECT_EQ(v.Get(5), 7u);
}

}  // namespace
