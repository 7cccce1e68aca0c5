// Two writers (threads, and a second process) against one store file: no update
// is lost, and a reader never sees a torn file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/profile_store.h"

namespace {

// The child process rewrites 20 values in each of 30 generations, which makes 600 separate updates
// for the reader to collide with.
constexpr int kGenerations = 30;
constexpr int kValuesPerGeneration = 20;

// A run of 200 equal letters, so that a short or mixed value is easy to detect. Generation 30
// gives 30 % 26 = 4, the letter 'E'.
std::string Payload(int generation) {
  return std::string(200, static_cast<char>('A' + generation % 26));
}

// Each value is replaced whole in its own update; a torn file would show as a
// missing or shortened value.
bool WriteGeneration(int generation) {
  CRegistryAccess access;
  for (int i = 0; i < kValuesPerGeneration; ++i) {
    if (access.WriteString(0, "Software\\Brint\\Quarn R 7\\Load", "V" + std::to_string(i),
                           Payload(generation)) != 0)
      return false;
  }
  return true;
}

TEST(ProfileStoreThreadTest, ConcurrentWritersLoseNoUpdate) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread has its own store object and shares only the file with the others. The index is
    // captured by value because the loop goes on changing it.
    threads.emplace_back([t] {
      CProfileStore store;
      store.SetBaseKey("Software\\Brint\\Quarn R 7\\");
      for (int i = 0; i < kPerThread; ++i) {
        // The threads write different keys, so no write may replace another. If two of them
        // rewrote the file from the same old contents, some of the 100 keys would be missing
        // below.
        EXPECT_EQ(store.SetInt("T" + std::to_string(t), "K" + std::to_string(i), static_cast<uint32_t>(i)),
                  0);
      }
    });
  }
  for (auto& th : threads) th.join();
  CProfileStore store;
  store.SetBaseKey("Software\\Brint\\Quarn R 7\\");
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      // GetInt leaves the variable alone when the value is missing, so 9999, which no thread
      // writes, reveals a lost key.
      uint32_t v = 9999;
      store.GetInt("T" + std::to_string(t), "K" + std::to_string(i), v);
      EXPECT_EQ(v, static_cast<uint32_t>(i)) << t << "/" << i;
    }
  }
}

TEST(ProfileStoreProcessTest, ReaderNeverSeesATornFileWhileAnotherProcessWrites) {
  // Written before the fork, so that the parent finds all 20 values on its first pass.
  ASSERT_TRUE(WriteGeneration(0));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    CRegistryAccess access;
    for (int g = 1; g <= kGenerations && ok; ++g) {
      ok = WriteGeneration(g) &&
           access.WriteInt(0, "Software\\Brint\\Quarn R 7\\Child", "G" + std::to_string(g), g) == 0;
    }
    // _exit skips the exit handlers and stream buffers copied from the parent. The child reports
    // by exit status, since test failures recorded in its own memory would not reach the parent.
    _exit(ok ? 0 : 1);
  }
  // Meanwhile this process reads, and writes values of its own.
  CRegistryAccess access;
  int reads = 0;
  int own = 0;
  int status = 0;
  bool done = false;
  while (!done) {
    // WNOHANG makes this a poll, not a wait. The reads below still run once after the child has
    // ended.
    done = waitpid(child, &status, WNOHANG) == child;
    for (int i = 0; i < kValuesPerGeneration; ++i) {
      std::string s;
      ASSERT_EQ(access.ReadString(0, "Software\\Brint\\Quarn R 7\\Load", "V" + std::to_string(i), s), 0);
      ASSERT_EQ(s.size(), 200u);
      // Each character must equal the first. Different values may come from different generations,
      // because each is its own update.
      ASSERT_EQ(s.find_first_not_of(s[0]), std::string::npos);
      ++reads;
    }
    if (own < 50) {
      ASSERT_EQ(access.WriteInt(0, "Software\\Brint\\Quarn R 7\\Parent", "P" + std::to_string(own), own), 0);
      ++own;
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(reads, 0);
  for (int g = 1; g <= kGenerations; ++g) {
    // The defaults 0 here and 9999 below lie outside the values written, so a missing entry cannot
    // pass.
    EXPECT_EQ(access.ReadInt(0, "Software\\Brint\\Quarn R 7\\Child", "G" + std::to_string(g), 0),
              static_cast<uint32_t>(g));
  }
  for (int p = 0; p < own; ++p) {
    EXPECT_EQ(access.ReadInt(0, "Software\\Brint\\Quarn R 7\\Parent", "P" + std::to_string(p), 9999),
              static_cast<uint32_t>(p));
  }
  std::string last;
  ASSERT_EQ(access.ReadString(0, "Software\\Brint\\Quarn R 7\\Load", "V0", last), 0);
  EXPECT_EQ(last, Payload(kGenerations));
}

}  // namespace
