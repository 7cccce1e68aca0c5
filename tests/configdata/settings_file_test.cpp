/*
 * Checks the binary .cfg archive behind CSettings by saving documents, reading the bytes back and
 * loading them into fresh documents. Two rules run through the tests: a save writes only while the
 * document is marked modified, and a load that fails leaves the document as it was. Image() gives
 * a comparable picture of a document, so a test can detect changes beyond the fields it names. The
 * last group covers which working file Save may write, a decision that depends on whether the path
 * came from a load, a SaveAs or the profile.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "configdata/cfg_archive.h"
#include "configdata/config_settings.h"
#include "settings_test_util.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Stops at the end of the bytes, so a file that is too short gives a shorter text and a failed
// comparison instead of a read past the end. The casts matter because a negative char would give a
// negative index into the digits.
std::string Hex(const std::string& bytes, size_t offset, size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (size_t i = offset; i < offset + n && i < bytes.size(); ++i) {
    if (i > offset) out += ' ';
    out += d[static_cast<unsigned char>(bytes[i]) >> 4];
    out += d[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return out;
}

// Holds an exclusive lock on a file, as a second instance would.
class HeldLock {
 public:
  // flock belongs to the open file description, so this separate open conflicts with the one made
  // by the code under test even inside the same process. LOCK_NB makes a lock held elsewhere fail
  // the test rather than hang it.
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the only descriptor of this open also releases the lock, so the lock lasts exactly as
  // long as the object.
  ~HeldLock() { ::close(fd_); }

 private:
  int fd_;
};

using SettingsFileTest = SettingsFixture;

// Pins the layout as little-endian bytes. The version 10 takes offsets 0 to 3; provider and slot
// take 8 bytes and the window 16, which puts the flags at 4 + 8 + 16 = 28.
TEST_F(SettingsFileTest, NewDocumentBytes) {
  CSettings s;
  s.SetDirty();
  const std::string path = Path("new.cfg");
  ASSERT_TRUE(s.SaveAs(path));
  EXPECT_FALSE(s.IsModified());
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(Hex(bytes, 0, 4), "0A 00 00 00");
  EXPECT_EQ(Hex(bytes, 28, 4), "2E 00 10 00");  // m_nFlags after the provider, slot and window
  // The unit price follows the general part and the port switches (2 + 4 * 9 ints).
  CCfgArchive general;
  // Stands in for the version number at the start of the file, so that the size of this archive is
  // directly the offset at which the port switches begin. The 38 integers after it add 152 bytes;
  // the four bytes found there are the float 0.06.
  general.WriteInt(10);
  s.m_General.Serialize(general);
  const size_t charges = general.Bytes().size() + 4 * (2 + 4 * 9);
  EXPECT_EQ(Hex(bytes, charges, 4), "8F C2 75 3D");
}

TEST_F(SettingsFileTest, LongStringPrefix) {
  CSettings s;
  s.m_General.m_strCompany = std::string(300, 'c');
  s.SetDirty();
  ASSERT_TRUE(s.SaveAs(Path("long.cfg")));
  const std::string bytes = ReadFileBytes(Path("long.cfg"));
  // The company name is the first string after the flags, at offset 32. Its length 300 is 0x012C,
  // stored as the marker FF followed by the 16-bit length, low byte first.
  const size_t at = 4 + 4 * 7;  // version, provider, slot, window, flags
  EXPECT_EQ(Hex(bytes, at, 3), "FF 2C 01");
}

// Each case edits one area of a document and names a few fields to check after loading. The
// comparison of the two images at the end covers the remaining fields, so a new case needs only a
// handful of checks.
TEST_F(SettingsFileTest, EditedDocumentsSurviveSaveAndLoad) {
  struct Case {
    const char* name;
    std::function<void(CSettings&)> edit;
    std::function<void(const CSettings&)> check;
  };
  const Case cases[] = {
      {"general",
       [](CSettings& s) {
         s.m_General.m_strCompany = "Firma M\xFCller";
         s.m_General.m_strIntGvName[3] = "Fax";
         s.m_General.m_rcWindow = {10, 20, 30, 40};
         s.m_General.m_strPhoneCode = "43";
       },
       [](const CSettings& s) {
         EXPECT_EQ(s.m_General.m_strCompany, "Firma M\xFCller");
         EXPECT_EQ(s.m_General.m_rcWindow.bottom, 40);
         EXPECT_EQ(s.m_General.m_strPhoneCode, "43");
       }},
      {"ports and charges",
       [](CSettings& s) {
         s.m_CtrlGeneral.m_nClip[2] = 1;
         s.m_CtrlGeneral.m_nGeraeteTypN[3] = 4;
         s.m_Charges.m_fChargeUnit = 0.12f;
         s.m_Charges.m_dLimit[4] = 99.5;
       },
       [](const CSettings& s) {
         EXPECT_EQ(s.m_CtrlGeneral.m_nClip[2], 1u);
         EXPECT_FLOAT_EQ(s.m_Charges.m_fChargeUnit, 0.12f);
         EXPECT_DOUBLE_EQ(s.m_Charges.m_dLimit[4], 99.5);
       }},
      {"files",
       [](CSettings& s) {
         s.m_Files.m_strLcrFile = "/data/x.lcr";
         s.m_Files.m_strMoh[1] = "moh2.wav";
       },
       [](const CSettings& s) {
         EXPECT_EQ(s.m_Files.m_strLcrFile, "/data/x.lcr");
         EXPECT_EQ(s.m_Files.m_strMoh[1], "moh2.wav");
       }},
      {"msn",
       [](CSettings& s) {
         // Twenty digits are the longest number that comes back whole from a load, so this case
         // sits on the limit; RawFieldsFromTheFileAreTerminated covers what lies beyond it.
         s.Msn()->m_Table.SetMsn("12345678901234567890", 9);
         s.Msn()->m_Table.SetAssign(3, 9, -10);
         s.Msn()->m_strNamePair[9][1] = "Zweit";
       },
       [](const CSettings& s) {
         EXPECT_EQ(s.MsnCopy().m_Table.GetMsn(9), "12345678901234567890");
         EXPECT_EQ(s.MsnCopy().m_Table.GetAssign(3, 9), -10);
         EXPECT_EQ(s.MsnCopy().m_strNamePair[9][1], "Zweit");
       }},
      {"diversions and controller",
       [](CSettings& s) {
         s.m_RufUmleitung.m_nExtDivertType[9] = 2;
         s.m_RufUmleitung.m_strRecentNumber[7] = "0301234";
         s.m_Controller.m_bSms[3] = 1;
         s.m_Controller.m_nCipMask[0] = 0x12345678;
         s.m_Controller.m_strTimeSyncNumber = "0815";
       },
       [](const CSettings& s) {
         EXPECT_EQ(s.m_RufUmleitung.m_nExtDivertType[9], 2u);
         EXPECT_EQ(s.m_Controller.m_nCipMask[0], 0x12345678u);
         EXPECT_EQ(s.m_Controller.m_strTimeSyncNumber, "0815");
       }},
      {"lcr, version and zones",
       [](CSettings& s) {
         s.m_Lcr.m_nLcrActive[1] = 1;
         std::strcpy(s.m_Lcr.m_TimeTable[9].szName, "Nacht");
         s.m_Lcr.m_lstProviderName = {"A", "B"};
         s.m_Lcr.m_lstExtra[1] = {"x"};
         s.m_Lcr.m_FlagsTimer.Set(63, 7);
         s.m_Version.m_strVersion = "12.18.85";
         s.m_Zonen.m_nPortMask[3] = 5;
         s.m_Zonen.m_strName[9] = "Ausland";
         s.m_Zonen.m_lstNumbers[9] = {"00"};
         s.m_Zonen.m_lstLabels[9] = {"alle"};
       },
       [](const CSettings& s) {
         EXPECT_STREQ(s.m_Lcr.m_TimeTable[9].szName, "Nacht");
         EXPECT_EQ(s.m_Lcr.m_lstProviderName.size(), 2u);
         EXPECT_EQ(s.m_Lcr.m_FlagsTimer.Get(63), 7u);
         EXPECT_EQ(s.m_Version.m_strVersion, "12.18.85");
         EXPECT_EQ(s.m_Zonen.m_lstNumbers[9].front(), "00");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSettings saved;
    c.edit(saved);
    // Assigning to the fields does not mark the document as modified. Without this call SaveAs
    // would report success and write no file.
    saved.SetDirty();
    const std::string path = Path(std::string(c.name) + ".cfg");
    ASSERT_TRUE(saved.SaveAs(path));
    CSettings loaded;
    EXPECT_TRUE(loaded.LeseDatei(path));
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.m_bDataLoaded, 1);
    // A successful load of an archive also makes that file the working file, so a later Save goes
    // back to it.
    EXPECT_EQ(loaded.m_Files.m_strConfiguration, path);
    c.check(loaded);
    EXPECT_EQ(Image(loaded), Image(saved));
  }
}

// With nothing modified both saves report success, yet Save creates no working file and SaveAs
// leaves the existing content alone. A true result therefore does not prove that a file was
// written.
TEST_F(SettingsFileTest, UnmodifiedSaveTouchesNothing) {
  CSettings s;
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(fs::exists(s.m_Files.m_strConfiguration));
  WriteFileBytes(Path("keep.cfg"), "old");
  EXPECT_TRUE(s.SaveAs(Path("keep.cfg")));
  EXPECT_EQ(ReadFileBytes(Path("keep.cfg")), "old");
}

TEST_F(SettingsFileTest, SaveWritesTheWorkingFile) {
  CSettings s;
  s.SetDirty();
  EXPECT_TRUE(s.Save());
  // The explicit length 4 is needed because the text contains zero bytes, at which the usual
  // string constructor would stop.
  EXPECT_EQ(ReadFileBytes(s.m_Files.m_strConfiguration).substr(0, 4), std::string("\x0A\0\0\0", 4));
}

// Builds an old file by hand: SetVersion makes the parts write themselves as version 6, and
// WriteInt supplies the matching number at the start. The order of the Serialize calls is the
// order in the file, so a part moved here would be read as another one.
TEST_F(SettingsFileTest, VersionSixKeepsWhatTheFileLacks) {
  CSettings source;
  source.m_General.m_strCompany = "Alt";
  source.Msn()->m_Table.SetMsn("555", 0);
  source.m_Lcr.m_lstExtra[0] = {"e"};
  CCfgArchive ar;
  ar.SetVersion(6);
  ar.WriteInt(6);
  source.m_General.Serialize(ar);
  source.m_CtrlGeneral.Serialize(ar);
  source.m_Charges.Serialize(ar);
  source.m_Files.Serialize(ar);
  source.Msn()->Serialize(ar);
  source.m_RufUmleitung.Serialize(ar);
  source.m_Controller.Serialize(ar);
  source.m_Lcr.Serialize(ar);
  source.m_Version.Serialize(ar);
  source.m_Zonen.Serialize(ar);
  WriteFileBytes(Path("v6.cfg"), ar.Bytes());

  CSettings s;
  // These fields are not in a version 6 file. They get values that differ from a new document, so
  // the checks after the load can tell a kept value from one that was reset.
  s.m_Charges.m_fChargeUnit = 0.25f;
  s.m_Lcr.m_FlagsTimer.Set(1, 9);
  s.m_General.m_strOutlookProfil = "Profil";
  s.m_General.m_strPlusMapper = "011";
  s.m_Files.m_strWave[0] = "w.wav";
  s.m_Files.m_strMoh[1] = "m.wav";
  s.Msn()->m_Table.SetAssign(1, 1, 3);
  ASSERT_TRUE(s.LeseDatei(Path("v6.cfg")));
  // The load leaves the version it read in this global, so it describes the file read last rather
  // than a particular document.
  EXPECT_EQ(gnFileVersion, 6u);
  EXPECT_FLOAT_EQ(s.m_Charges.m_fChargeUnit, 0.25f);
  EXPECT_EQ(s.m_Lcr.m_FlagsTimer.Get(1), 9u);
  EXPECT_EQ(s.m_General.m_strOutlookProfil, "Profil");
  EXPECT_EQ(s.m_General.m_strPlusMapper, "011");
  EXPECT_EQ(s.m_Files.m_strWave[0], "w.wav");
  EXPECT_EQ(s.m_Files.m_strMoh[1], "m.wav");
  EXPECT_EQ(s.Msn()->m_Table.GetAssign(1, 1), 3);  // below version 10 the assignments stay
  EXPECT_EQ(s.m_General.m_strCompany, "Alt");
  EXPECT_EQ(s.Msn()->m_Table.GetMsn(0), "555");
  EXPECT_EQ(s.m_Lcr.m_lstExtra[0], std::list<std::string>{"e"});
}

// Cuts a valid file at many lengths and expects the load to change nothing, which means that no
// part may reach the document before the whole file has been read successfully.
TEST_F(SettingsFileTest, DamagedFileLeavesTheDocument) {
  CSettings saved;
  saved.m_General.m_strCompany = "Gespeichert";
  saved.m_Zonen.m_lstNumbers[5] = {"0190", "0900"};
  saved.SetDirty();
  ASSERT_TRUE(saved.SaveAs(Path("full.cfg")));
  const std::string bytes = ReadFileBytes(Path("full.cfg"));

  CSettings s;
  s.m_General.m_strCompany = "Vorher";
  const std::string before = Image(s);
  const std::string path_before = s.m_Files.m_strConfiguration;
  // Starts with the empty file. Since 37 leaves a remainder of 1 when divided by 4, successive
  // cuts fall on different byte positions within a four-byte integer, not only between integers.
  for (size_t length = 0; length < bytes.size(); length += 37) {
    SCOPED_TRACE(length);
    WriteFileBytes(Path("cut.cfg"), bytes.substr(0, length));
    EXPECT_FALSE(s.LeseDatei(Path("cut.cfg")));
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(s.m_bDataLoaded, 0);
    EXPECT_EQ(s.m_Files.m_strConfiguration, path_before);
    ASSERT_EQ(Image(s), before);
  }
  // The last element is the (empty) label list of list 9: a count far beyond
  // the file is refused before anything is allocated.
  ASSERT_EQ(Hex(bytes, bytes.size() - 4, 4), "00 00 00 00");
  std::string huge = bytes;
  // Read low byte first this is the count 2147483647, the largest positive 32-bit integer, so a
  // check for negative counts alone would let it through.
  huge.replace(huge.size() - 4, 4, "\xFF\xFF\xFF\x7F");
  WriteFileBytes(Path("cut.cfg"), huge);
  EXPECT_FALSE(s.LeseDatei(Path("cut.cfg")));
  EXPECT_EQ(Image(s), before);
}

TEST_F(SettingsFileTest, MissingAndLockedFiles) {
  CSettings s;
  const std::string before = Image(s);
  EXPECT_FALSE(s.LeseDatei(Path("none.cfg")));
  EXPECT_FALSE(s.LeseDatei(Path("none.ini")));
  EXPECT_EQ(Image(s), before);

  CSettings other;
  other.m_General.m_strCompany = "Andere";
  other.SetDirty();
  ASSERT_TRUE(other.SaveAs(Path("locked.cfg")));
  const std::string old_bytes = ReadFileBytes(Path("locked.cfg"));
  {
    // The inner block ends the lock before the last load, which shows that the refusals came from
    // the lock and not from the file.
    HeldLock lock(Path("locked.cfg"));
    EXPECT_FALSE(s.LeseDatei(Path("locked.cfg")));
    EXPECT_EQ(Image(s), before);
    // An unmodified document would make SaveAs return true without opening the file, and the lock
    // would not be tested.
    s.SetDirty();
    EXPECT_FALSE(s.SaveAs(Path("locked.cfg")));
    EXPECT_TRUE(s.IsModified());
    EXPECT_EQ(ReadFileBytes(Path("locked.cfg")), old_bytes);
  }
  EXPECT_TRUE(s.LeseDatei(Path("locked.cfg")));
  EXPECT_EQ(s.m_General.m_strCompany, "Andere");
}

TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced) {
  // The superuser is not bound by the permission bits, so the refusal expected below would not
  // occur.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes every file";
  CSettings first;
  first.m_General.m_strCompany = "Erste";
  first.SetDirty();
  ASSERT_TRUE(first.SaveAs(Path("ro.cfg")));
  const std::string old_bytes = ReadFileBytes(Path("ro.cfg"));
  // Renaming a new file over an old one needs write permission for the folder, not for the file.
  // Saving therefore has to respect the mode of the target itself, or a read-only file would still
  // be replaced.
  fs::permissions(Path("ro.cfg"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  CSettings s;
  s.m_General.m_strCompany = "Zweite";
  s.SetDirty();
  EXPECT_FALSE(s.SaveAs(Path("ro.cfg")));
  EXPECT_TRUE(s.IsModified());
  EXPECT_TRUE(ReadFileBytes(Path("ro.cfg")) == old_bytes);
}

// The working path may change only after a write has succeeded. Otherwise a later Save would go to
// a place that could not be written, and a cleared flag would make it skip the unsaved changes.
TEST_F(SettingsFileTest, FailedWriteKeepsTheFlagAndThePath) {
  CSettings s;
  s.SetDirty();
  const std::string path_before = s.m_Files.m_strConfiguration;
  fs::create_directories(Path("folder.cfg"));  // cannot be replaced by a file
  EXPECT_FALSE(s.SaveAs(Path("folder.cfg")));
  EXPECT_TRUE(s.IsModified());
  EXPECT_EQ(s.m_Files.m_strConfiguration, path_before);
  EXPECT_FALSE(s.SaveAs(Path("no/such/folder/x.cfg")));
  EXPECT_TRUE(s.IsModified());
}

// The ending is compared with case: import.ini goes to the text import, but conf.INI goes to the
// archive reader, which finds the letters "[Gen" where the version number belongs.
TEST_F(SettingsFileTest, UpperCaseIniIsAnArchive) {
  WriteFileBytes(Path("conf.INI"), "[General]\nCompany=X\n");
  CSettings s;
  EXPECT_FALSE(s.LeseDatei(Path("conf.INI")));  // not a valid archive
  EXPECT_NE(s.m_General.m_strCompany, "X");
}

TEST_F(SettingsFileTest, RawFieldsFromTheFileAreTerminated) {
  CSettings s;
  // Fills the whole array including the place of its closing zero, so the file holds texts without
  // an end. The loader has to set the last byte itself, which leaves 30 and 20 characters.
  std::memset(s.m_Lcr.m_TimeTable[2].szName, 'n', sizeof(s.m_Lcr.m_TimeTable[2].szName));
  std::memset(s.Msn()->m_Table.m_szMsn[4], '7', sizeof(s.Msn()->m_Table.m_szMsn[4]));
  s.SetDirty();
  ASSERT_TRUE(s.SaveAs(Path("raw.cfg")));
  CSettings loaded;
  ASSERT_TRUE(loaded.LeseDatei(Path("raw.cfg")));
  EXPECT_EQ(std::strlen(loaded.m_Lcr.m_TimeTable[2].szName), 30u);
  EXPECT_EQ(std::strlen(loaded.Msn()->m_Table.m_szMsn[4]), 20u);
}

TEST_F(SettingsFileTest, AddressFileTakenOnlyWhenItExists) {
  CSettings saved;
  saved.m_Files.m_strAddressFile = Path("adr.dbf");
  saved.SetDirty();
  ASSERT_TRUE(saved.SaveAs(Path("a.cfg")));
  CSettings s;
  // The assignment sets the document's path and the expected value together. The first load keeps
  // this path because adr.dbf does not exist yet; the second load of the same archive takes the
  // stored one.
  const std::string before = s.m_Files.m_strAddressFile = Path("other.dbf");
  ASSERT_TRUE(s.LeseDatei(Path("a.cfg")));
  EXPECT_EQ(s.m_Files.m_strAddressFile, before);
  WriteFileBytes(Path("adr.dbf"), "x");
  ASSERT_TRUE(s.LeseDatei(Path("a.cfg")));
  EXPECT_EQ(s.m_Files.m_strAddressFile, Path("adr.dbf"));
}

}  // namespace

namespace {

using SettingsSaveAllTest = SettingsFixture;

// SaveAll has two targets, so the result is checked twice: by loading the working file into a
// plain CSettings and by asking the profile.
TEST_F(SettingsSaveAllTest, WritesTheProfileAndTheWorkingFile) {
  CConfigSettings s;
  s.m_General.m_strCompany = "Werkstatt";
  s.SetModified(1);
  EXPECT_TRUE(s.SaveAll());
  EXPECT_FALSE(s.IsModified());
  CSettings loaded;
  ASSERT_TRUE(loaded.LeseDatei(s.m_Files.m_strConfiguration));
  EXPECT_EQ(loaded.m_General.m_strCompany, "Werkstatt");
  std::string company;
  gProfile.GetString("General", "Company", company);
  EXPECT_EQ(company, "Werkstatt");
}

// Loading an archive counts as the user's choice of that path, so Save may write it although it
// lies outside the data folders. A path merely named inside an imported .ini does not get this
// right.
TEST_F(SettingsSaveAllTest, ALoadedFileOutsideTheDataFoldersIsSavedInPlace) {
  const std::string outside = (home_.root() / "mine.cfg").string();
  CSettings a;
  a.SetDirty();
  ASSERT_TRUE(a.SaveAs(outside));
  CSettings s;
  ASSERT_TRUE(s.LeseDatei(outside));
  s.m_General.m_strName = "Neu";
  s.SetDirty();
  EXPECT_TRUE(s.Save());
  CSettings check;
  ASSERT_TRUE(check.LeseDatei(outside));
  EXPECT_EQ(check.m_General.m_strName, "Neu");
}

// The working file the user chose in an earlier run comes back from the
// profile: it is the user's file and is written where it lies.
TEST_F(SettingsSaveAllTest, AWorkingFileFromTheProfileIsSavedInPlace) {
  const std::string outside = (home_.root() / "mine.cfg").string();
  {
    CSettings earlier;
    earlier.SetDirty();
    ASSERT_TRUE(earlier.SaveAs(outside));
    // SaveAs has just cleared the flag, and SaveToProfile writes nothing for an unmodified
    // document, so the flag must be set again.
    earlier.SetDirty();
    ASSERT_TRUE(earlier.SaveToProfile());
  }
  CSettings s;
  // The result is not checked because the load reports false as long as the profile has no
  // "IniFile" value, even though the working path has been read.
  s.LoadFromProfile();
  ASSERT_EQ(s.m_Files.m_strConfiguration, outside);
  s.m_General.m_strName = "Neu";
  s.SetDirty();
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.IsModified());
  CSettings check;
  ASSERT_TRUE(check.LeseDatei(outside));
  EXPECT_EQ(check.m_General.m_strName, "Neu");
}

}  // namespace
