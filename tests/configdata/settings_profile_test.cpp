/*
 * Checks how CSettings and its parts store themselves in the user profile through gProfile and
 * read themselves back. Writing depends on the modified mark, as it does for files. Reading goes
 * on past missing values and reports them in its result, so a false return can still leave a
 * largely filled document. How a missing value is treated differs by field: some are cleared,
 * others keep what they had, and the later tests pin these differences.
 */
#include "configdata/screen_size.h"
#include "platform/profile_paths.h"
#include "settings_test_util.h"

namespace {

using testsupport::ReadFileBytes;

class SettingsProfileTest : public SettingsFixture {
 protected:
  // The base must set up its environment first. The fixed screen size makes the window limits
  // below independent of the machine that runs the test.
  void SetUp() override {
    SettingsFixture::SetUp();
    gScreenWidth = 1280;
    gScreenHeight = 1024;
  }
};

TEST_F(SettingsProfileTest, EverySectionRoundTrips) {
  CSettings a;
  a.m_General.m_strStdDialling = "089";
  a.m_General.m_strIntSurname[3] = "Keller";
  a.m_General.m_strLastDialNum[4] = "110";
  a.m_General.m_strRemoteZiel = "0301234";
  a.m_General.m_strRemotePin = "4711";
  // Only left and top are compared after loading, because the profile text for the window holds
  // just these two numbers.
  a.m_General.m_rcWindow = {100, 200, 0, 0};
  a.m_General.m_nFlags = 0x8000;
  a.m_Files.m_strHolidayFile = "/data/f.hdt";
  a.m_Files.m_strMoh[1] = "moh.wav";
  a.m_Files.m_szIniFile = "/data/q.ini";
  a.m_CtrlGeneral.m_nGeraeteTyp[3] = 5;
  a.m_CtrlGeneral.m_nGeraeteTypN[0] = 2;
  a.m_CtrlGeneral.m_nBusyOnBusy[1] = 1;
  a.m_CtrlGeneral.m_nRingOnAllMsn[2] = 0;
  a.m_CtrlGeneral.m_nAnswer = 3;
  a.Msn()->m_Table.SetMsn("4711", 2);
  a.Msn()->m_Table.SetAssign(1, 2, 3);
  // ~2 is -3, so this checks that a negative assignment survives the text form as well as a
  // positive one.
  a.Msn()->m_Table.SetAssign(0, 9, ~2);
  a.m_RufUmleitung.m_nDivertType[1] = 2;
  a.m_RufUmleitung.m_nExtDivertType[9] = 1;
  a.m_RufUmleitung.m_strExtServedNumber[9] = "12";
  a.m_RufUmleitung.m_strRecentNumber[7] = "99";
  a.m_Controller.m_bFlashType[2] = 3;
  a.m_Controller.m_bRingAllowed[3] = 1;
  a.m_Controller.m_nCipMask[3] = 7;
  a.m_Controller.m_nRingLockTime[0] = 0x01020304;
  a.m_Controller.m_strTimeSyncNumber = "0815";
  a.m_Version.m_strVersionDate = "01.02.2003";
  a.m_Charges.m_fChargeUnit = 0.12f;
  a.m_Charges.m_nChargeAccount[2] = 77;
  a.m_Charges.m_nChargeDuration[3] = 5;
  a.m_Charges.m_dLimit[2] = 12.3456;
  a.SetDirty();
  ASSERT_TRUE(a.SaveToProfile());

  CSettings b;
  // "IniFile" is read but never written: without it the Files reader fails.
  EXPECT_FALSE(b.LoadFromProfile());
  gProfile.SetString("Files", "IniFile", "/data/q.ini");
  ASSERT_TRUE(b.LoadFromProfile());
  EXPECT_EQ(b.m_Files.m_szIniFile, "/data/q.ini");
  EXPECT_EQ(b.m_General.m_strStdDialling, "089");
  EXPECT_EQ(b.m_General.m_strIntSurname[3], "Keller");
  EXPECT_EQ(b.m_General.m_strLastDialNum[4], "110");
  EXPECT_EQ(b.m_General.m_strRemoteZiel, "0301234");
  EXPECT_EQ(b.m_General.m_strRemotePin, "4711");
  EXPECT_EQ(b.m_General.m_rcWindow.left, 100);
  EXPECT_EQ(b.m_General.m_rcWindow.top, 200);
  EXPECT_EQ(b.m_General.m_nFlags, 0x8000u);
  EXPECT_EQ(b.m_Files.m_strHolidayFile, "/data/f.hdt");
  EXPECT_EQ(b.m_Files.m_strMoh[1], "moh.wav");
  EXPECT_EQ(b.m_CtrlGeneral.m_nGeraeteTyp[3], 5u);
  EXPECT_EQ(b.m_CtrlGeneral.m_nGeraeteTypN[0], 2u);
  EXPECT_EQ(b.m_CtrlGeneral.m_nBusyOnBusy[1], 1u);
  EXPECT_EQ(b.m_CtrlGeneral.m_nRingOnAllMsn[2], 0u);
  EXPECT_EQ(b.m_CtrlGeneral.m_nAnswer, 3u);
  EXPECT_EQ(b.Msn()->m_Table.GetMsn(2), "4711");
  EXPECT_EQ(b.Msn()->m_Table.GetAssign(1, 2), 3);
  EXPECT_EQ(b.Msn()->m_Table.GetAssign(0, 9), ~2);
  EXPECT_EQ(b.m_RufUmleitung.m_nDivertType[1], 2u);
  EXPECT_EQ(b.m_RufUmleitung.m_nExtDivertType[9], 1u);
  EXPECT_EQ(b.m_RufUmleitung.m_strExtServedNumber[9], "12");
  EXPECT_EQ(b.m_RufUmleitung.m_strRecentNumber[7], "99");
  EXPECT_EQ(b.m_Controller.m_bFlashType[2], 3);
  EXPECT_EQ(b.m_Controller.m_bRingAllowed[3], 1);
  EXPECT_EQ(b.m_Controller.m_nCipMask[3], 7u);
  EXPECT_EQ(b.m_Controller.m_nRingLockTime[0], 0x01020304u);
  EXPECT_EQ(b.m_Controller.m_strTimeSyncNumber, "0815");
  EXPECT_EQ(b.m_Version.m_strVersionDate, "01.02.2003");
  EXPECT_FLOAT_EQ(b.m_Charges.m_fChargeUnit, 0.12f);
  EXPECT_EQ(b.m_Charges.m_nChargeAccount[2], 77u);
  EXPECT_EQ(b.m_Charges.m_nChargeDuration[3], 0u);  // the fourth is written, not read back
  EXPECT_DOUBLE_EQ(b.m_Charges.m_dLimit[2], 12.3456);

  // The PIN is kept protected, never as plain text in the profile.
  EXPECT_EQ(ReadFileBytes(platform::UserProfilePath()).find("4711\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(platform::UserProfilePath()).find("RemotePin"), std::string::npos);
}

TEST_F(SettingsProfileTest, UnmodifiedDocumentWritesNothing) {
  CSettings a;
  a.m_General.m_strCompany = "Nie";
  EXPECT_TRUE(a.SaveToProfile());
  // GetString leaves its output alone when the value is missing, so the marker text distinguishes
  // "never written" from "written as empty".
  std::string company = "kein";
  gProfile.GetString("General", "Company", company);
  EXPECT_EQ(company, "kein");
}

// An empty profile makes the load report false but still changes the document: the number in slot
// 0 is emptied, while the port integer and the assignment keep their values.
TEST_F(SettingsProfileTest, FirstStartWithoutProfile) {
  CSettings s;
  s.m_General.m_strCompany = "Vorher";
  s.m_General.m_nActiveSlot = 4;
  s.Msn()->m_Table.SetMsn("123", 0);
  s.Msn()->m_Table.SetAssign(2, 5, 1);
  s.m_CtrlGeneral.m_nPort = 9;
  EXPECT_FALSE(s.LoadFromProfile());
  EXPECT_EQ(s.m_General.m_strCompany, "");  // the General part is reset
  EXPECT_EQ(s.m_General.m_nActiveSlot, 0u);
  EXPECT_EQ(s.m_CtrlGeneral.m_nPort, 9u);  // integers keep their value
  EXPECT_EQ(s.Msn()->m_Table.GetMsn(0), "");
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(2, 5), 1);
}

TEST_F(SettingsProfileTest, MsnStatusCharacters) {
  // The section name starts with a blank, which is part of the name. Characters count from '0', so
  // "1/0" gives 1, -1 and 0 for ports 0 to 2; port 3 has no character and keeps its 7.
  gProfile.SetString(" MSN", "MSN Status03", "1/0");
  gProfile.SetString(" MSN", "MSN Status04", "12345678");  // beyond the four ports: ignored
  CSettings s;
  s.Msn()->m_Table.SetAssign(3, 3, 7);
  s.Msn()->m_Table.SetAssign(0, 4, 9);
  s.Msn()->LoadProfile(&gProfile);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(0, 3), 1);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(1, 3), -1);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(2, 3), 0);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(3, 3), 7);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(0, 4), 1);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(3, 4), 4);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(0, 5), 0);
}

