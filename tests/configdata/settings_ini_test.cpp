/*
 * Checks the import of text .ini files into CSettings, the list readers beneath it and the
 * emergency numbers taken from a separate .ini file. Unlike an archive, an import merges: many
 * missing keys leave their field alone, while some, such as a terminal type or a number slot, are
 * reset. The import does not become the working file, and a working path named inside it is kept
 * but not written until the user chooses it with SaveAs. Tests therefore preset fields before
 * loading, to tell kept values from reset ones.
 */
#include <algorithm>
#include <filesystem>

#include "configdata/ini_list_reader.h"
#include "platform/ini_file.h"
#include "settings_test_util.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFileBytes;

// Latin-1 text as UTF-16LE with its byte-order mark.
std::string Utf16Le(std::string_view latin1) {
  // Latin-1 characters have the same values in Unicode, so a zero high byte after each one is a
  // full conversion.
  std::string out = "\xFF\xFE";
  for (char c : latin1) {
    out += c;
    out += '\0';
  }
  return out;
}

class SettingsIniTest : public SettingsFixture {
 protected:
  // The lower-case ending selects the text import in LeseDatei. The name is fixed, so a second
  // call within a test replaces the first file.
  std::string WriteIni(const std::string& text) {
    const std::string path = (home_.root() / "import.ini").string();
    WriteFileBytes(path, text);
    return path;
  }
};

