/*
 * Checks the LCR model's text form, loading and saving, and the lookups on the model in memory.
 * Loading does more than parse: it may move providers to other slots and rewrites the time cells
 * to match, and the first tests pin down those rules. Saving is checked by loading the text again
 * and by handing it to the compiler, so both must agree on the format. Paths lie under HOME, and
 * the round trip counts the files there, so it has to start with an empty directory.
 */
#include "configdata/lcr_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "configdata/lcr_compiler.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

fs::path Dir() {
  return fs::path(getenv("HOME"));
}

// Half a time row, 24 cells with a tab after each. Two halves make the 48 cells of an area,
// weekday first, and the statement may run over a line end between them.
std::string Cells(int value) {
  std::string s;
  for (int i = 0; i < 24; ++i) s += std::to_string(value) + "\t";
  return s;
}

TEST(LcrFileTest, ProvidersAreGivenPairedSlotsAndCellsFollowThem) {
  // Slot 3 is odd, so its provider moves up to 4, which leaves 5 free for a predial of more than
  // ten digits. The second provider for 3 finds 4 taken and goes to 6, while 241 keeps its slot.
  const std::string text =
      "[Version]\r\n999999;\r\n[Name]\r\nTest;\r\n[Area]\r\n030\t1\tBerlin;\r\n5 "
      "Polizei;\r\n040\t70\tHamburg;\r\n"
      "[Provider]\r\n3\t010\tA;\r\n3\t011\tB;\r\n241\t012\tC;\r\n"
      "[Restriction]\r\n2 1 5;\r\n[FlagsTimer]\r\n10\t3;\r\n"
      "[Time]\r\n### Tag\r\n1\t" +
      Cells(3) + "\r\n\t" + Cells(7) + ";\r\n\r\n\r\n";
  WriteFileBytes(Dir() / "a.lcr", text);
  CLcrFile model;
  ASSERT_TRUE(model.Load((Dir() / "a.lcr").string()));
  // Loading has moved slots and changed cells here, yet the model counts as unmodified.
  EXPECT_FALSE(model.IsModified());
  EXPECT_EQ(model.GetName(), "Test");

  const auto& areas = model.GetAreaList();
  ASSERT_EQ(areas.size(), 3u);
  // A statement with just 5 and a name is read as area and name, leaving the number empty.
  EXPECT_EQ(GetField(areas[1].szArea), "5");
  EXPECT_EQ(GetField(areas[1].szName), "Polizei");
  EXPECT_EQ(GetField(areas[1].szNumber), "");
  EXPECT_EQ(GetField(areas[2].szArea), "1");  // 70 is out of range

  const auto& providers = model.GetProviderList();
  ASSERT_EQ(providers.size(), 3u);
  EXPECT_EQ(GetField(providers[0].szSlot), "4");
  EXPECT_EQ(GetField(providers[1].szSlot), "6");
  EXPECT_EQ(GetField(providers[2].szSlot), "241");
  EXPECT_EQ(providers[0].nIndex, 1);
  EXPECT_EQ(providers[2].nIndex, 3);

  EXPECT_TRUE(model.GetRestriction(2, 1));
  EXPECT_TRUE(model.GetRestriction(2, 5));
  EXPECT_FALSE(model.GetRestriction(2, 2));
  EXPECT_EQ(model.GetFlagsTimer(10), 3u);

  const LCR_TIMEROW& row = model.Row(1);
  EXPECT_EQ(GetField(row.szName), "Tag");
  EXPECT_EQ(GetField(row.szWeekday[0]), "6");  // old slot 3 -> last provider read for it
  EXPECT_EQ(GetField(row.szWeekday[23]), "6");
  EXPECT_EQ(GetField(row.szWeekend[0]), "0");   // slot 7 had no provider line
  EXPECT_EQ(GetField(model.Row(2).szId), "2");  // rows the file does not name keep theirs
}

// The compiler takes slots up to 249: a provider finding no free slot up to
// there is dropped rather than placed where the compile would fail.
TEST(LcrFileTest, ProvidersAreNeverPlacedBeyondSlot249) {
  WriteFileBytes(
      Dir() / "p.lcr",
      "[Version]\r\n999999;\r\n[Name]\r\nZEVRIN4;\r\n[Provider]\r\n0\t\tStandard;\r\n249\t01\tA;\r\n"
      "249\t02\tB;\r\n250\t03\tC;\r\n");
  CLcrFile model;
  ASSERT_TRUE(model.Load((Dir() / "p.lcr").string()));
  std::vector<std::string> slots;
  for (const auto& p : model.GetProviderList()) slots.push_back(GetField(p.szSlot));
  // The first 249 takes the slot, the second has nowhere to go and 250 is too high, so two of the
  // four entries remain.
  EXPECT_EQ(slots, (std::vector<std::string>{"0", "249"}));
  ASSERT_TRUE(model.Save((Dir() / "p.lcr").string()));
  std::ostringstream messages;
  // The messages are shown but not compared, since a provider line for a slot such as 245 draws a
  // warning without failing the compile.
  EXPECT_EQ(LcrCompile((Dir() / "p.lcr").string(), messages, nullptr), kLcrOk) << messages.str();
}

