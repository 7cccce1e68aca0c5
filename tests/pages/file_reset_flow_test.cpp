// A configuration kept in a file outlives the factory reset: saved to a
// file, the device and the program reset to factory settings, the file
// loaded and saved to the device again. The device then holds the saved
// configuration again; the local data files (caller list, call data, speed
// dials) are at each step what the reset and the load make of them: moved to
// the trash, not brought back by a configuration file that does not hold
// them.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "configdata/caller_list.h"
#include "configdata/charge_list.h"
#include "configdata/data_file_trash.h"
#include "configdata/hotdial_list.h"
#include "device_flow_fixture.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSlotWizard = static_cast<int>(PAGE_ASSISTENT - PAGE_FIRST);
constexpr size_t kHotDialFileSize = 7400;

const std::vector<SpeedDial> kSpeedDials = {
    {5, "TAXI", "Taxi", "0302020"},
    {6, "BANK", "Bank", "0697777"},
    {7, "HAUS", "Hausmeister", "0301313"},
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileResetFlowTest : public DeviceFlowFixture {
 protected:
  const CFileSettings& Files() { return gpSettings->m_Files; }
  // The local data files that hold records of the user's.
  std::vector<std::string> RecordFiles() {
    return {Files().m_strIncomingCallFile, Files().m_strChargeFile, Files().m_strHotDialFile};
  }
  void ExpectNoRecordFiles(const char* step) {
    for (const std::string& f : RecordFiles()) EXPECT_FALSE(fs::exists(f)) << step << ": " << f;
    EXPECT_FALSE(fs::exists(fs::path(Files().m_strIncomingCallFile).replace_extension(".mdx"))) << step;
    EXPECT_FALSE(fs::exists(fs::path(Files().m_strChargeFile).replace_extension(".mdx"))) << step;
  }
  // The trash holds a file of that name (the trash may rename a second one).
  static bool InTrash(const std::string& path) {
    const std::string name = fs::path(path).stem().string();
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(configdata::TrashFolder(), ec)) {
      if (e.is_regular_file() && e.path().filename().string().rfind(name, 0) == 0) return true;
    }
    return false;
  }
  std::string ProfileSpeedDial(int i) {
    char key[16];
    std::snprintf(key, sizeof key, "Kurzwahl%02d", i);
    std::string value;
    gProfile.GetString("Kurzwahlen", key, value);
    return value;
  }
  void ExpectConfiguration() {
    EXPECT_EQ(gpSettings->m_General.m_strIntGvName[0], "Empfang");
    EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0], 2u);
    EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nCallWaitingTone[0], 1u);
    EXPECT_EQ(gpSettings->m_Zonen.m_strName[2], "Ausland");
    EXPECT_EQ(gpSettings->m_Zonen.m_lstNumbers[2], std::list<std::string>{"00"});
    EXPECT_EQ(gpSettings->Msn()->m_Table.GetMsn(0), "4711");
    EXPECT_EQ(gpSettings->Msn()->m_Table.GetMsn(2), "4713");
  }
};

