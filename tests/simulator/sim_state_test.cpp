/*
 * Checks that saved simulator state loads back equal, that malformed state files are refused
 * untouched, and that option parsing rejects bad values. The state tests share one path under
 * HOME, and the missing-file test holds only if no earlier test's file remains there.
 */
#include "simulator/sim_state.h"

#include <gtest/gtest.h>

#include "simulator/options.h"
#include "testsupport/temp_home.h"

namespace sim {
namespace {

// HOME is read on every call and must be set, since a path cannot be built from null.
std::filesystem::path File() {
  return std::filesystem::path(getenv("HOME")) / "sim" / "state";
}

TEST(SimStateTest, SavedValuesLoadBack) {
  SimState a(File());
  a.Set("cfg.misc", {0, 1, 0xFF});
  a.SetText("ap.name", "Hof");
  a.Set("empty", {});
  ASSERT_TRUE(a.Save());
  SimState b(File());
  ASSERT_TRUE(b.Load(nullptr));
  EXPECT_EQ(b.values(), a.values());
}

TEST(SimStateTest, AMalformedFileFailsAndIsLeftAsItIs) {
  // In order: a wrong first line, a slash in the key, G as a hex digit, and three digits, which
  // leave half a byte.
  const std::string cases[] = {"something else\n", "quarn-sim-state 1\nbad/key 00\n",
                               "quarn-sim-state 1\nkey 0G\n", "quarn-sim-state 1\nkey 012\n"};
  for (const std::string& text : cases) {
    testsupport::WriteFileBytes(File(), text);
    SimState s(File());
    std::string error;
    EXPECT_FALSE(s.Load(&error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(s.values().empty());
    EXPECT_EQ(testsupport::ReadFileBytes(File()), text);
  }
}

TEST(SimStateTest, AMissingFileIsAnEmptyState) {
  SimState s(File());
  EXPECT_TRUE(s.Load(nullptr));
  EXPECT_TRUE(s.values().empty());
}

TEST(SimStateTest, SaveLeavesNoTemporaryFileBehind) {
  SimState s(File());
  s.Set("k", {1});
  ASSERT_TRUE(s.Save());
  // The second save covers replacing a file that already exists.
  ASSERT_TRUE(s.Save());
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(File().parent_path()))
    files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(SimOptionsTest, ParsesFaultsAndRejectsBadValues) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions(
      {"--port", "0", "--drop", "10", "--delay", "5", "--delay-ms", "20", "--silent", "--state", "/tmp/x"}, o,
      error));
  EXPECT_EQ(o.faults.drop, 10);
  EXPECT_EQ(o.faults.delay_ms, 20);
  EXPECT_TRUE(o.faults.silent);
  EXPECT_EQ(o.state_file, "/tmp/x");
  // Out of range, not a number, two options lacking their value, and an unknown option.
  const std::vector<std::string> bad[] = {
      {"--drop", "101"}, {"--port", "x"}, {"--port"}, {"--state"}, {"--what"}};
  for (const auto& args : bad) {
    Options p;
    EXPECT_FALSE(ParseOptions(args, p, error)) << args[0];
  }
}

}  // namespace
}  // namespace sim
