// The call-diversion part of the configuration document (section
// "RufUmleitung", profile section "Diversion"): forwarding of each port inside
// the telephone system, forwarding of each MSN slot at the exchange, and the
// recently used targets. The document owns one; the device object keeps its
// own copies of the exchange forwardings it is told about. Not locked: the
// owner serialises access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CRufUmleitung {
 public:
  static constexpr int kPorts = 4;
  static constexpr int kExtSlots = 10;
  static constexpr int kRecent = 8;
  static constexpr uint32_t kNotSet = 255;
  // Size of the exchange-forwarding record the PC writes; the device's
  // indication carries 48 bytes that start the same way.
  static constexpr size_t kExtRecordSize = 44;
  static constexpr size_t kServedOffset = 2;
  static constexpr size_t kTargetOffset = 23;
  static constexpr size_t kNumberField = 21;

  CRufUmleitung() { Reset(); }
  virtual ~CRufUmleitung() = default;
  CRufUmleitung(const CRufUmleitung&) = default;
  CRufUmleitung& operator=(const CRufUmleitung&) = default;

  void Reset();

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its profile section; FALSE without a store or as the section's rules say.
  bool LoadProfile(CProfileStore* profile);
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);
  void Copy(const CRufUmleitung& other) { *this = other; }
  void ClearExternal();
  // Index of the number among the recent targets; a new one goes to the top.
  int AddRecentNumber(const std::string& number);
  // Applies an exchange-forwarding record of the device. FALSE for a record
  // shorter than 44 bytes and when all ten slots serve other MSNs.
  bool OnDiversionIndication(const uint8_t* record, size_t size);

  // The 44-byte record written for one forwarding kind (0 immediately, 1 when
  // busy, 2 on no reply); texts at most 20 characters, zero-padded.
  static void BuildExternalRecord(uint8_t kind, const std::string& served, const std::string& target,
                                  uint8_t out[kExtRecordSize]);

  // A port forwards inside the telephone system (type neither 0 nor 255).
  bool IsPortDiverting(int p) const;

  uint32_t m_nDivertType[kPorts];
  uint32_t m_nExtDivertType[kExtSlots];
  std::string m_strDivertNumber[kPorts];
  std::string m_strExtDivertNumber[kExtSlots];
  std::string m_strExtServedNumber[kExtSlots];
  std::string m_strRecentNumber[kRecent];
  const char* m_pszSection = "RufUmleitung";
};
