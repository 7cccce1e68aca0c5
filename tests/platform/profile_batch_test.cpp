// A batch of profile updates: one replacement of the file at the commit, the
// batch's own thread reads its values back before, everyone else sees the old
// file until then, and a writer on another thread loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/profile_file.h"
#include "platform/profile_paths.h"
#include "platform/profile_store.h"

namespace {

constexpr const char* kBase = "Software\\Brint\\Quarn R 7\\";

struct Store : CProfileStore {
  Store() { SetBaseKey(kBase); }
};

ino_t Inode() {
  struct stat st {};
  if (stat(platform::UserProfilePath().c_str(), &st) != 0) return 0;
  return st.st_ino;
}

// The value as another thread reads it from the file.
std::string ReadElsewhere(const std::string& key) {
  std::string value = "(missing)";
  std::thread([&] { Store().GetString("Kurzwahlen", key, value); }).join();
  return value;
}

TEST(ProfileFileBatchTest, WritesTheFileOnceAtTheCommit) {
  Store store;
  ASSERT_EQ(store.SetString("Kurzwahlen", "Kurzwahl00", "alt"), 0);
  const ino_t before = Inode();
  {
    platform::ProfileFileBatch batch;
    for (int i = 0; i < 100; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "Kurzwahl%02d", i);
      ASSERT_EQ(store.SetString("Kurzwahlen", key, "neu" + std::to_string(i)), 0);
    }
    std::string own;
    ASSERT_EQ(store.GetString("Kurzwahlen", "Kurzwahl00", own), 0);
    EXPECT_EQ(own, "neu0");
    EXPECT_EQ(ReadElsewhere("Kurzwahl00"), "alt");
    EXPECT_EQ(ReadElsewhere("Kurzwahl99"), "(missing)");
    EXPECT_EQ(Inode(), before);
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_NE(Inode(), before);
  EXPECT_EQ(ReadElsewhere("Kurzwahl00"), "neu0");
  EXPECT_EQ(ReadElsewhere("Kurzwahl99"), "neu99");
}

TEST(ProfileFileBatchTest, EndsWithItsObjectWhenNotCommitted) {
  Store store;
  {
    platform::ProfileFileBatch batch;
    ASSERT_EQ(store.SetString("Kurzwahlen", "Kurzwahl01", "eins"), 0);
  }
  EXPECT_EQ(ReadElsewhere("Kurzwahl01"), "eins");
}

TEST(ProfileFileBatchTest, AnInnerBatchJoinsTheOuterOne) {
  Store store;
  platform::ProfileFileBatch outer;
  {
    platform::ProfileFileBatch inner;
    ASSERT_EQ(store.SetString("Kurzwahlen", "Kurzwahl02", "zwei"), 0);
    EXPECT_TRUE(inner.Commit());
  }
  EXPECT_EQ(ReadElsewhere("Kurzwahl02"), "(missing)");
  EXPECT_TRUE(outer.Commit());
  EXPECT_EQ(ReadElsewhere("Kurzwahl02"), "zwei");
}

TEST(ProfileFileBatchTest, AWriterOnAnotherThreadLosesNothing) {
  Store store;
  platform::ProfileFileBatch batch;
  ASSERT_EQ(store.SetString("Kurzwahlen", "Kurzwahl03", "drei"), 0);
  // It waits for the batch's lock, then updates the committed file.
  int other = -1;
  std::thread writer([&] { other = Store().SetString("General", "Name", "Praxis"); });
  ASSERT_EQ(store.SetString("Kurzwahlen", "Kurzwahl04", "vier"), 0);
  EXPECT_TRUE(batch.Commit());
  writer.join();
  EXPECT_EQ(other, 0);
  std::string name;
  EXPECT_EQ(Store().GetString("General", "Name", name), 0);
  EXPECT_EQ(name, "Praxis");
  EXPECT_EQ(ReadElsewhere("Kurzwahl03"), "drei");
  EXPECT_EQ(ReadElsewhere("Kurzwahl04"), "vier");
}

}  // namespace
