// The "Files" part of the configuration document: the path of every file the
// program uses. Owned by the document; UI and command worker threads, one at a
// time.
#pragma once

#include <string>

#include "configdata/system_env.h"

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CFileSettings {
 public:
  static constexpr size_t kMaxPath = 260;

  CFileSettings();
  virtual ~CFileSettings() = default;
  CFileSettings(const CFileSettings&) = default;
  CFileSettings& operator=(const CFileSettings&) = default;

  // Default paths from the data and program folders; m_strMoh stays.
  void Reset(const SystemEnvironment& env = DefaultSystemEnvironment());

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its profile section; FALSE without a store or as the section's rules say.
  bool LoadProfile(CProfileStore* profile);
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);

  // The INI path that belongs to a configuration path: its last three
  // characters replaced by "ini", at most 259 characters.
  static std::string IniPathFor(const std::string& configuration);
  // Joins the program folder and a name with one '/' ("/" for an empty folder).
  static std::string JoinProgramPath(const std::string& folder, const std::string& name);

  std::string m_strConfiguration;
  std::string m_strAddressFile;
  std::string m_strChargeFile;
  std::string m_strIncomingCallFile;
  std::string m_strProtocolFile;
  std::string m_strUpdateFile;
  std::string m_strChargeExportFile;
  std::string m_strLcrFile;
  std::string m_strHotDialFile;
  std::string m_strHolidayFile;
  std::string m_strWave[2];
  std::string m_strMoh[2];
  std::string m_szIniFile;  // at most kMaxPath - 1 characters
  const char* m_pszSection = "Files";
};