TEST_F(SettingsIniTest, ImportSetsTheFieldsOfEveryPart) {
  const std::string path = WriteIni(
      "[CtrlGeneral]\r\nCLIP=1,0,1,0\r\nGer\xE4teTyp=1,2,3,4\r\nSerial=2\r\n"
      "[Controller]\r\nDienstmerkmal=-1,300,2,3\r\nAnklopfton=0102\r\nKlingelsperre=01,02\r\n"
      "Geb\xFChrenimpuls=0001\r\nRemoteMSN=123456789012345678901234\r\n"
      "[General]\r\nName 2=Keller\r\nCompany=\"  Firma  \"\r\nFlags=32768\r\n"
      "[ MSN]\r\nMSN Status01=1/0999999999\r\nMSN01=4711\r\n"
      "[RufUmleitung]\r\nDivertType 3=2\r\nLastDiversionNumbers 7=0301\r\n"
      "[Version]\r\nSubTyp=BT\r\nVersionsdatum=01.01.2005\r\n"
      "[Charges]\r\nChargeUnit=600\r\nLimit 2=125000\r\nChargeAccount 1=5\r\n"
      "[Zonen]\r\nNebenstelle 7=3\r\nName 12=Sperre\r\n[Sperre]\r\nAnzahl=2\r\nEintrag 0=0190,Teuer\r\n"
      "Eintrag 1=0900,Auch teuer\r\n"
      "[LCR]\r\nLCR aktiv=1,1\r\n[ProviderLcr]\r\nAnzahl=1\r\nEintrag 0=010,Anbieter,77\r\n");
  // The values set next show three outcomes: number slot 2 is emptied because its key is missing,
  // the assignment 5 is overwritten, and limit 0 keeps 3.5 because no key names it.
  CSettings s;
  s.Msn()->m_Table.SetMsn("555", 2);
  s.Msn()->m_Table.SetAssign(3, 1, 5);
  s.m_Charges.m_dLimit[0] = 3.5;
  const std::string configuration = s.m_Files.m_strConfiguration;
  ASSERT_TRUE(s.LeseDatei(path));
  // The loaded mark stays 0 here, whereas loading an archive sets it to 1.
  EXPECT_EQ(s.m_bDataLoaded, 0);
  EXPECT_FALSE(s.IsModified());
  EXPECT_EQ(s.m_Files.m_strConfiguration, configuration);

  const auto& c = s.m_CtrlGeneral;
  EXPECT_EQ((std::vector<uint32_t>(c.m_nClip, c.m_nClip + 4)), (std::vector<uint32_t>{1, 0, 1, 0}));
  EXPECT_EQ((std::vector<uint32_t>(c.m_nGeraeteTyp, c.m_nGeraeteTyp + 4)),
            (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ((std::vector<uint32_t>(c.m_nGeraeteTypN, c.m_nGeraeteTypN + 4)),
            (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(c.m_nPort, 2u);
  const auto& k = s.m_Controller;
  // Only the low byte of each number is kept: -1 becomes 255 and 300 becomes 300 - 256 = 44.
  EXPECT_EQ((std::vector<uint32_t>(k.m_nCipMask, k.m_nCipMask + 4)), (std::vector<uint32_t>{255, 44, 2, 3}));
  EXPECT_EQ((std::vector<uint8_t>(k.m_bCallWaitingToneType, k.m_bCallWaitingToneType + 4)),
            (std::vector<uint8_t>{1, 2, 0, 0}));
  // "01,02" as hex pairs: "01", ",0", "2" and none.
  EXPECT_EQ((std::vector<uint8_t>(k.m_bRingAllowed, k.m_bRingAllowed + 4)),
            (std::vector<uint8_t>{1, 0, 2, 0}));
  // The same text "01,02" is also read as a comma list of numbers, which gives the lock times 1
  // and 2 beside the hex bytes above.
  EXPECT_EQ(k.m_nRingLockTime[0], 1u);
  EXPECT_EQ(k.m_nRingLockTime[1], 2u);
  EXPECT_EQ(k.m_bChargePulse16k[1], 1);
  // The 24 digits in the file are cut to 19.
  EXPECT_EQ(k.GetCallThroughMsn(), "1234567890123456789");
  EXPECT_TRUE(k.IsCallThroughCallerEmpty());  // no "CallerID": still not set
  EXPECT_EQ(s.m_General.m_strIntSurname[2], "Keller");
  // The quotation marks are removed, but the blanks inside them survive.
  EXPECT_EQ(s.m_General.m_strCompany, "  Firma  ");
  EXPECT_EQ(s.m_General.m_nFlags, 32768u);
  // One character stands for each port, valued by its distance from '0': '1' is 1, '/' is -1, '0'
  // is 0 and '9' is 9. Characters after the fourth are ignored.
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(0, 1), 1);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(1, 1), -1);
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(3, 1), 9);
  EXPECT_EQ(s.Msn()->m_Table.GetMsn(1), "4711");
  EXPECT_EQ(s.Msn()->m_Table.GetMsn(2), "");  // a missing MSN empties its slot
  EXPECT_EQ(s.m_RufUmleitung.m_nDivertType[3], 2u);
  EXPECT_EQ(s.m_RufUmleitung.m_strRecentNumber[7], "0301");
  EXPECT_EQ(s.m_Version.m_strSubtype, "BT");
  EXPECT_EQ(s.m_Version.m_strVersionDate, "01.01.2005");
  // Amounts are stored in ten-thousandths: 600 / 10000 is 0.06 and 125000 / 10000 is 12.5.
  EXPECT_FLOAT_EQ(s.m_Charges.m_fChargeUnit, 0.06f);
  EXPECT_DOUBLE_EQ(s.m_Charges.m_dLimit[2], 12.5);
  EXPECT_DOUBLE_EQ(s.m_Charges.m_dLimit[0], 3.5);
  EXPECT_EQ(s.m_Charges.m_nChargeAccount[1], 5u);
  EXPECT_EQ(s.m_Zonen.m_nPortMask[7], 3u);
  // The zone name doubles as a section name: "Name 12=Sperre" leads to [Sperre], whose entries are
  // split at the comma into number and label.
  EXPECT_EQ(s.m_Zonen.m_lstNumbers[12], (std::list<std::string>{"0190", "0900"}));
  EXPECT_EQ(s.m_Zonen.m_lstLabels[12], (std::list<std::string>{"Teuer", "Auch teuer"}));
  EXPECT_EQ(s.m_Lcr.m_nLcrActive[1], 1u);
  EXPECT_EQ(s.m_Lcr.m_lstProviderPrefix, std::list<std::string>{"010"});
  EXPECT_EQ(s.m_Lcr.m_lstProviderName, std::list<std::string>{"Anbieter"});
  EXPECT_EQ(s.m_Lcr.m_lstProviderNumber, std::list<std::string>{"77"});
}

TEST_F(SettingsIniTest, MissingTerminalTypesBecomeTelephones) {
  CSettings s;
  // The preset 6 must fall back to 0, so a missing key resets the terminal types instead of
  // keeping them.
  s.m_CtrlGeneral.m_nGeraeteTyp[1] = 6;
  ASSERT_TRUE(s.LeseDatei(WriteIni("[CtrlGeneral]\nCLIP=1\n")));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(s.m_CtrlGeneral.m_nGeraeteTyp[p], 0u) << p;
}

TEST_F(SettingsIniTest, KeysCompareWithoutCaseInWindows1252AndUnicodeFiles) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The same key in different encodings. The last text cannot be UTF-8, since neither E4 before a
  // letter nor C3 before a line end is a valid sequence, so the whole file has to be read as
  // Windows-1252.
  const Case cases[] = {
      {"windows-1252, other case", "[ctrlgeneral]\nGER\xC4TETYP=2,2,2,2\n"},
      {"utf-8 with mark", "\xEF\xBB\xBF[CtrlGeneral]\nGer\xC3\xA4teTyp=2,2,2,2\n"},
      {"utf-16le with mark", Utf16Le("[CtrlGeneral]\nGer\xE4teTyp=2,2,2,2\n")},
      // What a Linux editor writes: valid UTF-8 with bytes above 0x7F.
      {"utf-8 without mark", "[CtrlGeneral]\nGer\xC3\xA4teTyp=2,2,2,2\n"},
      {"windows-1252, invalid as utf-8", "[CtrlGeneral]\nGer\xE4teTyp=2,2,2,2\nName=\xC3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettings s;
    ASSERT_TRUE(s.LeseDatei(WriteIni(c.text)));
    // A key that is not recognised would leave 0 here, so 2 proves that the umlaut was matched.
    EXPECT_EQ(s.m_CtrlGeneral.m_nGeraeteTyp[3], 2u);
  }
}

TEST_F(SettingsIniTest, ListReaders) {
  CIniFile ini("", "x");
  // The count is bounded however many entries follow.
  std::string huge = "[Huge]\nAnzahl=2000000000\n";
  // Writes one entry more than the limit, so the reading is ended by the limit and not by a
  // missing entry.
  for (int n = 0; n <= configdata::kMaxIniListEntries; ++n)
    huge += "Eintrag " + std::to_string(n) + "=a,b,c\n";
  ini.LoadText(
      "[Two]\nAnzahl=4\nEintrag 0=110,Polizei\nEintrag 1=,x\nEintrag 3=a,b\n"
      "[Three]\nAnzahl=3\nEintrag 0=1,2,3,4\nEintrag 2=5\n" +
      huge + "[Gap]\nAnzahl=3\nEintrag 0=a\n");
  std::list<std::string> a, b, c;
  // Entry 1 has no comma after its first character; the missing entry 2 ends
  // the reading (nothing of entry 1 is read again).
  EXPECT_EQ(configdata::ReadIniList2(&ini, "Two", a, b), -2);
  EXPECT_EQ(a, (std::list<std::string>{"110"}));
  EXPECT_EQ(b, (std::list<std::string>{"Polizei"}));
  // The missing entry 1 ends the reading: no empty rows are added.
  EXPECT_EQ(configdata::ReadIniList3(&ini, "Three", a, b, c), -1);
  EXPECT_EQ(a, (std::list<std::string>{"1"}));
  EXPECT_EQ(b, (std::list<std::string>{"2"}));
  // Only the first two commas separate fields, so the rest of "1,2,3,4" stays together as "3,4".
  EXPECT_EQ(c, (std::list<std::string>{"3,4"}));
  EXPECT_EQ(configdata::ReadIniList3(&ini, "Huge", a, b, c), configdata::kMaxIniListEntries);
  EXPECT_EQ(a.size(), static_cast<size_t>(configdata::kMaxIniListEntries));
  // The only entry has no comma and gives no row. The lists are empty afterwards although "Huge"
  // had filled them, so a call replaces their content rather than adding to it.
  EXPECT_EQ(configdata::ReadIniList2(&ini, "Gap", a, b), -1);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(configdata::ReadIniList2(&ini, "None", a, b), 0);
  EXPECT_EQ(configdata::ReadIniList2(nullptr, "Two", a, b), -1);
  ini.LoadText("[E]\nAnzahl=3\nEintrag 0=x,\n");
  EXPECT_EQ(configdata::ReadIniList2(&ini, "E", a, b), -1);  // entry 1 is empty
}

TEST_F(SettingsIniTest, ImportedConfigurationPathIsNotWrittenOutsideTheDataFolders) {
  const std::string outside = (home_.root() / "elsewhere.cfg").string();
  CSettings s;
  ASSERT_TRUE(s.LeseDatei(WriteIni("[Files]\nConfiguration=" + outside + "\n")));
  EXPECT_EQ(s.m_Files.m_strConfiguration, outside);  // kept as the file names it
  s.SetDirty();
  EXPECT_FALSE(s.Save());
  EXPECT_FALSE(fs::exists(outside));
  // The refused save keeps the flag, which the following SaveToProfile needs in order to write
  // anything.
  EXPECT_TRUE(s.IsModified());
  // Nor does the profile keep it, so a later run does not take it for the
  // user's own working file.
  ASSERT_TRUE(s.SaveToProfile());
  CSettings later;
  later.LoadFromProfile();
  EXPECT_NE(later.m_Files.m_strConfiguration, outside);
  // Assigning the field directly does not count as a choice by the user, so Save still refuses the
  // path.
  later.m_Files.m_strConfiguration = outside;
  later.SetDirty();
  EXPECT_FALSE(later.Save());
  EXPECT_FALSE(fs::exists(outside));
  // The user's own choice is written wherever it lies.
  EXPECT_TRUE(s.SaveAs(outside));
  EXPECT_TRUE(fs::exists(outside));
  // After SaveAs the path is the user's own, and a plain Save to the same place now succeeds.
  s.SetDirty();
  EXPECT_TRUE(s.Save());
}

}  // namespace

