#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/trash.h"
#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

fs::path Home() {
  return getenv("HOME");
}
fs::path Trash() {
  return fs::path(getenv("XDG_DATA_HOME")) / "Trash";
}

TEST(TrashTest, MovesFileWithItsInfoRecord) {
  const fs::path file = Home() / "Anruf liste.dbf";
  testsupport::WriteFileBytes(file, "data");
  ASSERT_TRUE(DeleteToRecycleBin(file.string()));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testsupport::ReadFileBytes(Trash() / "files/Anruf liste.dbf"), "data");
  const std::string info = testsupport::ReadFileBytes(Trash() / "info/Anruf liste.dbf.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
  EXPECT_NE(info.find("Anruf%20liste.dbf\nDeletionDate="), std::string::npos) << info;
  // The same name again gets a name of its own.
  testsupport::WriteFileBytes(file, "second");
  ASSERT_TRUE(DeleteToRecycleBin(file.string()));
  EXPECT_EQ(testsupport::ReadFileBytes(Trash() / "files/Anruf liste.dbf.2"), "second");
  EXPECT_TRUE(fs::exists(Trash() / "info/Anruf liste.dbf.2.trashinfo"));
}

TEST(TrashTest, FileThatCannotBeTrashedStays) {
  EXPECT_FALSE(DeleteToRecycleBin((Home() / "missing.dbf").string()));
  const fs::path file = Home() / "kept.dbf";
  testsupport::WriteFileBytes(file, "data");
  // The trash cannot be made: a file stands where its folder should be.
  testsupport::WriteFileBytes(Trash(), "not a folder");
  EXPECT_FALSE(DeleteToRecycleBin(file.string()));
  EXPECT_EQ(testsupport::ReadFileBytes(file), "data");
}

TEST(AtomicFileTest, ReplacesWholeAndKeepsMode) {
  const fs::path file = Home() / "a.cfg";
  std::string error;
  ASSERT_TRUE(platform::WriteFileAtomic(file.string(), "one", &error)) << error;
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(platform::WriteFileAtomic(file.string(), "two", &error)) << error;
  EXPECT_EQ(testsupport::ReadFileBytes(file), "two");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(platform::WriteFileAtomic(file.string(), "three", &error, 0600, true));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(Home()))
    entries += e.path().filename().string().find(".tmp-") != std::string::npos;
  EXPECT_EQ(entries, 0);
}

TEST(AtomicFileTest, FailureIsReportedAndOldFileStays) {
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomic((Home() / "no/such/dir/a.cfg").string(), "x", &error));
  EXPECT_FALSE(error.empty());
  // A folder in the way of the rename: the write fails, the folder stays.
  const fs::path dir = Home() / "d.cfg";
  fs::create_directories(dir / "inner");
  EXPECT_FALSE(platform::WriteFileAtomic(dir.string(), "x", &error));
  EXPECT_TRUE(fs::is_directory(dir / "inner"));
  // An aborted writer leaves the old file and no temporary.
  const fs::path file = Home() / "b.cfg";
  testsupport::WriteFileBytes(file, "old");
  {
    platform::AtomicFileWriter w;
    ASSERT_TRUE(w.Open(file.string()));
    ASSERT_TRUE(w.Write("partial"));
  }
  EXPECT_EQ(testsupport::ReadFileBytes(file), "old");
  int temps = 0;
  for (const auto& e : fs::directory_iterator(Home()))
    temps += e.path().filename().string().find(".tmp-") != std::string::npos;
  EXPECT_EQ(temps, 0);
}

// The temporary files in `dir` that belong to the target `name`.
std::vector<std::string> TempsOf(const fs::path& dir, const std::string& name) {
  const std::string prefix = "." + name + ".tmp-";
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string f = e.path().filename().string();
    if (f.rfind(prefix, 0) == 0 && f.size() == prefix.size() + 6) out.push_back(f);
  }
  return out;
}

TEST(AtomicFileTest, StaleTemporariesOfTheFileGoAtItsNextWrite) {
  const fs::path file = Home() / "Quarn.cfg";
  testsupport::WriteFileBytes(file, "old");
  // A writer of the same file that is still at work keeps its temporary file.
  platform::AtomicFileWriter live;
  ASSERT_TRUE(live.Open(file.string()));
  ASSERT_TRUE(live.Write("live"));
  // What writers killed in the middle of a save left: no one holds them.
  testsupport::WriteFileBytes(Home() / ".Quarn.cfg.tmp-aB3dE9", "torn");
  testsupport::WriteFileBytes(Home() / ".Quarn.cfg.tmp-Zz0000", "torn");
  // Not ours, or not of this file, or not in this folder: they stay.
  const std::vector<fs::path> others = {
      Home() / ".Quarn.cfg.tmp-aB3dE",  Home() / ".Quarn.cfg.tmp-aB3dE9x",
      Home() / ".Quarn.cfg.tmp-aB3d.9", Home() / ".Other.cfg.tmp-aB3dE9",
      Home() / "Quarn.cfg.tmp-aB3dE9",  Home() / "sub" / ".Quarn.cfg.tmp-aB3dE9"};
  fs::create_directories(Home() / "sub");
  for (const auto& p : others) testsupport::WriteFileBytes(p, "keep");
  ASSERT_EQ(TempsOf(Home(), "Quarn.cfg").size(), 4u);  // with the live one and ".aB3d.9"

  std::string error;
  ASSERT_TRUE(platform::WriteFileAtomic(file.string(), "new", &error)) << error;
  EXPECT_EQ(testsupport::ReadFileBytes(file), "new");
  EXPECT_FALSE(fs::exists(Home() / ".Quarn.cfg.tmp-aB3dE9"));
  EXPECT_FALSE(fs::exists(Home() / ".Quarn.cfg.tmp-Zz0000"));
  for (const auto& p : others) EXPECT_EQ(testsupport::ReadFileBytes(p), "keep") << p;
  ASSERT_EQ(TempsOf(Home(), "Quarn.cfg").size(), 2u);  // the live writer's and ".aB3d.9"
  ASSERT_TRUE(live.Commit()) << live.error();
  EXPECT_EQ(testsupport::ReadFileBytes(file), "live");
  EXPECT_EQ(TempsOf(Home(), "Quarn.cfg"), std::vector<std::string>{".Quarn.cfg.tmp-aB3d.9"});
}

TEST(AtomicFileTest, ReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const fs::path file = Home() / "locked.lcr";
  testsupport::WriteFileBytes(file, "old");
  fs::permissions(file, fs::perms::owner_read);
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomic(file.string(), "new", &error));
  EXPECT_EQ(testsupport::ReadFileBytes(file), "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
