/*
 * Checks the profile store, in which sections and named values under a base key are kept in text
 * files. Plain values go to the user's file; machine values are written to an overlay and read
 * from there first, then from the system files; protected values go to a secret store. InitPaths
 * must run before a profile object is used. Many tests read the files directly or prepare them by
 * hand, so the file format is fixed here as well as the results of the calls.
 */
#include "platform/profile_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/profile_paths.h"
#include "platform/secret_store.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Gives each test a fresh CAppProfile whose secrets go to a file, so that the results do not
// depend on a secret service running in the session.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the profile is used, because the choice of backend follows this variable.
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    profile_.InitPaths();
  }
  void TearDown() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  CAppProfile profile_;
};

TEST_F(ProfileStoreTest, BaseKeyAndFolders) {
  EXPECT_EQ(profile_.GetBaseKey(), "Software\\Brint\\Quarn R 7\\");
  const std::string data = std::string(getenv("HOME")) + "/.local/share/Quarn R 7/";
  EXPECT_EQ(profile_.GetCommonFolder(), data);
  EXPECT_EQ(profile_.GetUserFolder(), data);
  EXPECT_TRUE(fs::is_directory(data));
  // GetProfile returns the global object, not the profile_ member these tests work on.
  EXPECT_EQ(GetProfile(), &gProfile);
}

TEST_F(ProfileStoreTest, RoundTripOfEveryTypeInBothScopes) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would be
  // read as one character. The text also holds a byte above 0x7F, quotes and a backslash, all of
  // which must survive the file format.
  const std::string text =
      "Stra\xDF"
      "e \x80 \"quoted\" back\\slash";
  // The leading zero byte would end the value at once if it were handled as a C string.
  const uint8_t bytes[] = {0x00, 0x01, 0xFF, 0x7E};
  EXPECT_EQ(profile_.SetString("General", "Company", text), 0);
  EXPECT_EQ(profile_.SetInt("General", "Flags", 0xFFFFFFFEu), 0);
  EXPECT_EQ(profile_.SetBinary("CtrlGeneral", "CLIP", bytes, sizeof bytes), 0);
  EXPECT_EQ(profile_.SetBinary("CtrlGeneral", "Empty", bytes, 0), 0);
  EXPECT_EQ(profile_.SetStringHKLM("User", "Wizard", "1"), 0);
  // The calls that take a scope need the full key, base key included; the shorter ones add the
  // base key themselves.
  EXPECT_EQ(profile_.WriteInt(CRegistryAccess::kLocalMachine, profile_.GetBaseKey() + "User", "Count", 7), 0);
  EXPECT_EQ(
      profile_.WriteBinary(CRegistryAccess::kLocalMachine, profile_.GetBaseKey() + "User", "Blob", bytes, 4),
      0);

  CAppProfile other;  // a fresh object reads only what is on disk
  other.InitPaths();
  std::string s;
  EXPECT_EQ(other.GetString("General", "Company", s), 0);
  EXPECT_EQ(s, text);
  uint32_t n = 0;
  EXPECT_EQ(other.GetInt("General", "Flags", n), 0);
  EXPECT_EQ(n, 0xFFFFFFFEu);
  uint8_t back[4] = {};
  EXPECT_EQ(other.GetBinary("CtrlGeneral", "CLIP", back, sizeof back), 0);
  EXPECT_EQ(memcmp(back, bytes, 4), 0);
  // Starts at 99 so that the 0 expected below must have been written by the call.
  size_t got = 99;
  EXPECT_EQ(other.ReadBinary(CRegistryAccess::kCurrentUser, other.GetBaseKey() + "CtrlGeneral", "Empty", back,
                             4, &got),
            0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(other.GetStringHKLM("User", "Wizard", s), 0);
  EXPECT_EQ(s, "1");
  EXPECT_EQ(other.ReadInt(CRegistryAccess::kLocalMachine, other.GetBaseKey() + "User", "Count", 0), 7u);
  EXPECT_EQ(other.ReadBinary(CRegistryAccess::kLocalMachine, other.GetBaseKey() + "User", "Blob", back, 4),
            0);
  EXPECT_EQ(memcmp(back, bytes, 4), 0);
  // The scopes are apart: a machine value is no user value.
  s = "old";
  EXPECT_EQ(other.GetString("User", "Wizard", s), -1);
  EXPECT_EQ(s, "old");
  EXPECT_EQ(other.GetStringHKLM("General", "Company", s), -1);
}