namespace {

class EmergencyFileTest : public SettingsFixture {
 protected:
  bool ListHas(const CSettings& s, const std::string& number) {
    const auto& l = s.m_Zonen.m_lstNumbers[0];
    return std::find(l.begin(), l.end(), number) != l.end();
  }
};

TEST_F(EmergencyFileTest, DefaultSectionOnlyWhileTheOwnSectionGaveNothing) {
  // The file must exist before a document is built, because the constructor already fills number
  // list 0 from it.
  WriteFileBytes(home_.root() / "prog" / "Emergency.ini",
                 "[DEU]\r\nEmergency Call 1=See,124124\r\n[Default]\r\nEmergency Call 2=Berg,140\r\n");
  {
    CSettings s;
    EXPECT_TRUE(ListHas(s, "124124"));
    EXPECT_FALSE(ListHas(s, "140"));
  }
  env_.strEmergencySection = "XYZ";
  // The default environment is replaced for the constructor, and the document gets the same one
  // before Reset fills the list again. [XYZ] does not exist, so the numbers come from [Default].
  DefaultSystemEnvironment() = env_;
  CSettings s;
  s.SetEnvironment(env_);
  s.Reset();
  EXPECT_FALSE(ListHas(s, "124124"));
  EXPECT_TRUE(ListHas(s, "140"));
}

}  // namespace
