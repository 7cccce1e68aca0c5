/*
 * Checks the values that Reset gives to three configuration sections, and the small helpers beside
 * them. Several tests dirty some fields before Reset and compare afterwards: a field that Reset
 * must set cannot pass with its old value, and one that it must keep is seen to survive. Country
 * code and folders come in through a SystemEnvironment, so those cases state their own inputs.
 */
#include "configdata/general_section.h"

#include <gtest/gtest.h>

#include <cstring>

#include "configdata/charges_section.h"
#include "configdata/file_settings.h"

namespace {

TEST(CGeneralSectionTest, FactoryDefaults) {
  CGeneralSection g;
  g.m_strStdDialling = "030";
  g.m_strRemotePin = "1234";
  g.m_nFlags = 0;
  g.m_strIntGvName[0] = "x";
  g.Reset();
  EXPECT_EQ(g.m_nFlags, 0x10002Eu);
  EXPECT_FALSE(g.IsRemoteLink());
  EXPECT_EQ(g.m_strIntGvName[0], "");
  EXPECT_EQ(g.m_strPhoneCode, "49");
  EXPECT_EQ(g.m_strAmtFernwahlen, "0");
  // Reset leaves the standard dialling prefix and the remote PIN alone.
  EXPECT_EQ(g.m_strStdDialling, "030");
  EXPECT_EQ(g.m_strRemotePin, "1234");
}

TEST(CGeneralSectionTest, TrunkPrefixFollowsTheCountry) {
  const struct {
    int country;
    const char* prefix;
  } cases[] = {{49, "0"}, {43, "0"}, {41, "0"}, {1, ""}, {33, ""}};
  for (const auto& c : cases) {
    SystemEnvironment env;
    env.nCountryCode = c.country;
    CGeneralSection g;
    g.Reset(env);
    EXPECT_EQ(g.m_strAmtFernwahlen, c.prefix) << c.country;
    EXPECT_EQ(g.m_strPhoneCode, std::to_string(c.country));
  }
}

TEST(CGeneralSectionTest, RemoteLinkIsBit8000) {
  CGeneralSection g;
  g.SetRemoteLink(true);
  EXPECT_TRUE(g.IsRemoteLink());
  // 0x10802E is the default 0x10002E with 0x8000 added, so switching the link must leave the other
  // bits as they were.
  EXPECT_EQ(g.m_nFlags, 0x10802Eu);
  g.SetRemoteLink(false);
  EXPECT_EQ(g.m_nFlags, 0x10002Eu);
  g.SetRemoteTarget("0301234", "9876");
  EXPECT_EQ(g.GetRemoteZiel(), "0301234");
  EXPECT_EQ(g.m_strRemotePin, "9876");
}

TEST(CChargesSectionTest, UnitPriceDefaultIsExactly006) {
  CChargesSection c;
  c.m_fChargeUnit = 1.0f;
  c.m_dLimit[4] = 3.0;
  c.Reset();
  uint32_t bits;
  static_assert(sizeof(bits) == sizeof(c.m_fChargeUnit));
  // Comparing the raw bits catches a default that is one rounding step off; 0x3D75C28F is the
  // float nearest to 0.06.
  std::memcpy(&bits, &c.m_fChargeUnit, sizeof(bits));
  EXPECT_EQ(bits, 0x3D75C28Fu);
  EXPECT_EQ(c.m_dLimit[4], 0.0);
}

TEST(CFileSettingsTest, DefaultPathsJoinTheirFolders) {
  SystemEnvironment env;
  env.strUserDataFolder = "/home/u/data/";
  env.strCommonDataFolder = "/home/u/common/";
  env.strProgramFolder = "/opt/praxel";
  CFileSettings f;
  f.m_strMoh[1] = "keep.moh";
  f.Reset(env);
  EXPECT_EQ(f.m_strConfiguration, "/home/u/data/Quarn.cfg");
  EXPECT_EQ(f.m_szIniFile, "/home/u/data/Quarn.ini");
  EXPECT_EQ(f.m_strChargeFile, "/home/u/common/Charges.dbf");
  EXPECT_EQ(f.m_strIncomingCallFile, "/home/u/common/Inccall.dbf");
  EXPECT_EQ(f.m_strLcrFile, "/home/u/common/Quarn.lcr");
  EXPECT_EQ(f.m_strHotDialFile, "/home/u/data/Hotdials.txt");
  EXPECT_EQ(f.m_strWave[0], "/opt/praxel/*.wav");
  EXPECT_EQ(f.m_strMoh[1], "keep.moh");
  env.strProgramFolder = "/opt/praxel/";
  f.Reset(env);
  EXPECT_EQ(f.m_strWave[1], "/opt/praxel/*.wav");
  env.strProgramFolder.clear();
  f.Reset(env);
  EXPECT_EQ(f.m_strWave[1], "/*.wav");
}

TEST(CFileSettingsTest, IniPathReplacesTheLastThreeCharacters) {
  EXPECT_EQ(CFileSettings::IniPathFor("a/b.cfg"), "a/b.ini");
  // The cut goes by length, not by the dot, so a name shorter than three characters is replaced
  // whole. Long results stop at 259 characters.
  EXPECT_EQ(CFileSettings::IniPathFor("ab"), "ini");
  EXPECT_EQ(CFileSettings::IniPathFor(std::string(400, 'x')).size(), 259u);
}

}  // namespace
