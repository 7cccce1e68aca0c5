#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
