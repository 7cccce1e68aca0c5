// A temporary HOME with its own XDG folders, set in the environment for the
// lifetime of the object. Create it only while no other thread runs.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }

 private:
  std::filesystem::path root_;
  std::string saved_home_;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes bytes to a file, creating its folder; throws on failure.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// Folder with the checked-in test fixtures (tests/data).
std::filesystem::path TestDataDir();

}  // namespace testsupport