TEST(LcrFileTest, CellValue255FollowsSlotZero) {
  // The second provider for slot 0 moves to slot 2; cells naming 0, and 255
  // which means the same, follow it.
  WriteFileBytes(Dir() / "z.lcr",
                 "[Version]\r\n[Provider]\r\n0\t\tA;\r\n0\t01\tB;\r\n[Time]\r\n### Z\r\n4\t0\t255\t7\t;\r\n");
  CLcrFile model;
  ASSERT_TRUE(model.Load((Dir() / "z.lcr").string()));
  ASSERT_EQ(model.GetProviderList().size(), 2u);
  EXPECT_EQ(GetField(model.GetProviderList()[1].szSlot), "2");
  EXPECT_EQ(GetField(model.Row(4).szWeekday[0]), "2");
  EXPECT_EQ(GetField(model.Row(4).szWeekday[1]), "2");
  // No provider was read for 7, so this cell falls back to 0 itself and is not carried on to slot
  // 2.
  EXPECT_EQ(GetField(model.Row(4).szWeekday[2]), "0");
}

TEST(LcrFileTest, RoundTripThroughText) {
  CLcrFile model;
  model.SetName("ABCDEFGHIJKLMN");
  model.AddArea("Berlin", "030", 1);
  model.AddArea("Notruf", "110", 0);
  model.AddProvider("Standard", "", "0");
  model.AddProvider("Spar", "01013", "2");
  model.AddProvider("Sonder", "0190", "245");
  EXPECT_TRUE(model.IsModified());
  model.SetRestriction(3, 1, true);
  for (int a = 0; a < 64; ++a) model.SetRestriction(8, a, true);  // the writer puts all 64 on one line
  model.SetFlagsTimer(7, 2);
  SetField(model.Row(1).szName, "Werktag");
  SetField(model.Row(1).szWeekday[8], "2");
  SetField(model.Row(63).szWeekend[23], "245");
  const fs::path path = Dir() / "rt.lcr";
  ASSERT_TRUE(model.Save(path.string()));
  EXPECT_FALSE(model.IsModified());
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Dir())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left behind

  CLcrFile back;
  ASSERT_TRUE(back.Load(path.string()));
  EXPECT_EQ(back.GetName(), "ABCDEFGHIJKLMN");
  ASSERT_EQ(back.GetAreaList().size(), 2u);
  EXPECT_EQ(GetField(back.GetAreaList()[0].szName), "Notruf");  // sorted by area number
  ASSERT_EQ(back.GetProviderList().size(), 3u);
  EXPECT_EQ(GetField(back.GetProviderList()[1].szPredial), "01013");
  EXPECT_EQ(GetField(back.GetProviderList()[2].szSlot), "245");
  EXPECT_TRUE(back.GetRestriction(3, 1));
  for (int a = 0; a < 64; ++a) EXPECT_TRUE(back.GetRestriction(8, a)) << a;
  EXPECT_EQ(back.GetFlagsTimer(7), 2u);
  EXPECT_EQ(GetField(back.Row(1).szName), "Werktag");
  EXPECT_EQ(GetField(back.Row(1).szWeekday[8]), "2");
  EXPECT_EQ(GetField(back.Row(63).szWeekend[23]), "245");
  // The text written again is the same.
  EXPECT_EQ(back.ToText(), ReadFileBytes(path));
  // A name is kept up to the 39 characters the compiler takes.
  back.SetName(std::string(45, 'N'));
  ASSERT_TRUE(back.Save(path.string()));
  ASSERT_TRUE(back.Load(path.string()));
  EXPECT_EQ(back.GetName(), std::string(39, 'N'));
}

TEST(LcrFileTest, SavedModelCompiles) {
  CLcrFile model;
  model.SetName("ZEVRIN4");
  model.AddArea("Berlin", "030", 1);
  model.AddArea("Hamburg", "040", 2);
  // No number: nothing for the compiler, whose first field is the prefix.
  model.AddArea("Polizei", "", 5);
  model.AddProvider("Standard", "", "0");
  model.AddProvider("Spar", "01013", "2");
  SetField(model.Row(2).szWeekday[3], "2");
  const fs::path path = Dir() / "Quarn.lcr";
  ASSERT_TRUE(model.Save(path.string()));
  // What was written reads back as written.
  CLcrFile back;
  ASSERT_TRUE(back.Load(path.string()));
  // Three areas went in, but Polizei has no number and is not written.
  ASSERT_EQ(back.GetAreaList().size(), 2u);
  for (const auto& a : back.GetAreaList()) EXPECT_NE(GetField(a.szNumber), "") << GetField(a.szName);
  std::ostringstream messages;
  LcrCompileOutput out;
  ASSERT_EQ(LcrCompile(path.string(), messages, &out), kLcrOk) << messages.str();
  ASSERT_EQ(out.files.size(), 1u);
  EXPECT_EQ(out.files[0], (Dir() / "Quarn.dat").string());
  EXPECT_EQ(ReadFileBytes(out.files[0]).substr(0, 11), " ;ZEVRIN4\r\n");
  EXPECT_EQ(out.table.size(), lcr_table::kTreeOffset + 21 * out.node_count);
  EXPECT_EQ(out.node_count, 6u);  // root, 0, 3, 0, 4, 0
  EXPECT_EQ(out.table[lcr_table::kTimeOffset + 2 * 48 + 3], 2);

  // A model loaded and saved again compiles for the device it names.
  model.SetName("ZEVRIN-BT_AP");
  ASSERT_TRUE(model.Save(path.string()));
  ASSERT_TRUE(back.Load(path.string()));
  ASSERT_TRUE(back.Save(path.string()));
  // Here out still holds the results of the first run; a single name in the list afterwards shows
  // that a run replaces them and does not append.
  ASSERT_EQ(LcrCompile(path.string(), messages, &out), kLcrOk) << messages.str();
  EXPECT_EQ(out.device_names, std::vector<std::string>{"ZEVRIN-BT_AP"});
}