TEST_F(ProfileStoreTest, MissingValuesKeepWhatTheCallerHad) {
  uint32_t n = 42;
  // A missing integer still returns 0 for success, while GetString and GetBinary return -1. A
  // caller can recognise a missing integer only by the default it passed in.
  EXPECT_EQ(profile_.GetInt("General", "Flags", n), 0);
  EXPECT_EQ(n, 42u);
  std::string s = "keep";
  EXPECT_EQ(profile_.GetString("General", "Name", s), -1);
  EXPECT_EQ(s, "keep");
  uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(profile_.GetBinary("CtrlMisc", "FlashType", buf, 4), -1);
  EXPECT_EQ(buf[0], 9);
}

TEST_F(ProfileStoreTest, ReadingABinaryValueCreatesItsSection) {
  // This read has a side effect: it fails with -1, yet it writes the empty section to the user's
  // file.
  uint8_t buf[4];
  EXPECT_EQ(profile_.GetBinary("Diversion", "DivertType", buf, 4), -1);
  const std::string file = ReadFileBytes(platform::UserProfilePath());
  EXPECT_NE(file.find("[Software\\Brint\\Quarn R 7\\Diversion]"), std::string::npos) << file;
}

TEST_F(ProfileStoreTest, BoundsAndTypes) {
  // Longer than its buffer: refused, the old text stays.
  EXPECT_EQ(profile_.SetString("Files", "LcrFile", std::string(260, 'x')), 0);
  std::string s = "old";
  EXPECT_EQ(profile_.GetString("Files", "LcrFile", s), -1);
  EXPECT_EQ(s, "old");
  EXPECT_EQ(profile_.SetString("Files", "LcrFile", std::string(259, 'x')), 0);
  EXPECT_EQ(profile_.GetString("Files", "LcrFile", s), 0);
  EXPECT_EQ(s.size(), 259u);
  // A binary value longer than the caller's buffer is refused.
  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(profile_.SetBinary("Diversion", "ExtDivertType", ten, 10), 0);
  uint8_t four[4] = {};
  // Ten bytes do not fit into four; the value is refused, not cut.
  EXPECT_EQ(profile_.GetBinary("Diversion", "ExtDivertType", four, 4), -1);
  // Only binary values read as binary; an integer is a 4-byte value of its own type.
  EXPECT_EQ(profile_.SetInt("CtrlMisc", "FlashType", 3), 0);
  EXPECT_EQ(profile_.GetBinary("CtrlMisc", "FlashType", four, 4), -1);
  // The refused read still records the type it met. 4 is the registry's number for a 32-bit
  // integer.
  EXPECT_EQ(profile_.GetLastType(), 4u);
  uint32_t n = 0;
  EXPECT_EQ(profile_.SetString("General", "Flags", "abc"), 0);
  EXPECT_EQ(profile_.GetInt("General", "Flags", n), 0);
  EXPECT_EQ(n, 0u);  // a 3-byte text is no integer: the default stays
}

TEST_F(ProfileStoreTest, NamesIgnoreLetterCase) {
  EXPECT_EQ(profile_.SetString(" MSN", "MSN Status00", "1000"), 0);
  std::string s;
  EXPECT_EQ(profile_.GetString(" msn", "msn status00", s), 0);
  EXPECT_EQ(s, "1000");
  EXPECT_EQ(profile_.GetString("MSN", "MSN Status00", s), -1);  // the leading blank counts
}

