// The loader of the error-text library libTovix<language>.so. The library is
// looked for only in one folder (the program's own unless a test names
// another), never by the dynamic loader's search order, so no library that a
// user or an environment variable plants elsewhere is ever loaded.
//
// UI thread only.
#pragma once

#include <filesystem>
#include <string>

namespace r7 {

class CErrTextLib {
 public:
  // `folder` empty: the folder of the running program.
  explicit CErrTextLib(std::filesystem::path folder = {});
  virtual ~CErrTextLib();
  CErrTextLib(const CErrTextLib&) = delete;
  CErrTextLib& operator=(const CErrTextLib&) = delete;

  // Loads the library of `language` (letters only) unless it is loaded
  // already. A failure leaves a loaded library as it was; LastError says why.
  virtual bool Load(const std::string& language);
  // The show function's result, 0 when no library is loaded.
  int ShowErrorText(int code, int flags);
  // The library's text for `code`; empty when no library is loaded.
  std::string GetErrorText(int code);

  static std::string LibraryFileName(const std::string& language);
  const std::string& Language() const { return m_strLanguage; }
  bool IsLoaded() const { return m_hModule != nullptr; }
  const std::string& LastError() const { return m_strLastError; }
  // How often a library was opened (a reload of the same language is none).
  int OpenCount() const { return m_nOpenCount; }
  // How often the show function was called, and the last code it was given.
  int ShowCount() const { return m_nShowCount; }
  int LastShownCode() const { return m_nLastShownCode; }
  const std::filesystem::path& Folder() const { return m_Folder; }
  void SetFolder(std::filesystem::path folder) { m_Folder = std::move(folder); }

 private:
  using GetTextFn = int (*)(int, char*, int);
  using ShowTextFn = int (*)(int, int);

  void* m_hModule = nullptr;
  std::string m_strLanguage;
  GetTextFn m_pGetErrorText = nullptr;
  ShowTextFn m_pShowErrorText = nullptr;
  std::filesystem::path m_Folder;
  std::string m_strLastError;
  int m_nOpenCount = 0;
  int m_nShowCount = 0;
  int m_nLastShownCode = 0;
};

extern CErrTextLib gErrTextLib;

// The folder of the running program.
std::filesystem::path ProgramFolder();

}  // namespace r7
