/*
 * Exercises the configuration document as a whole: its defaults, reset and init, the stepwise
 * save, starting a new configuration and the trash its old files go to. The fixture sets the
 * process-wide profile and system environment before a test builds its document, because the
 * constructor already takes paths and the dialling prefix from them. The save tests come in three
 * depths: all steps scripted, only the profile and file steps stubbed, and everything real. They
 * follow the modified flag, which may drop to 0 only when no step of the save has failed.
 */
#include "configdata/config_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "configdata/data_file_trash.h"
#include "configdata/number_filter.h"
#include "platform/profile_store.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFileBytes;

// Records the steps SaveAll takes; each step's result is scripted.
class ScriptedSettings : public CConfigSettings {
 public:
  // Names in call order. A second save on the same object appends, so the tests clear this in
  // between.
  std::vector<std::string> steps;
  // The result each step reports. A step set to false is still recorded, which lets a test see
  // whether later steps ran after the failure.
  bool profile_ok = true, file_ok = true, device_ok = true, lcr_ok = true, call_through_ok = true;

 protected:
  // SaveAll reaches these overrides through virtual calls, so no configuration file is written and
  // no device is needed; whatever still changes outside the object comes from SaveAll itself.
  bool SaveToProfile() override { return Step("profile", profile_ok); }
  bool Save() override { return Step("file", file_ok); }
  bool SendToDevice() override { return Step("device", device_ok); }
  bool SaveLcrTextFile() override { return Step("lcr", lcr_ok); }
  bool SendCallThrough() override { return Step("callthrough", call_through_ok); }

 private:
  bool Step(const char* name, bool ok) {
    steps.push_back(name);
    return ok;
  }
};