TEST_F(ProfileStoreTest, MachineScopeReadsOverlayThenSystemFiles) {
  // XDG_CONFIG_DIRS must be set and name a single folder here, because its whole text is used as
  // the path.
  const fs::path system = fs::path(getenv("XDG_CONFIG_DIRS")) / "Brint/machine.profile";
  WriteFileBytes(system,
                 "[Software\\Brint\\Quarn R 7\\User]\n"
                 "\"CapiDLL\" = string \"/usr/lib/libcapi20.so.3\"\n"
                 "\"Wizard\" = string \"0\"\n"
                 "[Software\\Brint\\Quarn R 7\\General]\n"
                 "\"StdDialling\" = string \"0049\"\n");
  std::string s;
  // Nothing has been written to the overlay yet, so both values come from the system file.
  EXPECT_EQ(profile_.GetStringHKLM("General", "StdDialling", s), 0);
  EXPECT_EQ(s, "0049");
  EXPECT_EQ(profile_.GetStringHKLM("User", "Wizard", s), 0);
  EXPECT_EQ(s, "0");
  // Machine writes go to the overlay and leave the system file as it is, so no rights on the
  // system folder are needed.
  EXPECT_EQ(profile_.SetStringHKLM("User", "Wizard", "1"), 0);
  EXPECT_EQ(profile_.SetStringHKLM("User", "CapiDLL", "/home/evil.so"), 0);
  EXPECT_EQ(profile_.GetStringHKLM("User", "Wizard", s), 0);
  EXPECT_EQ(s, "1");  // the overlay wins
  // GetStringSystem skips the overlay. Otherwise a user could redirect a library path meant to be
  // set by the system.
  EXPECT_EQ(profile_.GetStringSystem("User", "CapiDLL", s), 0);
  EXPECT_EQ(s, "/usr/lib/libcapi20.so.3");  // never from the user's overlay
  EXPECT_EQ(ReadFileBytes(system).find("evil"), std::string::npos);
  // A second system folder comes after the first.
  const fs::path second = fs::path(getenv("HOME")) / "xdg2";
  WriteFileBytes(
      second / "Brint/machine.profile",
      "[Software\\Brint\\Quarn R 7\\User]\n\"CapiDLL\" = string \"/opt/second.so\"\n\"Extra\" = dword 9\n");
  // The relative entry in the middle is ignored. CapiDLL still comes from the first folder and
  // only Extra, missing there, from the second. The profile object is not initialised again, so
  // the folder list must be read anew at lookup time.
  setenv("XDG_CONFIG_DIRS", (std::string(getenv("XDG_CONFIG_DIRS")) + ":relative:" + second.string()).c_str(),
         1);
  EXPECT_EQ(profile_.GetStringSystem("User", "CapiDLL", s), 0);
  EXPECT_EQ(s, "/usr/lib/libcapi20.so.3");
  EXPECT_EQ(profile_.ReadInt(CRegistryAccess::kSystemOnly, profile_.GetBaseKey() + "User", "Extra", 0), 9u);
  // The system-only scope can be read but not written.
  EXPECT_EQ(profile_.WriteString(CRegistryAccess::kSystemOnly, profile_.GetBaseKey() + "User", "X", "y"), -1);
}