TEST_F(FileResetFlowTest, TheDeviceGetsTheSavedConfigurationBackAndTheRecordsStayInTheTrash) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  ASSERT_EQ(SeedMsns(), "OK");
  Open(true);
  CCallDatabase* callers = app_.GetCallDatabase();
  CChargeList* charges = app_.GetChargeList();
  ASSERT_NE(callers, nullptr);
  ASSERT_NE(charges, nullptr);

  // A configured device with a caller and a charged call, saved to it.
  ASSERT_EQ(sim_.Control("caller 1 0309876"), "OK");
  ASSERT_EQ(sim_.Control("charge 0 0301234 3 60 1"), "OK");
  ASSERT_TRUE(Until([&] {
    return fs::exists(Files().m_strIncomingCallFile) && fs::exists(Files().m_strChargeFile) &&
           callers->GetRecordCount() == 1 && charges->GetRecordCount() == 1;
  }));
  QWidget* name = PortItem(2);
  ASSERT_TRUE(Type(name, AnschlussBezeichnung::kNameId, "Empfang"));
  EndPortItem();
  QWidget* type = PortItem(6);
  ASSERT_TRUE(Click(type, DlgEndgeraetU::kFirstMainId + 2));  // "Fax"
  EndPortItem();
  SetBarringList("Ausland", "00", "International");
  SetSpeedDials(kSpeedDials);
  Post(UM_REQUEST, PAGE_UEBERSICHT, 0);
  ASSERT_TRUE(Settled(kSlotOverview));
  SaveLoad(DlgSpeichernLaden::kRadioIds[0]);
  ASSERT_TRUE(Until([&] { return MeldungShown(8) || MeldungShown(9); }));
  ASSERT_TRUE(MeldungShown(8));
  ASSERT_EQ(FileBytes(Files().m_strHotDialFile).size(), kHotDialFileSize);
  const std::string working = Files().m_strConfiguration;
  const std::string working_before = FileBytes(working);
  ASSERT_FALSE(working_before.empty());

  // 1. Saved to another file: that file holds the configuration, the
  //    working file keeps its content, the data files stay as they are.
  const std::string kept = std::string(getenv("HOME")) + "/Sicherung.cfg";
  SaveLoad(DlgSpeichernLaden::kRadioIds[1], kept);
  ASSERT_TRUE(Until([&] { return Idle() && Current() == kSlotOverview && fs::exists(kept); }));
  const std::string kept_bytes = FileBytes(kept);
  ASSERT_GE(kept_bytes.size(), 4u);
  EXPECT_EQ(kept_bytes.substr(0, 4), std::string("\x0A\0\0\0", 4));
  EXPECT_EQ(FileBytes(working), working_before);
  EXPECT_EQ(Files().m_strConfiguration, working);
  EXPECT_EQ(gpSettings->IsModified(), 0);
  for (const std::string& f : RecordFiles()) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(callers->GetRecordCount(), 1);
  EXPECT_EQ(charges->GetRecordCount(), 1);
  const auto before_reset = DeviceBlocks();

  // 2. Factory reset, confirmed on its panel: the device and the program
  //    start anew; the data files and the working file go to the trash, the
  //    profile is emptied, and the wizard opens.
  SaveLoad(DlgSpeichernLaden::kRadioIds[5]);
  ASSERT_TRUE(Until([&] { return MeldungShown(3); }));
  EXPECT_EQ(sim_.Counter("factory_resets"), 0);  // nothing before the confirmation
  Bar(BTN_OK);
  ASSERT_TRUE(Settled(kSlotWizard));
  EXPECT_EQ(sim_.Counter("factory_resets"), 1);
  const auto after_reset = DeviceBlocks();
  EXPECT_NE(after_reset.at("msn"), before_reset.at("msn"));
  EXPECT_EQ(after_reset.at("msn"), std::string(250, '\0'));
  EXPECT_EQ(after_reset.at("cwtone"), std::string(4, '\0'));
  ExpectNoRecordFiles("reset");
  EXPECT_FALSE(fs::exists(working));
  EXPECT_FALSE(fs::exists(Files().m_strLcrFile));
  for (const std::string& f :
       {Files().m_strIncomingCallFile, Files().m_strChargeFile, Files().m_strHotDialFile, working})
    EXPECT_TRUE(InTrash(f)) << f;
  EXPECT_TRUE(fs::exists(kept));  // the user's own file is no data file of the program
  for (const SpeedDial& s : kSpeedDials) {
    EXPECT_EQ(gpHotDialList->GetNumber(s.index), "") << s.index;
    EXPECT_EQ(ProfileSpeedDial(s.index), "") << s.index;
  }
  EXPECT_EQ(gpSettings->m_General.m_strIntGvName[0], "Anschluss 1");
  EXPECT_EQ(gpSettings->m_bWizardPending, 1);
  Bar(BTN_ASSISTENT_BEENDEN);
  ASSERT_TRUE(Settled(kSlotOverview));

  // 3. The file loaded: the document has the configuration again, to be
  //    saved under the working file's name; the data files stay in the trash.
  SaveLoad(DlgSpeichernLaden::kRadioIds[3], kept);
  ASSERT_TRUE(Until([&] { return Idle() && Current() == kSlotOverview && gpSettings->IsModified() == 1; }));
  ExpectConfiguration();
  EXPECT_EQ(Files().m_strConfiguration, working);
  EXPECT_EQ(gpSettings->m_bExtAwsPending, 1);
  EXPECT_EQ(gpSettings->m_bLcrChanged, 1);
  EXPECT_EQ(FileBytes(kept), kept_bytes);
  ExpectNoRecordFiles("load");

  // 4. Saved to the device: it holds the configuration of before the reset.
  //    The speed dials were not in the file: the device's and the file's
  //    lists are empty now.
  SaveLoad(DlgSpeichernLaden::kRadioIds[0]);
  ASSERT_TRUE(Until([&] { return MeldungShown(8) || MeldungShown(9); }));
  ASSERT_TRUE(MeldungShown(8));
  auto after_save = DeviceBlocks();
  EXPECT_EQ(Differences(after_save, before_reset, {"hotdial", "ring"}), "");
  EXPECT_EQ(after_save.at("hotdial"), after_reset.at("hotdial"));
  // The ring circuit's group-call flags come back; its ring-on-all values
  // are not in the file: the factory document's (255) are sent.
  ASSERT_EQ(after_save.at("ring").size(), 8u);
  EXPECT_EQ(after_save.at("ring").substr(0, 4), before_reset.at("ring").substr(0, 4));
  EXPECT_EQ(Hex(after_save.at("ring").substr(4)), "FFFFFFFF");
  ExpectConfiguration();
  EXPECT_EQ(gpSettings->IsModified(), 0);
  EXPECT_EQ(FileBytes(working), kept_bytes);  // the working file holds it again
  EXPECT_TRUE(fs::exists(Files().m_strLcrFile));
  const std::string hot_dials = FileBytes(Files().m_strHotDialFile);
  ASSERT_EQ(hot_dials.size(), kHotDialFileSize);
  for (const SpeedDial& s : kSpeedDials) EXPECT_EQ(hot_dials[static_cast<size_t>(s.index) * 74 + 9], '\0');
  EXPECT_FALSE(fs::exists(Files().m_strIncomingCallFile));
  EXPECT_FALSE(fs::exists(Files().m_strChargeFile));
}

}  // namespace
}  // namespace pages::testing
