/*
 * Covers how a device's identification text, a row of "$Key: value" fields, becomes version, date,
 * controller name, type number and flags. SetIdent stores the text and ParseIdent evaluates it;
 * NextIdentField, tested by itself, takes one field at a time and moves a position along. Not
 * everything is set at the same moment, so a failed parse can leave the texts filled while the
 * type number keeps its old value. The profile stores the texts except the subtype.
 */
#include "configdata/device_version.h"

#include <gtest/gtest.h>

#include "platform/profile_store.h"

namespace {

constexpr const char* kUsbIdent = "$Version: 12.18.85$Date: 01.02.2004$Time: 10:00$Type: V!Y-USB";

TEST(DeviceVersionTest, ParsesTheIdentification) {
  CDeviceVersion v;
  v.SetIdent(kUsbIdent);
  ASSERT_TRUE(v.ParseIdent());
  EXPECT_EQ(v.m_strVersion, "12.18.85");
  EXPECT_EQ(v.m_strVersionDate, "01.02.2004 10:00");
  EXPECT_EQ(v.m_strController, "V!Y-USB");
  EXPECT_EQ(v.GetDeviceType(), 3u);
  // Made of the second and third parts only: 18 * 100 + 85.
  EXPECT_EQ(v.GetVersionNumber(), 1885);
  EXPECT_TRUE(v.IsNewFirmware());
  EXPECT_TRUE(v.IsNotZevrinType());
  EXPECT_FALSE(v.IsLinuxType());
}

TEST(DeviceVersionTest, TrailingDollarFailsAfterTheFieldsWereRead) {
  CDeviceVersion v;
  v.SetIdent(std::string(kUsbIdent) + "$");
  // The lone $ opens a field that cannot be read, so the result is false, yet the fields before it
  // stay filled. Joining the time to the date, the type number and the firmware flag all wait for
  // a complete parse.
  EXPECT_FALSE(v.ParseIdent());
  EXPECT_EQ(v.m_strVersion, "12.18.85");
  EXPECT_EQ(v.m_strVersionDate, "01.02.2004");  // without the time
  EXPECT_EQ(v.m_strController, "V!Y-USB");
  EXPECT_TRUE(v.IsNotZevrinType());
  EXPECT_EQ(v.GetDeviceType(), 0u);  // not updated
  // The version text alone would qualify, as 12.18.85 does in the test above.
  EXPECT_FALSE(v.IsNewFirmware());
  EXPECT_FALSE(v.IsLinuxType());
}

TEST(DeviceVersionTest, IdentTable) {
  struct Case {
    const char* ident;
    bool ok;
    // The subtype can change the number: V!Y-BT_AP is 15 alone, 16 with BT and 18 with BT-DSL.
    uint32_t type;
    // Decided by a capital Z at the start and not by the keyword table, so the unknown ZX gives
    // false and the lower-case zevrin1 gives true.
    bool not_zevrin;
    bool linux_type;
    // The limit lies between 1884 and 1885 in GetVersionNumber's terms: 12.19.00 yields 1900 and
    // counts, 13.01.00 yields only 100 and does not.
    bool new_firmware;
  };
  const Case cases[] = {
      {"$Type: ZEVRIN3", true, 10, false, false, false},
      {"$Type: ZX", true, 0, false, false, false},  // its first character matches
      {"$Type: V!Y-BT_AP$Subtype: BT-DSL", true, 18, true, false, false},
      {"$Type: V!Y-BT_AP$Subtype: BT", true, 16, true, false, false},
      {"$Type: V!Y-BT_DSL$Subtype: XDSL", true, 18, true, false, false},
      {"$Type: V!Y-BT_AP", true, 15, true, false, false},
      {"$Type: V!Y_LINUX$Version: 12.18.84", true, 5, true, true, false},
      {"$Type: zevrin1", true, 0, true, false, false},  // exact comparison
      {"$Type: Selvo_NL$Version: 12.19.00", true, 7, true, false, true},
      {"$Type: Selvo_NL$Version: 13.01.00", true, 7, true, false, false},  // the first pair does not count
      {"$Version: 1.2.3$Type: ZEVRIN-BT_AP2", true, 13, false, false, false},
      {"", false, 0, false, false, false},
      {"Version 12.18.85", false, 0, false, false, false},
      {"$Version 12.18.85", false, 0, false, false, false},
  };
  for (const Case& c : cases) {
    CDeviceVersion v;
    v.SetIdent(c.ident);
    SCOPED_TRACE(c.ident);
    EXPECT_EQ(v.ParseIdent(), c.ok);
    EXPECT_EQ(v.GetDeviceType(), c.type);
    EXPECT_EQ(v.IsNotZevrinType(), c.not_zevrin);
    EXPECT_EQ(v.IsLinuxType(), c.linux_type);
    EXPECT_EQ(v.IsNewFirmware(), c.new_firmware);
  }
}

TEST(DeviceVersionTest, TypeKeywords) {
  const std::pair<const char*, uint32_t> table[] = {
      {"UNKNOWNDEVICETYPE", 0}, {"Vrenn!Y-V", 1},   {"V!Y-V2", 2},
      {"V!Y-USB", 3},           {"V!Y-V3", 4},      {"V!Y_LINUX", 5},
      {"Selvo_NL", 7},          {"ZEVRIN1", 8},     {"ZEVRIN2", 9},
      {"ZEVRIN3", 10},          {"ZEVRIN4", 11},    {"ZEVRIN-BT_AP", 12},
      {"ZEVRIN-BT_AP2", 13},    {"ZEVRIN-DSL", 14}, {"V!Y-USB ", 0},
  };
  // The empty subtype leaves the keyword alone to decide. The comparison is exact, so one trailing
  // blank in "V!Y-USB " already gives 0.
  for (const auto& [type, number] : table) EXPECT_EQ(CDeviceVersion::DeviceTypeOf(type, ""), number) << type;
}

TEST(DeviceVersionTest, VersionNumber) {
  // Each part counts by its leading digits: in 12.1x.5y they are 1 and 5, hence 1 * 100 + 5 = 105,
  // and letters alone count as 0. The last two parts need two digits each, so 1.2.3 gives -1 while
  // 1.02.03 gives 203.
  const std::pair<const char*, int> table[] = {
      {"12.18.85", 1885}, {"1.2.3", -1}, {"", -1}, {"1.02.03", 203}, {"xx.ab.cd", 0}, {"12.1x.5y", 105},
  };
  for (const auto& [text, number] : table) {
    CDeviceVersion v;
    v.m_strVersion = text;
    EXPECT_EQ(v.GetVersionNumber(), number) << text;
  }
}

TEST(DeviceVersionTest, NextIdentFieldBounds) {
  struct Case {
    const char* text;
    // A start need not be on a $: from 0, "x$A: 1" still finds A. Negative positions and those at
    // or past the end are refused.
    int pos;
    bool ok;
    // Cut to 11 characters, so KeyOfTwelveC loses its last letter.
    const char* key;
    // Cut to 29 characters and freed of trailing blanks.
    const char* value;
    // The index of the next $, or -1 after the last field. "$Version: 12.18.85" is 18 characters
    // long, so Date begins at 18. On failure the position stays as it was passed in.
    int next;
  };
  const Case cases[] = {
      {"$Version: 12.18.85$Date: x", 0, true, "Version", "12.18.85", 18},
      {"$Version: 12.18.85$Date: x", 18, true, "Date", "x", -1},
      {"$A: trailing   ", 0, true, "A", "trailing", -1},
      {"$A:  ", 0, true, "A", " ", -1},  // the first character is never removed
      {"$A:", 0, true, "A", "", -1},
      {"$A: ", 0, true, "A", "", -1},
      {"$KeyOfTwelveC: v", 0, true, "KeyOfTwelve", "v", -1},
      {"$K: 123456789012345678901234567890123", 0, true, "K", "12345678901234567890123456789", -1},
      {"$A$B: x", 0, true, "A$B", "x", -1},
      {"x$A: 1", 0, true, "A", "1", -1},
      {"", 0, false, "", "", 0},
      {"$A: 1", -1, false, "", "", -1},
      {"$A: 1", 5, false, "", "", 5},
      {"$A: 1", 99, false, "", "", 99},
      {"$A 1", 0, false, "", "", 0},
      {"A: 1", 0, false, "", "", 0},
  };
  for (const Case& c : cases) {
    int pos = c.pos;
    std::string key, value;
    SCOPED_TRACE(::testing::Message() << c.text << " @" << c.pos);
    EXPECT_EQ(CDeviceVersion::NextIdentField(c.text, pos, key, value), c.ok);
    EXPECT_EQ(pos, c.next);
    // Key and value are compared only after success; a failed call promises nothing about them.
    if (c.ok) {
      EXPECT_EQ(key, c.key);
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(DeviceVersionTest, ResetKeepsFlagsAndType) {
  CDeviceVersion v;
  v.SetIdent("$Type: V!Y_LINUX$Subtype: S$Update: U$Version: 12.18.85$Date: D");
  ASSERT_TRUE(v.ParseIdent());
  v.m_strLastUpdate = "L";
  // Only the texts are emptied. Type number and flags still describe the last parsed device, so
  // empty texts do not mean that no device was identified.
  v.Reset();
  for (const std::string* s : {&v.m_strController, &v.m_strSubtype, &v.m_strLastUpdate, &v.m_strUpdateType,
                               &v.m_strVersion, &v.m_strVersionDate}) {
    EXPECT_TRUE(s->empty());
  }
  EXPECT_EQ(v.GetDeviceType(), 5u);
  EXPECT_TRUE(v.IsLinuxType());
  EXPECT_TRUE(v.IsNewFirmware());
}

TEST(DeviceVersionTest, ProfileRoundTrip) {
  CAppProfile profile;
  profile.InitPaths();
  CDeviceVersion v;
  v.SetIdent("$Type: V!Y-USB$Subtype: S1$Update: U2$Version: 12.18.85$Date: 01.02.2004$Time: 10:00");
  ASSERT_TRUE(v.ParseIdent());
  v.m_strLastUpdate = "03.03.2004";
  EXPECT_TRUE(v.SaveToProfile(profile));
  CDeviceVersion back;
  // Filled in beforehand to show that loading leaves this field alone instead of clearing it.
  back.m_strSubtype = "kept";
  EXPECT_TRUE(back.LoadFromProfile(profile));
  EXPECT_EQ(back.m_strController, "V!Y-USB");
  EXPECT_EQ(back.m_strLastUpdate, "03.03.2004");
  EXPECT_EQ(back.m_strUpdateType, "U2");
  EXPECT_EQ(back.m_strVersion, "12.18.85");
  EXPECT_EQ(back.m_strVersionDate, "01.02.2004 10:00");
  EXPECT_EQ(back.m_strSubtype, "kept");  // the subtype is not in the profile
  std::string s;
  EXPECT_EQ(profile.GetString("Version", "Version", s), 0);
  // Nothing stored: loading still succeeds and keeps the fields.
  CAppProfile empty;
  empty.SetBaseKey("Software\\Brint\\Nothing\\");
  // back still holds what it loaded above, so the unchanged version shows that missing entries do
  // not overwrite fields with empty text.
  EXPECT_TRUE(back.LoadFromProfile(empty));
  EXPECT_EQ(back.m_strVersion, "12.18.85");
}

}  // namespace