TEST_F(ProfileStoreTest, FileIsReadableText) {
  // 0xFC is a single byte in memory but is stored as the UTF-8 pair C3 BC, which keeps the file
  // readable in an editor. The control character is written as the escape \x01.
  EXPECT_EQ(profile_.SetString(" MSN", "MSN00", "M\xFCller\x01"), 0);
  EXPECT_EQ(profile_.SetInt("Charges", "ChargeUnit", 600), 0);
  const uint8_t clip[] = {1, 0, 0xAB, 0};
  EXPECT_EQ(profile_.SetBinary("CtrlGeneral", "CLIP", clip, 4), 0);
  const std::string file = ReadFileBytes(platform::UserProfilePath());
  // The section name keeps its leading blank, which is part of the name.
  EXPECT_NE(file.find("[Software\\Brint\\Quarn R 7\\ MSN]\n\"MSN00\" = string \"M\xC3\xBCller\\x01\"\n"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("\"ChargeUnit\" = dword 600\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"CLIP\" = binary 01 00 AB 00\n"), std::string::npos) << file;
}

TEST_F(ProfileStoreTest, HandEditedFileWithBrokenLines) {
  // Each bad line must be dropped alone, without ending the parse. Orphan precedes any section,
  // Bad1 has letters after its digits, Bad2 has single hex digits, Bad3 lacks its closing quote,
  // Bad4 has text after it, Bad5 names an unknown type and Bad6 exceeds 32 bits. Flags shows what
  // is allowed: indentation, trailing blanks, CRLF and a hex number, 0x10 being 16.
  WriteFileBytes(platform::UserProfilePath(),
                 "\xEF\xBB garbage\n"
                 "\"Orphan\" = dword 1\n"
                 "[Software\\Brint\\Quarn R 7\\General]\r\n"
                 "  \"Flags\" = dword 0x10   \r\n"
                 "\"Bad1\" = dword 12abc\n"
                 "\"Bad2\" = binary 1 2 3\n"
                 "\"Bad3\" = string \"unterminated\n"
                 "\"Bad4\" = string \"x\" trailing\n"
                 "\"Bad5\" = qword 1\n"
                 "\"Bad6\" = dword 99999999999\n"
                 "; comment\n"
                 "\"Name\" = string \"Hans \\\"H\\\" \\x80\"\n");
  uint32_t n = 0;
  EXPECT_EQ(profile_.GetInt("General", "Flags", n), 0);
  EXPECT_EQ(n, 16u);
  std::string s;
  EXPECT_EQ(profile_.GetString("General", "Name", s), 0);
  EXPECT_EQ(s, "Hans \"H\" \x80");
  // Orphan is looked up in General too, to show that it was not attached to the section that
  // follows it.
  for (const char* bad : {"Bad1", "Bad2", "Bad3", "Bad4", "Bad5", "Bad6", "Orphan"}) {
    EXPECT_EQ(profile_.ReadString(0, profile_.GetBaseKey() + "General", bad, s), -1) << bad;
  }
  // The next write keeps the good values.
  EXPECT_EQ(profile_.SetInt("General", "ActiveSlot", 1), 0);
  EXPECT_EQ(profile_.GetString("General", "Name", s), 0);
  EXPECT_EQ(s, "Hans \"H\" \x80");
}

TEST_F(ProfileStoreTest, UnreadableStoreIsNeverOverwritten) {
  EXPECT_EQ(profile_.SetString("General", "Name", "Hans"), 0);
  // File permissions do not stop the superuser, so the write below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  chmod(platform::UserProfilePath().c_str(), 0);
  // Replacing a file takes rights on its folder only, so the missing read permission would not
  // stop it by itself. The store has to refuse when it cannot load the old contents, or Name would
  // be lost.
  EXPECT_EQ(profile_.SetString("General", "Company", "X"), -1);
  // Readable again, so that the old value can be checked.
  chmod(platform::UserProfilePath().c_str(), 0600);
  std::string s;
  EXPECT_EQ(profile_.GetString("General", "Name", s), 0);
  EXPECT_EQ(s, "Hans");
}

TEST_F(ProfileStoreTest, DeleteAllRemovesTheProgramKeyOnly) {
  EXPECT_EQ(profile_.SetString("General", "Name", "Hans"), 0);
  EXPECT_EQ(profile_.SetInt("Kurzwahlen", "Count", 3), 0);
  EXPECT_EQ(profile_.SetProtectedString("General", "RemotePin", "1234"), 0);
  // This key begins with the same text as the program's key but is a different one; comparing
  // plain prefixes would delete it too.
  EXPECT_EQ(profile_.WriteString(0, "Software\\Brint\\Quarn R 77\\General", "Name", "Other"), 0);
  // A value directly in the program's key, not in a section below it, has to go as well.
  EXPECT_EQ(profile_.WriteString(0, "Software\\Brint\\Quarn R 7", "Top", "x"), 0);
  EXPECT_TRUE(profile_.DeleteAll());
  std::string s;
  EXPECT_EQ(profile_.GetString("General", "Name", s), -1);
  EXPECT_EQ(profile_.ReadString(0, "Software\\Brint\\Quarn R 7", "Top", s), -1);
  // Deleting covers the secret store too, not just the profile file.
  EXPECT_EQ(profile_.GetProtectedString("General", "RemotePin", s), -1);
  EXPECT_EQ(profile_.ReadString(0, "Software\\Brint\\Quarn R 77\\General", "Name", s), 0);
  EXPECT_EQ(s, "Other");
}

TEST_F(ProfileStoreTest, ProtectedValueGoesToItsOwnPrivateFile) {
  ASSERT_EQ(platform::ActiveSecretBackend(), platform::SecretBackend::kFile);
  EXPECT_EQ(profile_.SetString("General", "RemotePin", "0000"), 0);  // a plain value from before
  std::string s;
  EXPECT_EQ(profile_.GetProtectedString("General", "RemotePin", s), 0);
  EXPECT_EQ(s, "0000");  // plain values are still accepted
  // Storing the protected value also removes the plain one, so the PIN is no longer in the
  // ordinary profile file.
  EXPECT_EQ(profile_.SetProtectedString("General", "RemotePin", "4711"), 0);
  EXPECT_EQ(profile_.GetProtectedString("General", "RemotePin", s), 0);
  EXPECT_EQ(s, "4711");
  EXPECT_EQ(ReadFileBytes(platform::UserProfilePath()).find("RemotePin"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(platform::SecretFilePath().c_str(), &st), 0);
  // The mask keeps only the permission bits; 0600 means that just the owner can read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // RemoveSecret needs the full key. With the plain copy already gone, the next read has nothing
  // to fall back on and returns -1.
  EXPECT_TRUE(platform::RemoveSecret(profile_.GetBaseKey() + "General", "RemotePin"));
  EXPECT_EQ(profile_.GetProtectedString("General", "RemotePin", s), -1);
}

TEST_F(ProfileStoreTest, WithoutSessionBusTheFileIsUsed) {
  // Removes the choice made in SetUp, so that the backend is picked from the environment.
  unsetenv("PRAXEL_SECRET_BACKEND");
  const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before unsetenv, since the pointer from getenv may not stay valid after the variable is
  // removed.
  const std::string saved = bus ? bus : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(platform::ActiveSecretBackend(), platform::SecretBackend::kFile);
  EXPECT_EQ(profile_.SetProtectedString("General", "RemotePin", "1234"), 0);
  EXPECT_TRUE(fs::exists(platform::SecretFilePath()));
  // Put back only if there was an address, so that later tests in this process see the environment
  // as before.
  if (!saved.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

}  // namespace
