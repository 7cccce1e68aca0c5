/*
 * Checks which library paths IsTrustedLibraryPath accepts: absolute ones to an existing file, not
 * a folder, where neither the file nor its folder is writable for everyone. The test starts from
 * an accepted file and changes one condition at a time.
 */
#include "platform/trusted_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

TEST(TrustedPathTest, OnlyPrivateAbsoluteFiles) {
  const fs::path dir = fs::path(getenv("HOME")) / "lib";
  fs::create_directories(dir);
  // chmod sets exactly this mode, while the mode at creation depends on the umask.
  chmod(dir.c_str(), 0755);
  const fs::path lib = dir / "libcapi20.so.3";
  testsupport::WriteFileBytes(lib, "x");
  chmod(lib.c_str(), 0644);
  // The temporary root lies below /tmp (sticky, world-writable): that is allowed.
  EXPECT_TRUE(platform::IsTrustedLibraryPath(lib.string()));
  EXPECT_FALSE(platform::IsTrustedLibraryPath("libcapi20.so.3"));
  EXPECT_FALSE(platform::IsTrustedLibraryPath((dir / "missing.so").string()));
  EXPECT_FALSE(platform::IsTrustedLibraryPath(dir.string()));
  chmod(lib.c_str(), 0666);
  EXPECT_FALSE(platform::IsTrustedLibraryPath(lib.string()));
  chmod(lib.c_str(), 0644);
  chmod(dir.c_str(), 0777);  // anyone could swap the file
  EXPECT_FALSE(platform::IsTrustedLibraryPath(lib.string()));
  chmod(dir.c_str(), 0755);
  EXPECT_TRUE(platform::IsTrustedLibraryPath(lib.string()));
}

}  // namespace
