/*
 * Redirects HOME and the XDG variables into a fresh temporary directory tree, and offers
 * byte-exact file helpers for tests. Each folder is created before its variable is set, so code
 * under test finds it existing.
 */
#include "testsupport/temp_home.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {
namespace {

void SetEnv(const char* name, const std::filesystem::path& value) {
  std::filesystem::create_directories(value);
  setenv(name, value.c_str(), 1);
}

}  // namespace

TempHome::TempHome() {
  // mkdtemp replaces the six X characters in place, so the template has to be a modifiable string
  // that afterwards holds the real path.
  std::string templ = (std::filesystem::temp_directory_path() / "praxel-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  root_ = templ;
  // Saved before the next line overwrites it.
  if (const char* h = getenv("HOME")) saved_home_ = h;
  SetEnv("HOME", home());
  SetEnv("XDG_CONFIG_HOME", home() / ".config");
  SetEnv("XDG_DATA_HOME", home() / ".local/share");
  SetEnv("XDG_CACHE_HOME", home() / ".cache");
  SetEnv("XDG_STATE_HOME", home() / ".local/state");
  SetEnv("XDG_DOCUMENTS_DIR", home() / "Dokumente");
  SetEnv("XDG_CONFIG_DIRS", root_ / "etc/xdg");
  SetEnv("XDG_RUNTIME_DIR", root_ / "run");
  // This replaces the mode with 0700, as the XDG rules demand owner-only access to the runtime
  // directory.
  std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
}

TempHome::~TempHome() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  if (!saved_home_.empty()) setenv("HOME", saved_home_.c_str(), 1);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path TestDataDir() {
  if (const char* d = getenv("PRAXEL_TEST_DATA")) return d;
  // Going up twice from tests/testsupport/temp_home.cpp gives tests, hence tests/data.
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}

}  // namespace testsupport
