// The "General" part of the configuration document: installation data, port
// names and the remote link. Owned by the document; read and written on the UI
// and command worker threads one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "configdata/system_env.h"

struct CRect32 {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CGeneralSection {
 public:
  static constexpr uint32_t kFlagRemoteLink = 0x8000;
  static constexpr uint32_t kDefaultFlags = 0x10002E;

  CGeneralSection();
  virtual ~CGeneralSection() = default;
  CGeneralSection(const CGeneralSection&) = default;
  CGeneralSection& operator=(const CGeneralSection&) = default;

  // Factory defaults. Leaves m_strStdDialling and m_strRemotePin alone.
  void Reset(const SystemEnvironment& env = DefaultSystemEnvironment());

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its profile section; FALSE without a store or as the section's rules say.
  // A failed string read resets the part (with `env`) and gives FALSE.
  bool LoadProfile(CProfileStore* profile, const SystemEnvironment& env = DefaultSystemEnvironment());
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);

  bool IsRemoteLink() const { return (m_nFlags & kFlagRemoteLink) != 0; }
  void SetRemoteLink(bool remote);
  void SetCallThroughPin(const std::string& pin) { m_strCallThroughPin = pin; }
  const std::string& GetCallThroughPin() const { return m_strCallThroughPin; }
  void SetRemoteTarget(const std::string& number, const std::string& pin);
  const std::string& GetRemoteZiel() const { return m_strRemoteZiel; }
  // "0" where the country dials its trunk prefix 0 (41, 43, 49), else empty.
  static std::string DefaultAmtFernwahlen(const SystemEnvironment& env = DefaultSystemEnvironment());

  uint32_t m_nStdProvider = 0;
  uint32_t m_nActiveSlot = 0;
  CRect32 m_rcWindow;
  uint32_t m_nFlags = kDefaultFlags;
  std::string m_strCompany;
  std::string m_strIntGvName[4];
  std::string m_strIntSurname[4];
  std::string m_strLastDialNum[5];
  std::string m_strName;
  std::string m_strSerial;
  std::string m_strStdDialling;
  std::string m_strPlusMapper;
  std::string m_strAmtFernwahlen;
  std::string m_strPhoneCode;
  std::string m_strOutlookKontakte;
  std::string m_strOutlookProfil;
  std::string m_strOutlookAdressbuch;
  const char* m_pszSection = "General";
  std::string m_strCallThroughPin;
  std::string m_strRemoteZiel;
  std::string m_strRemotePin;
};
