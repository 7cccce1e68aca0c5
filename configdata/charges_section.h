// The "Charges" part of the configuration document: tariff unit price, charge
// accounts and limits. Owned by the document; UI and command worker threads.
#pragma once

#include <cstdint>

class CChargesSection {
 public:
  CChargesSection() { Reset(); }
  virtual ~CChargesSection() = default;
  CChargesSection(const CChargesSection&) = default;
  CChargesSection& operator=(const CChargesSection&) = default;

  void Reset();

  uint32_t m_nChargeAccount[4];
  uint32_t m_nChargeDuration[4];
  float m_fChargeUnit;
  double m_dLimit[5];
  const char* m_pszSection = "Charges";
};
