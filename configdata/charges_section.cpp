/*
 * Puts charge accounts, durations and limits to zero and the unit price to 0.06.
 */
#include "configdata/charges_section.h"

void CChargesSection::Reset() {
  for (int i = 0; i < 4; ++i) {
    m_nChargeAccount[i] = 0;
    m_nChargeDuration[i] = 0;
  }
  m_fChargeUnit = 0.06f;
  for (double& limit : m_dLimit) limit = 0.0;
}
