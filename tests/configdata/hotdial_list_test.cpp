/*
 * Exercises the speed-dial list in the forms it is kept in: the binary file, its older layout, the
 * text export, the profile and the device's number table. File tests hold the list in an inner
 * block, because a modified list is written when it is destroyed, and read the file only
 * afterwards. An entry's marker is its own index when it is to be sent and 255 otherwise; a
 * separate change flag can be set while the marker stays at 255.
 */
#include "configdata/hotdial_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/profile_store.h"
#include "testsupport/temp_home.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class CHotDialListTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (home_.root() / name).string(); }
  testsupport::TempHome home_;
};

// A profile store in the test's home, with secrets in a file.
struct SecretFileBackend {
  SecretFileBackend() { setenv("PRAXEL_SECRET_BACKEND", "file", 1); }
  ~SecretFileBackend() { unsetenv("PRAXEL_SECRET_BACKEND"); }
};
// The base class sets the variable before `store` is constructed and unsets it after `store` is
// destroyed, so the backend choice holds for the store's whole life.
struct TestProfile : SecretFileBackend {
  TestProfile() { store.InitPaths(); }
  CAppProfile store;
};

TEST_F(CHotDialListTest, OldFileIsRewrittenInTheNewForm) {
  // An old file is 100 slots of 20 bytes. Slot 99 starts at byte 1980 and ends with the file, so a
  // search for its terminator would run past the data.
  std::string old(2000, '\0');
  std::memcpy(old.data(), "030123", 6);
  std::memcpy(old.data() + 99 * 20, "12345678901234567890", 20);  // a full slot has no terminator
  WriteFileBytes(Path("Hotdials.txt"), old);
  {
    CHotDialList list;
    ASSERT_TRUE(list.Load(Path("Hotdials.txt")));
    EXPECT_EQ(list.GetNumber(0), "030123");
    EXPECT_EQ(list.GetNumber(99), "12345678901234567890");
    EXPECT_EQ(list.GetCount(), 2);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(list.GetEntries()[i].bMarker, i);
    EXPECT_TRUE(list.IsModified());
  }
  const std::string now = ReadFileBytes(Path("Hotdials.txt"));
  // The new form has 74 bytes per entry, 100 * 74 = 7400, with the marker in byte 0 and the number
  // from byte 9.
  ASSERT_EQ(now.size(), 7400u);
  EXPECT_EQ(now.substr(9, 7), std::string("030123\0", 7));
  CHotDialList again;
  ASSERT_TRUE(again.Load(Path("Hotdials.txt")));
  EXPECT_EQ(again.GetNumber(99), "12345678901234567890");
  EXPECT_EQ(again.GetEntries()[5].bMarker, 5);
}

TEST_F(CHotDialListTest, UnknownFileIsLeftAlone) {
  WriteFileBytes(Path("other.txt"), "not a speed-dial file");
  {
    CHotDialList list;
    // Load succeeds on a file it does not recognise but leaves the list unmodified, so destroying
    // the list must not overwrite that file.
    ASSERT_TRUE(list.Load(Path("other.txt")));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.IsModified());
  }
  EXPECT_EQ(ReadFileBytes(Path("other.txt")), "not a speed-dial file");
  // A missing file is created empty and gets the new form at exit.
  {
    CHotDialList list;
    ASSERT_TRUE(list.Load(Path("new.txt")));
    EXPECT_TRUE(std::filesystem::exists(Path("new.txt")));
    list.SetEntry(3, "0301", "");
  }
  EXPECT_EQ(ReadFileBytes(Path("new.txt")).size(), 7400u);
  CHotDialList list;
  EXPECT_FALSE(list.Load(Path("no/such/folder/x")));
}

TEST_F(CHotDialListTest, SetEntryFiltersAndMarks) {
  CHotDialList list;
  list.SetModified(false);
  // Blanks go before the cut: 25 digits remain, and the first 20 are kept.
  list.SetEntry(4, "0301 2345 6789 0123 4567 8901 2", "abc");
  EXPECT_EQ(list.GetNumber(4), "03012345678901234567");
  EXPECT_EQ(list.GetVanity(4), "ABC");
  EXPECT_EQ(list.GetEntries()[4].bMarker, 4);
  list.SetModified(false);
  EXPECT_EQ(list.GetEntries()[4].bMarker, 255);
  EXPECT_FALSE(list.IsChanged(4));
  list.SetEntry(4, "03012345678901234567", "ABC");  // unchanged: marker stays, change flag set
  EXPECT_EQ(list.GetEntries()[4].bMarker, 255);
  EXPECT_TRUE(list.IsChanged(4));
  // The literal is in two parts because "\xFF123" would be read as one hex escape. A number that
  // begins with the byte 0xFF is stored as empty, its digits included.
  list.SetEntry(5,
                "\xFF"
                "123",
                "ABCDEFGHIJ");
  EXPECT_EQ(list.GetNumber(5), "");
  EXPECT_EQ(list.GetVanity(5), "ABCDEFGH");
  EXPECT_EQ(list.GetVanity(-1), "");
  EXPECT_EQ(list.GetNumber(100), "");
  list.SetEntry(100, "1", "");  // ignored
}

