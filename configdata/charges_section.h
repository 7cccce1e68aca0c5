// The "Charges" part of the configuration document: tariff unit price, charge
// accounts and limits. Owned by the document; UI and command worker threads.
#pragma once

#include <cstdint>

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CChargesSection {
 public:
  CChargesSection() { Reset(); }
  virtual ~CChargesSection() = default;
  CChargesSection(const CChargesSection&) = default;
  CChargesSection& operator=(const CChargesSection&) = default;

  void Reset();

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its profile section; FALSE without a store or as the section's rules say.
  bool LoadProfile(CProfileStore* profile);
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);

  uint32_t m_nChargeAccount[4];
  uint32_t m_nChargeDuration[4];
  float m_fChargeUnit;
  double m_dLimit[5];
  const char* m_pszSection = "Charges";
};