TEST(LcrFileTest, BlankNameComesBackEmpty) {
  CLcrFile model;
  // Saving such a name succeeds; the spaces are gone once the text has been read back.
  model.SetName("   ");
  ASSERT_TRUE(model.Save((Dir() / "b.lcr").string()));
  CLcrFile back;
  ASSERT_TRUE(back.Load((Dir() / "b.lcr").string()));
  EXPECT_EQ(back.GetName(), "");
}

TEST(LcrFileTest, LoadingTwiceGivesTheSameSlots) {
  WriteFileBytes(Dir() / "s.lcr", "[Version]\r\n[Provider]\r\n2\t01\tA;\r\n");
  CLcrFile model;
  ASSERT_TRUE(model.Load((Dir() / "s.lcr").string()));
  // The second load has to forget the first: were slot 2 still marked as taken, the provider would
  // move to 4, and an uncleared list would hold it twice.
  ASSERT_TRUE(model.Load((Dir() / "s.lcr").string()));
  ASSERT_EQ(model.GetProviderList().size(), 1u);
  EXPECT_EQ(GetField(model.GetProviderList()[0].szSlot), "2");
}

// A file without [Version] fails just as a missing one does. A comment in front of the section is
// accepted, and the section itself may be empty.
TEST(LcrFileTest, RejectsFilesWithoutVersion) {
  WriteFileBytes(Dir() / "n.lcr", "# comment\r\n[Name]\r\nX;\r\n");
  CLcrFile model;
  EXPECT_FALSE(model.Load((Dir() / "n.lcr").string()));
  EXPECT_FALSE(model.Load((Dir() / "missing.lcr").string()));
  WriteFileBytes(Dir() / "c.lcr", "# comment\r\n[Version]\r\n");
  EXPECT_TRUE(model.Load((Dir() / "c.lcr").string()));
}

TEST(LcrFileTest, FailedSaveKeepsTheOldFile) {
  const fs::path path = Dir() / "keep.lcr";
  WriteFileBytes(path, "old");
  CLcrFile model;
  // The names alone come to 2000 * 60 = 120000 characters, so the limit is passed whatever the
  // format adds around them.
  for (int i = 0; i < 2000; ++i) model.AddArea(std::string(60, 'x'), "0301234567", i % 64);
  EXPECT_FALSE(model.Save(path.string()));  // more than 64000 bytes
  EXPECT_EQ(ReadFileBytes(path), "old");
  // After a failed save the changes still count as unsaved, so a caller can tell that they are not
  // on disk.
  EXPECT_TRUE(model.IsModified());
  EXPECT_FALSE(model.Save((Dir() / "no/such/folder/x.lcr").string()));
}

TEST(LcrFileTest, FindProviderAndAreaNames) {
  CLcrFile model;
  model.AddArea("Berlin", "030", 1);
  model.AddProvider("Spar", "01013", "2");
  // The string is changed in place: its leading 01013 is the predial of Spar and gives way to the
  // name in brackets, leaving 0301234. A beginning that matches no provider, such as 089, returns
  // an empty text.
  std::string number = "010130301234";
  EXPECT_EQ(model.FindAreaText(number, true), "Spar");
  EXPECT_EQ(number, "(Spar) 0301234");
  number = "089";
  EXPECT_EQ(model.FindAreaText(number, true), "");
  std::string name;
  EXPECT_TRUE(model.FindAreaName("030", name));
  EXPECT_EQ(name, "Berlin");
  // This lookup needs the whole number: 03 is the beginning of 030 and still finds nothing.
  EXPECT_FALSE(model.FindAreaName("03", name));
  EXPECT_EQ(GetField(model.GetTimeRow("17").szId), "17");
  // An id outside the 64 rows gives row 1, so the caller gets a valid row either way.
  EXPECT_EQ(GetField(model.GetTimeRow("99").szId), "1");
}

}  // namespace