TEST_F(CHotDialListTest, VanityToDigits) {
  // `all` is false when something was lost: "xyz-0" drops the '-', and "abcdefghij" is cut after
  // eight keys. Letters follow the telephone keypad, so P to S give 7.
  const struct {
    const char* text;
    const char* digits;
    bool all;
  } cases[] = {{"abcdefghij", "22233344", false}, {"ab1", "221", true}, {"PQRSTUVW", "77778889", true},
               {"xyz-0", "9990", false},          {"", "", true},       {"123456789", "12345678", false}};
  for (const auto& c : cases) {
    std::string digits;
    EXPECT_EQ(CHotDialList::VanityToDigits(c.text, digits), c.all) << c.text;
    EXPECT_EQ(digits, c.digits) << c.text;
  }
}

TEST_F(CHotDialListTest, ExportBytes) {
  CHotDialList list;
  list.SetEntry(0, "030 123", "taxi");
  list.m_strName[0] = "Taxi Berlin";
  ASSERT_TRUE(list.ExportText(Path("export.txt")));
  std::string expected =
      "Kurzwahlverzeichnis\r\n\r\nKzw\tVanity\tRufnummer\tName\r\n0\tTAXI\t030123\tTaxi Berlin\r\n";
  for (int i = 1; i < 100; ++i) expected += std::to_string(i) + "\t\t\t\r\n";
  EXPECT_EQ(ReadFileBytes(Path("export.txt")), expected);
  EXPECT_FALSE(list.ExportText(Path("no/such/folder/e.txt")));
}

// The profile value and the text export separate fields by TAB and entries
// by line ends: a name or vanity holding one must not shift the fields.
TEST_F(CHotDialListTest, SeparatorsInNamesAndVanitiesRoundTrip) {
  TestProfile test_profile;
  CAppProfile& profile = test_profile.store;
  CHotDialList list;
  list.SetEntry(5, "0301", "a\tb\rc");
  list.SetName(5, "Oma\tund\r\nOpa");
  // Each separator becomes one blank, so the "\r\n" in the name leaves two.
  EXPECT_EQ(list.GetVanity(5), "A B C");
  EXPECT_EQ(list.GetName(5), "Oma und  Opa");
  ASSERT_TRUE(list.ExportText(Path("export.txt")));
  EXPECT_EQ(list.SaveToProfile(profile), 0);
  CHotDialList imported, loaded;
  ASSERT_EQ(imported.ImportText(Path("export.txt")), 0);
  EXPECT_EQ(imported.LoadFromProfile(profile), 0);
  ASSERT_EQ(loaded.LoadFromProfile(profile), 0);
  for (CHotDialList* back : {&imported, &loaded}) {
    EXPECT_EQ(back->GetNumber(5), "0301");
    EXPECT_EQ(back->GetVanity(5), "A B C");
    EXPECT_EQ(back->GetName(5), "Oma und  Opa");
    EXPECT_EQ(back->GetCount(), 1);
  }
}

TEST_F(CHotDialListTest, ImportResults) {
  // -1 means the title line does not match, a trailing blank being enough; -2 means the column
  // heads are not where they are expected. The empty line before them may be absent, but two are
  // too many, and the head line need only begin with "Kzw".
  const struct {
    const char* text;
    int result;
  } cases[] = {
      {"Kurzwahlverzeichnis \r\n\r\nKzw\r\n", -1},
      {"Kurzwahl\r\n", -1},
      {"", -1},
      {"Kurzwahlverzeichnis\r\n\r\nNr\tVanity\r\n", -2},
      {"Kurzwahlverzeichnis\r\n\r\n\r\nKzw\r\n", -2},
      {"Kurzwahlverzeichnis\r\nKzw;x\r\n", 0},
      {"Kurzwahlverzeichnis\n\nKzw\tVanity\n7\tab\t0301-2\tOma\n", 0},
  };
  for (const auto& c : cases) {
    WriteFileBytes(Path("import.txt"), c.text);
    CHotDialList list;
    EXPECT_EQ(list.ImportText(Path("import.txt")), c.result) << c.text;
  }
  CHotDialList list;
  EXPECT_EQ(list.ImportText(Path("missing.txt")), 0);
}

