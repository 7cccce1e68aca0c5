// File-name helpers and the special folders. Paths are file-system paths with
// '/' separators, held as the file system's bytes. Free functions and CFilePath
// keep no state and may be called from any thread.
#pragma once

#include <string>
#include <string_view>

// Folder ids of GetSpecialFolder, numbered as the callers know them.
constexpr int kFolderDocuments = 5;       // the user's documents folder (XDG documents)
constexpr int kFolderAppData = 26;        // per-user application data (XDG data home)
constexpr int kFolderLocalAppData = 28;   // the same on this system
constexpr int kFolderCommonAppData = 35;  // "common" data: the user's XDG data home as well

// A path split into its parts. The drive is always empty here; the directory
// keeps its trailing '/', the extension its leading '.'.
class CFilePath {
 public:
  explicit CFilePath(std::string_view path);
  virtual ~CFilePath() = default;

  // File name with its extension.
  std::string GetFileName() const { return m_strFileName + m_strExtension; }

  const std::string& GetFullPath() const { return m_strFullPath; }
  const std::string& GetDrive() const { return m_strDrive; }
  const std::string& GetDir() const { return m_strDirectory; }
  const std::string& GetName() const { return m_strFileName; }
  const std::string& GetExtension() const { return m_strExtension; }

 private:
  std::string m_strFullPath;
  std::string m_strDrive;
  std::string m_strDirectory;
  std::string m_strFileName;
  std::string m_strExtension;
};

// True when a file or folder exists at `path`.
bool FileExists(std::string_view path);

// Creates every folder of `path` up to its last '/'; the part after it is a file
// name and is not created. Doubled separators count once. True when the folder
// exists afterwards.
bool CreatePath(std::string_view path);

// `folder` + "/" + `name` with exactly one separator between them; an empty name
// gives the folder unchanged, an empty folder the root folder "/".
std::string JoinPath(std::string_view folder, std::string_view name);

// The part before the last '/' ("/" for a file in the root folder); "." for a
// bare file name.
std::string GetDirectory(std::string_view path);

// The special folder `folder_id` with a trailing '/', created when missing, with
// `appended` added after it; "" for an unknown id or when no folder can be found.
std::string GetSpecialFolder(int folder_id, std::string_view appended = {});

// JoinPath of the special folder and `name`.
std::string GetSpecialFolderFile(int folder_id, std::string_view name);