class CConfigSettingsTest : public ::testing::Test {
 protected:
  // The order matters: InitPaths has to settle the folders before env_ copies them, and env_ must
  // be complete before it becomes the global default that new documents read. home_ is a member
  // and therefore exists before this runs.
  void SetUp() override {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
    env_.strUserDataFolder = gProfile.GetUserFolder();
    env_.strCommonDataFolder = gProfile.GetCommonFolder();
    env_.strProgramFolder = (home_.root() / "prog").string();
    DefaultSystemEnvironment() = env_;
  }
  // The global environment and the variable outlive the fixture object, so without this the next
  // test in the process would start with this test's folders.
  void TearDown() override {
    DefaultSystemEnvironment() = SystemEnvironment{};
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  testsupport::TempHome home_;
  SystemEnvironment env_;
};

TEST_F(CConfigSettingsTest, ConstructionAndFactoryDefaults) {
  CConfigSettings s;
  EXPECT_EQ(s.m_bDataLoaded, 0);
  EXPECT_EQ(s.m_bReportProgress, 1);
  EXPECT_EQ(s.m_bModified, 0);
  // One set flag is enough to move the sum away from 0, though the failure message will not say
  // which one it was.
  EXPECT_EQ(s.m_bOnline + s.m_bWizardPending + s.m_bAwsInPbx + s.m_bExtAwsPending + s.m_bLcrChanged +
                s.m_bExtAwsRead + s.m_bCallThroughChanged + s.m_bPinOnlyCallThrough + s.m_bLcrPrepared +
                s.m_bRemote,
            0);
  EXPECT_EQ(s.m_General.m_nFlags, 0x10002Eu);
  EXPECT_EQ(s.m_CtrlGeneral.m_nGeraeteTyp[1], 6u);
  // 255 stands for a port without a diversion; CountPbxDiversions leaves such a port out.
  EXPECT_EQ(s.m_RufUmleitung.m_nDivertType[0], 255u);
  EXPECT_EQ(s.m_Controller.m_nCipMask[3], 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(s.m_Charges.m_fChargeUnit, 0.06f);
  EXPECT_EQ(s.m_Files.m_strConfiguration, env_.strUserDataFolder + "Quarn.cfg");
  EXPECT_EQ(s.m_Zonen.m_lstNumbers[0].size(), 3u);
  EXPECT_TRUE(s.NeedsLcrLoad());
}

TEST_F(CConfigSettingsTest, ResetKeepsTheModifiedFlagAndReadsTheDiallingPrefix) {
  // Stored before the document is built, since the expectation below holds without any explicit
  // load.
  gProfile.SetString("General", "StdDialling", "030");
  CConfigSettings s;
  EXPECT_EQ(s.m_General.m_strStdDialling, "030");
  // Run with the flag at 0 and at 1 to show that Reset neither sets nor clears it. The loaded and
  // online flags survive too, while the company name goes back to empty.
  for (uint8_t modified : {0, 1}) {
    s.SetModified(modified);
    s.m_bDataLoaded = 1;
    s.m_bOnline = 1;
    s.m_General.m_strCompany = "x";
    s.Reset();
    EXPECT_EQ(s.m_bModified, modified);
    EXPECT_EQ(s.m_bDataLoaded, 1);
    EXPECT_EQ(s.m_bOnline, 1);
    EXPECT_EQ(s.m_General.m_strCompany, "");
  }
  // SetModified returns the value it replaces: the loop ended with 1, so this call gives 1, and
  // the next one gives the 0 stored here.
  EXPECT_EQ(s.SetModified(0), 1);
  EXPECT_EQ(s.SetModified(1), 0);
  EXPECT_EQ(s.IsModified(), 1);
}

TEST_F(CConfigSettingsTest, ResetDefaultsAndInit) {
  // Stored as 2 but expected as 1 at the end: the number is reduced to a flag, not copied.
  gProfile.SetInt("Diversion", "AwsTk", 2);
  CConfigSettings s;
  s.m_bOnline = s.m_bRemote = s.m_bExtAwsRead = s.m_bLcrPrepared = s.m_bWizardPending = 1;
  // Unlike Reset, Init drops the online flag, along with the remote, read and prepared flags. A
  // pending wizard survives it.
  s.Init();
  EXPECT_EQ(s.m_bOnline + s.m_bRemote + s.m_bExtAwsRead + s.m_bLcrPrepared, 0);
  EXPECT_EQ(s.m_bWizardPending, 1);
  EXPECT_EQ(s.m_General.m_strIntGvName[0], "Anschluss 1");
  EXPECT_EQ(s.m_General.m_strIntGvName[1], "Anschluss 2");
  EXPECT_EQ(s.m_General.m_strIntGvName[2], "");
  EXPECT_EQ(s.m_bAwsInPbx, 1);
}

TEST_F(CConfigSettingsTest, CountPbxDiversionsLooksAtPortsZeroAndOne) {
  const struct {
    // Types 0 and 255 count as no diversion, and entries 2 and 3 are ignored: {255, 255, 6, 6}
    // gives 0, {6, 3, 255, 0} gives 2.
    uint32_t types[4];
    int count;
  } cases[] = {{{0, 255, 1, 1}, 0},
               {{255, 255, 6, 6}, 0},
               {{1, 255, 0, 0}, 1},
               {{6, 3, 255, 0}, 2},
               {{0, 2, 0, 0}, 1}};
  CConfigSettings s;
  for (const auto& c : cases) {
    // Set before each count because the method also updates this flag; a count of 0 has to clear
    // it.
    s.m_bAwsInPbx = 1;
    for (int p = 0; p < 4; ++p) s.m_RufUmleitung.m_nDivertType[p] = c.types[p];
    EXPECT_EQ(s.CountPbxDiversions(), c.count);
    EXPECT_EQ(s.m_bAwsInPbx, c.count > 0 ? 1 : 0);
  }
}

TEST_F(CConfigSettingsTest, SaveAllDoesNothingWhenUnmodified) {
  ScriptedSettings s;
  s.m_bOnline = 1;
  s.m_bCallThroughChanged = 1;
  s.m_bLcrChanged = 1;
  // An unmodified document counts as saved, so the result is true although changes are flagged as
  // pending. Those flags stay for a later save.
  EXPECT_TRUE(s.SaveAll());
  EXPECT_TRUE(s.steps.empty());
  EXPECT_EQ(s.m_bCallThroughChanged, 1);
}

TEST_F(CConfigSettingsTest, SaveAllRunsItsStepsAndClearsOnlyOnSuccess) {
  ScriptedSettings s;
  s.SetModified(1);
  s.m_bOnline = 1;
  s.m_bLcrChanged = 1;
  s.m_bCallThroughChanged = 1;
  s.m_bAwsInPbx = 1;
  EXPECT_TRUE(s.SaveAll());
  EXPECT_EQ(s.steps, (std::vector<std::string>{"profile", "file", "device", "lcr", "callthrough"}));
  EXPECT_EQ(s.m_bModified, 0);
  EXPECT_EQ(s.m_bCallThroughChanged, 0);
  EXPECT_EQ(s.m_bLcrChanged, 1);  // stays for the rest of the run
  // Starts at 0 so that a missing entry fails the check. SaveToProfile is scripted here, so
  // SaveAll must have written this value itself.
  uint32_t aws = 0;
  gProfile.GetInt("Diversion", "AwsTk", aws);
  EXPECT_EQ(aws, 1u);

  s.steps.clear();
  s.SetModified(1);
  // Offline, the device step drops out. The failing file step does not end the run: the LCR step
  // still follows, and only then does the result become false.
  s.m_bOnline = 0;
  s.file_ok = false;
  EXPECT_FALSE(s.SaveAll());
  EXPECT_EQ(s.steps, (std::vector<std::string>{"profile", "file", "lcr"}));
  EXPECT_EQ(s.m_bModified, 1);

  s.steps.clear();
  s.file_ok = true;
  // The document is still offline, and call-through is now the only step that can fail, so a false
  // result shows that it depends on its own flag and not on m_bOnline.
  s.m_bCallThroughChanged = 1;
  s.call_through_ok = false;
  EXPECT_FALSE(s.SaveAll());
  EXPECT_EQ(s.m_bCallThroughChanged, 1);
  EXPECT_EQ(s.m_bModified, 1);
}

// Only the file steps without a writer here are scripted; the LCR text file
// is the real one.
class FileStepsOk : public CConfigSettings {
 protected:
  bool SaveToProfile() override { return true; }
  bool Save() override { return true; }
};

TEST_F(CConfigSettingsTest, SaveAllWritesTheLcrTextFileWhenBarringsChanged) {
  FileStepsOk s;
  s.SetModified(1);
  s.m_bLcrChanged = 1;
  // The file must be absent first, or finding it after the save would prove nothing.
  ASSERT_FALSE(fs::exists(s.m_Files.m_strLcrFile));
  EXPECT_TRUE(s.SaveAll());
  EXPECT_TRUE(fs::exists(s.m_Files.m_strLcrFile));
  EXPECT_FALSE(testsupport::ReadFileBytes(s.m_Files.m_strLcrFile).empty());
  EXPECT_EQ(s.m_bModified, 0);
  s.SetModified(1);
  // The missing folder makes the real writer fail. m_bLcrChanged needs no second assignment, as a
  // successful save leaves it set.
  s.m_Files.m_strLcrFile = (home_.root() / "no" / "such" / "x.lcr").string();
  EXPECT_FALSE(s.SaveAll());
  EXPECT_EQ(s.m_bModified, 1);
}

// With the real profile and file steps: the file step clears the flag on its
// own, and a later failing step must leave the document unsaved.
TEST_F(CConfigSettingsTest, SaveAllWithRealStepsKeepsTheFlagWhenALaterStepFails) {
  const struct {
    const char* what;
    bool badLcrPath;
    bool callThrough;
  } cases[] = {{"LCR file cannot be written", true, false}, {"call-through without a port", false, true}};
  for (const auto& c : cases) {
    CConfigSettings s;
    s.SetModified(1);
    if (c.badLcrPath) {
      s.m_bLcrChanged = 1;
      s.m_Files.m_strLcrFile = (home_.root() / "no" / "such" / "x.lcr").string();
    }
    s.m_bCallThroughChanged = c.callThrough ? 1 : 0;
    EXPECT_FALSE(s.SaveAll()) << c.what;
    EXPECT_TRUE(fs::exists(s.m_Files.m_strConfiguration)) << c.what;  // the file step ran
    EXPECT_EQ(s.m_bModified, 1) << c.what;
    EXPECT_EQ(s.m_bCallThroughChanged, c.callThrough ? 1 : 0) << c.what;
  }
}

TEST_F(CConfigSettingsTest, NewConfigurationTrashesOnlyTheProgramsFiles) {
  const std::string data = env_.strUserDataFolder;
  CConfigSettings s;
  s.SetModified(0);
  // The loaded configuration lives elsewhere; its INI path points outside too.
  const std::string outside = (home_.root() / "mine.cfg").string();
  WriteFileBytes(outside, "mine");
  WriteFileBytes(home_.root() / "mine.ini", "mine");
  s.m_Files.m_strConfiguration = outside;
  s.m_Files.m_szIniFile = (home_.root() / "mine.ini").string();
  // These lie in the program's own data folder under its default names, so they are the ones to
  // go, even though the document currently points elsewhere.
  WriteFileBytes(data + "Quarn.cfg", "default");
  WriteFileBytes(data + "Hotdials.txt", std::string(7400, '\0'));
  WriteFileBytes(data + "Inccall.dbf", "t");
  WriteFileBytes(data + "Inccall.mdx", "i");
  s.m_bExtAwsRead = 1;
  s.m_bAwsInPbx = 1;
  s.NewConfiguration();
  EXPECT_EQ(s.m_bWizardPending, 1);
  EXPECT_EQ(s.m_bModified, 1);
  EXPECT_EQ(s.m_bExtAwsRead, 0);
  EXPECT_EQ(s.m_bAwsInPbx, 0);
  EXPECT_EQ(s.m_General.m_strIntGvName[1], "Anschluss 2");
  // Back to the default path, so the next save does not write over the file outside.
  EXPECT_EQ(s.m_Files.m_strConfiguration, data + "Quarn.cfg");
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(home_.root() / "mine.ini"));
  EXPECT_FALSE(fs::exists(data + "Quarn.cfg"));
  EXPECT_FALSE(fs::exists(data + "Hotdials.txt"));
  EXPECT_FALSE(fs::exists(data + "Inccall.mdx"));
  const fs::path trash = configdata::TrashFolder();
  EXPECT_TRUE(fs::exists(trash / "files" / "Quarn.cfg"));
  EXPECT_TRUE(fs::exists(trash / "info" / "Quarn.cfg.trashinfo"));
}

TEST_F(CConfigSettingsTest, TrashRefusesLinksAndOutsiders) {
  const std::string data = env_.strUserDataFolder;
  WriteFileBytes(home_.root() / "victim", "v");
  fs::create_symlink(home_.root() / "victim", data + "link.cfg");
  // The link lies inside the allowed folder, so its place alone would not get it refused.
  EXPECT_FALSE(configdata::MoveDataFileToTrash(data + "link.cfg", {data}));
  // As text this path begins with the allowed folder, but the .. steps lead out of it; a plain
  // prefix comparison would accept it.
  EXPECT_FALSE(configdata::MoveDataFileToTrash(data + "../../../victim", {data}));
  EXPECT_FALSE(configdata::MoveDataFileToTrash((home_.root() / "victim").string(), {data}));
  EXPECT_TRUE(fs::exists(home_.root() / "victim"));
  WriteFileBytes(data + "a.txt", "1");
  EXPECT_TRUE(configdata::MoveDataFileToTrash(data + "a.txt", {data}));
  // The same name again: the copy already in the trash is kept, and the newcomer gets the suffix
  // .2.
  WriteFileBytes(data + "a.txt", "2");
  EXPECT_TRUE(configdata::MoveDataFileToTrash(data + "a.txt", {data}));
  EXPECT_TRUE(fs::exists(fs::path(configdata::TrashFolder()) / "files" / "a.txt.2"));
}

TEST_F(CConfigSettingsTest, GlobalPlusMapperFollowsTheDocument) {
  {
    // The inner block ends the document's life before the last check. After that the global getter
    // has to fall back to "00" and not look at a destroyed object.
    CConfigSettings s;
    s.m_General.m_strPlusMapper = "+";
    EXPECT_EQ(GetPlusMapper(), "+");
  }
  EXPECT_EQ(GetPlusMapper(), "00");
}

}  // namespace