TEST_F(CHotDialListTest, ImportReadsEntries) {
  // 150 and -1 lie outside 0 to 99, so their lines are skipped. The bare "12" is an entry with
  // empty fields: it sets slot 12's change flag but is not counted, which leaves slots 7 and 0.
  WriteFileBytes(Path("import.txt"),
                 "Kurzwahlverzeichnis\r\n\r\nKzw\tVanity\tRufnummer\tName\r\n"
                 "7\tab\t0301-2\tOma\r\n\r\n150\tX\t1\tbad\r\n-1\tY\t2\tbad\r\nfoo\tZ\t33\tzero\r\n12\r\n");
  CHotDialList list;
  ASSERT_EQ(list.ImportText(Path("import.txt")), 0);
  EXPECT_EQ(list.GetNumber(7), "03012");
  EXPECT_EQ(list.GetVanity(7), "AB");
  EXPECT_EQ(list.m_strName[7], "Oma");
  EXPECT_EQ(list.GetNumber(0), "33");  // non-numeric index reads as 0
  EXPECT_EQ(list.m_strName[0], "zero");
  EXPECT_EQ(list.GetNumber(12), "");
  EXPECT_TRUE(list.IsChanged(12));
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(CHotDialListTest, ProfileRoundTrip) {
  TestProfile test_profile;
  CAppProfile& profile = test_profile.store;
  CHotDialList list;
  list.SetEntry(1, "0301", "ab");
  list.m_strName[1] = "Name";
  EXPECT_EQ(list.SaveToProfile(profile), 0);
  std::string value;
  profile.GetString("Kurzwahlen", "Kurzwahl01", value);
  // The profile value runs number, name, vanity, whereas the text export puts the vanity before
  // the number and the name last.
  EXPECT_EQ(value, "0301\tName\tAB");
  profile.SetString("Kurzwahlen", "Kurzwahl02", "\t no number");
  profile.SetString("Kurzwahlen", "Kurzwahl03", "555");
  profile.SetString("Kurzwahlen", "Kurzwahl04", "666\tonly name");
  CHotDialList other;
  other.SetEntry(3, "9", "");
  EXPECT_EQ(other.LoadFromProfile(profile), 0);
  EXPECT_EQ(other.GetNumber(1), "0301");
  EXPECT_EQ(other.GetVanity(1), "AB");
  EXPECT_EQ(other.m_strName[1], "Name");
  EXPECT_EQ(other.GetEntries()[1].bMarker, 255);
  EXPECT_EQ(other.GetNumber(3), "9");  // no TAB: untouched
  EXPECT_EQ(other.GetNumber(4), "666");
  EXPECT_EQ(other.m_strName[4], "only name");
  EXPECT_EQ(other.GetVanity(4), "");
}

TEST_F(CHotDialListTest, BlockForms) {
  CHotDialList list;
  list.SetEntry(2, "0301", "");
  list.NumbersToBlock();
  // The device table has 20 bytes per slot, so slot 2 is at byte 40 and slot 3, filled below, at
  // byte 60.
  EXPECT_EQ(std::memcmp(list.GetDeviceTable() + 40, "0301\0", 5), 0);
  uint8_t device[7400];
  list.ExchangeTable(device);
  EXPECT_EQ(device[2 * 74], 2);
  EXPECT_EQ(std::memcmp(device + 2 * 74 + 9, "0301", 4), 0);
  list.SetModified(false);
  std::memcpy(list.GetDeviceTable() + 60, "777", 4);
  // Setting the same number again raises the change flag but leaves the marker at 255.
  // NumbersFromBlock then turns the flag into marker 2, while slot 3, changed only in the block,
  // stays at 255.
  list.SetEntry(2, "0301", "");
  list.NumbersFromBlock();
  EXPECT_EQ(list.GetNumber(3), "777");
  EXPECT_EQ(list.GetEntries()[3].bMarker, 255);
  EXPECT_EQ(list.GetEntries()[2].bMarker, 2);  // change flag set: marked to send
}

}  // namespace
