// The device-version part of the configuration document: the identification
// text the device sends when it is identified, and what is parsed from it
// (type, subtype, firmware version, date, update type), with the type number
// and the three family flags derived from it.
//
// The identification text is outside input: every field is read bounded.
// Owned by the configuration document; not thread-safe (the document's callers
// serialise their access).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CCfgArchive;
class CIniFile;
class CProfileStore;

// Device-type numbers of the type text.
enum DeviceTypeNumber : uint32_t {
  kDeviceUnknown = 0,
  kDeviceVrennYV = 1,
  kDeviceVYV2 = 2,
  kDeviceVYUsb = 3,
  kDeviceVYV3 = 4,
  kDeviceVYLinux = 5,
  kDeviceSelvoNl = 7,
  kDeviceZevrin1 = 8,
  kDeviceZevrin2 = 9,
  kDeviceZevrin3 = 10,
  kDeviceZevrin4 = 11,
  kDeviceZevrinBtAp = 12,
  kDeviceZevrinBtAp2 = 13,
  kDeviceZevrinDsl = 14,
  kDeviceVYBt = 15,
  kDeviceVYBtSubtypeBt = 16,
  kDeviceVYBtDsl = 18,
};

class CDeviceVersion {
 public:
  static constexpr size_t kMaxKeyLength = 11;
  static constexpr size_t kMaxValueLength = 29;
  static constexpr int kNewFirmwareVersion = 1885;  // 12.18.85

  CDeviceVersion() = default;
  virtual ~CDeviceVersion() = default;

  // Factory defaults: the six texts emptied; flags and type number stay.
  void Reset();

  // The identification text as the device sent it (Windows-1252 bytes).
  void SetIdent(std::string ident) { m_pszIdent = std::move(ident); }
  const std::string& GetIdent() const { return m_pszIdent; }

  // Parses the identification text into the fields. False for an empty text or
  // a field that cannot be read; the fields read before it stay, and the date,
  // type number and flags are then not completed.
  bool ParseIdent();

  // Reads the field that starts at the next '$' at or after `pos`: key up to the
  // ':' (at most 11 characters), value from two characters after it up to the
  // next '$' (at most 29, trailing blanks removed). `pos` becomes that '$', or
  // -1 when the value ran to the end. False for an empty text, a position
  // outside it, or a missing '$' or ':'.
  static bool NextIdentField(std::string_view text, int& pos, std::string& key, std::string& value);

  // Type number of a type text and subtype (exact comparison).
  static uint32_t DeviceTypeOf(std::string_view type, std::string_view subtype);

  // 100 * the middle pair + the last pair of the version ("12.18.85" -> 1885);
  // -1 for a version shorter than 7 characters.
  int32_t GetVersionNumber() const;

  bool IsNotZevrinType() const { return m_bNotZevrinType; }
  bool IsLinuxType() const { return m_bLinuxType; }
  bool IsNewFirmware() const { return m_bNewFirmware; }
  uint32_t GetDeviceType() const { return m_nDeviceType; }

  // Section "Version": "Controller", "LastUpdate", "UpdateType", "Version",
  // "VersionDate". Loading always succeeds (missing values keep the fields);
  // saving is true when every value was written.
  bool LoadFromProfile(CProfileStore& profile);
  bool SaveToProfile(CProfileStore& profile) const;

  // Its piece of the configuration file (cfg_archive.h): the five texts.
  void Serialize(CCfgArchive& ar);
  // Section "Version" of an INI file.
  int ImportIni(CIniFile* ini);

  std::string m_strController;
  std::string m_strSubtype;
  std::string m_strLastUpdate;
  std::string m_strUpdateType;
  std::string m_strVersion;
  std::string m_strVersionDate;
  std::string m_pszIdent;
  bool m_bNotZevrinType = false;
  bool m_bLinuxType = false;
  bool m_bNewFirmware = false;
  uint32_t m_nDeviceType = kDeviceUnknown;
  const char* m_pszSection = "Version";
};
