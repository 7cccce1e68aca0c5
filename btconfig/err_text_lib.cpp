/*
 * Opens the error-text library of one language from a fixed folder and forwards calls to its two
 * functions. Load checks the language code, the folder and the file before it opens anything, and
 * swaps the new library in only when both functions were found. The get and show calls use the
 * pointers that Load stored and do nothing useful before a first success.
 */
#include "btconfig/err_text_lib.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

#include "platform/trusted_path.h"

namespace r7 {

CErrTextLib gErrTextLib;

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty path, which Load rejects.
  return ec ? std::filesystem::path() : exe.parent_path();
}

CErrTextLib::CErrTextLib(std::filesystem::path folder) : m_Folder(std::move(folder)) {}

CErrTextLib::~CErrTextLib() {
  if (m_hModule != nullptr) dlclose(m_hModule);
}

std::string CErrTextLib::LibraryFileName(const std::string& language) {
  return "libTovix" + language + ".so";
}

bool CErrTextLib::Load(const std::string& language) {
  if (language.empty()) {
    m_strLastError = "Kein Sprachkürzel";
    return false;
  }
  // Only the language is compared, so a folder set later has no effect while the same language
  // stays loaded.
  if (m_hModule != nullptr && language == m_strLanguage) return true;
  // The code becomes part of a file name: letters only, no path parts.
  if (language.size() > 8 || !std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      })) {
    m_strLastError = "Ungültiges Sprachkürzel";
    return false;
  }
  std::filesystem::path folder = m_Folder.empty() ? ProgramFolder() : m_Folder;
  if (folder.empty() || !folder.is_absolute()) {
    m_strLastError = "Der Programmordner ist unbekannt";
    return false;
  }
  // The path is absolute, so dlopen takes exactly this file and does not search for a name.
  const std::string path = (folder / LibraryFileName(language)).string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    m_strLastError = path + ": Datei nicht gefunden";
    return false;
  }
  if (!platform::IsTrustedLibraryPath(path)) {
    m_strLastError = path + ": von anderen Benutzern beschreibbar";
    return false;
  }
  // Clears an older loader message, so that the text read after dlopen belongs to this call.
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* e = dlerror();
    m_strLastError = e != nullptr ? e : path;
    return false;
  }
  auto get = reinterpret_cast<GetTextFn>(dlsym(module, "TovixGetErrorText"));
  auto show = get != nullptr ? reinterpret_cast<ShowTextFn>(dlsym(module, "TovixShowErrorText")) : nullptr;
  if (get == nullptr || show == nullptr) {
    m_strLastError = path + ": " + (get == nullptr ? "TovixGetErrorText" : "TovixShowErrorText") + " fehlt";
    dlclose(module);
    return false;
  }
  // The old library is closed only now that nothing can fail any more; its function pointers are
  // replaced right after.
  if (m_hModule != nullptr) dlclose(m_hModule);
  m_hModule = module;
  m_pGetErrorText = get;
  m_pShowErrorText = show;
  m_strLanguage = language;
  ++m_nOpenCount;
  m_strLastError.clear();
  return true;
}

int CErrTextLib::ShowErrorText(int code, int flags) {
  if (m_pShowErrorText == nullptr) return 0;
  ++m_nShowCount;
  m_nLastShownCode = code;
  return m_pShowErrorText(code, flags);
}

std::string CErrTextLib::GetErrorText(int code) {
  if (m_pGetErrorText == nullptr) return {};
  char buffer[512] = "";
  int n = m_pGetErrorText(code, buffer, sizeof(buffer));
  if (n < 0) return {};
  // The reported length is capped at 511, so a result of 600 cannot read beyond the buffer.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(buffer) - 1));
}

}  // namespace r7