TEST_F(SettingsProfileTest, WindowRectIsLimitedToTheScreen) {
  struct Case {
    const char* text;
    int32_t left, top;
  };
  // Left is limited to 0..1280 and top to 0..1024. A missing or unreadable number counts as 0, and
  // one too large for an integer ends at the limit instead of wrapping round to another value.
  const Case cases[] = {{"-5,2000", 0, 1024},
                        {"300, 400", 300, 400},
                        {"5000", 1280, 0},
                        {"99999999999,-99999999999", 1280, 0},
                        {"x,7", 0, 7}};
  // Without the other General values LoadProfile would return false, whatever the window text
  // contained.
  ASSERT_TRUE(CGeneralSection().SaveProfile(&gProfile));  // every other value present
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gProfile.SetString("General", "WindowRect", c.text);
    CGeneralSection g;
    g.m_rcWindow = {1, 2, 33, 44};
    EXPECT_TRUE(g.LoadProfile(&gProfile));
    EXPECT_EQ(g.m_rcWindow.left, c.left);
    EXPECT_EQ(g.m_rcWindow.top, c.top);
    // Right and bottom are not derived from the new corner, so the old right edge stays.
    EXPECT_EQ(g.m_rcWindow.right, 33);
  }
}

TEST_F(SettingsProfileTest, ChargeScaling) {
  gProfile.SetInt("Charges", "ChargeUnit", 600);
  gProfile.SetInt("Charges", "Limit 1", 125000);
  CChargesSection c;
  c.m_fChargeUnit = 1.0f;
  ASSERT_TRUE(c.LoadProfile(&gProfile));
  EXPECT_FLOAT_EQ(c.m_fChargeUnit, 0.06f);
  EXPECT_DOUBLE_EQ(c.m_dLimit[1], 12.5);
  // Scaled by 10000 this is about 599.999. Saving has to round to 600, because cutting off the
  // fraction would store 599 and lower the price with each save and load.
  c.m_fChargeUnit = 0.0599999f;
  ASSERT_TRUE(c.SaveProfile(&gProfile));
  uint32_t unit = 0;
  gProfile.GetInt("Charges", "ChargeUnit", unit);
  EXPECT_EQ(unit, 600u);
}

TEST_F(SettingsProfileTest, MissingBinaryValues) {
  // Diversion: both values through one cleared buffer; CtrlMisc: fields kept.
  CSettings s;
  // 255 means that the port is idle, so a missing value does not restore the idle state: the field
  // becomes 0.
  s.m_RufUmleitung.m_nDivertType[0] = 255;
  s.m_Controller.m_bRingSignalType[1] = 5;
  EXPECT_TRUE(s.m_RufUmleitung.LoadProfile(&gProfile));
  EXPECT_EQ(s.m_RufUmleitung.m_nDivertType[0], 0u);
  EXPECT_TRUE(s.m_Controller.LoadProfile(&gProfile));
  EXPECT_EQ(s.m_Controller.m_bRingSignalType[1], 5);
  // A missing value still counts as success in these two parts, but a missing profile object is
  // reported as failure.
  EXPECT_FALSE(s.m_RufUmleitung.LoadProfile(nullptr));
  EXPECT_FALSE(s.m_Controller.LoadProfile(nullptr));
}

}  // namespace
