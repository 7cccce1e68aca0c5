// The document's copy of its parts in the profile (all parts except LCR and
// the barring lists).
#include <cstdio>

#include "configdata/settings.h"
#include "platform/profile_file.h"
#include "platform/profile_store.h"

bool CSettings::LoadFromProfile() {
  CProfileStore* profile = m_pProfile;
  // Every reader runs, whatever the ones before returned.
  bool ok = m_General.LoadProfile(profile, m_Env);
  ok = m_Files.LoadProfile(profile) && ok;
  // The profile keeps only a working file the user chose (or one inside the
  // data folders): it is written again where it lies.
  if (!m_Files.m_strConfiguration.empty()) m_strChosenConfiguration = m_Files.m_strConfiguration;
  ok = m_CtrlGeneral.LoadProfile(profile) && ok;
  ok = Msn()->LoadProfile(profile) && ok;
  ok = m_RufUmleitung.LoadProfile(profile) && ok;
  ok = m_Controller.LoadProfile(profile) && ok;
  if (profile != nullptr) {
    m_Version.LoadFromProfile(*profile);
  } else {
    ok = false;
  }
  ok = m_Charges.LoadProfile(profile) && ok;
  return ok;
}

bool CSettings::SaveToProfile() {
  if (m_bModified == 0 || m_pProfile == nullptr) return true;
  m_pProfile = GetProfile();
  CProfileStore* profile = m_pProfile;
  // Every part's values go into the profile file in one write.
  platform::ProfileFileBatch batch;
  bool ok = m_General.SaveProfile(profile);
  if (IsWritableConfiguration(m_Files.m_strConfiguration)) {
    ok = m_Files.SaveProfile(profile) && ok;
  } else {
    // A path an INI file named is not remembered as the working file: a later
    // run would take it for the user's choice.
    CFileSettings files = m_Files;
    files.m_strConfiguration = m_strChosenConfiguration;
    if (files.m_strConfiguration.empty()) {
      CFileSettings defaults;
      defaults.Reset(m_Env);
      files.m_strConfiguration = defaults.m_strConfiguration;
    }
    ok = files.SaveProfile(profile) && ok;
  }
  ok = m_CtrlGeneral.SaveProfile(profile) && ok;
  ok = Msn()->SaveProfile(profile) && ok;
  ok = m_RufUmleitung.SaveProfile(profile) && ok;
  ok = m_Controller.SaveProfile(profile) && ok;
  ok = m_Version.SaveToProfile(*profile) && ok;
  // Four accounts and durations, of which the part's own writer repeats and
  // the reader takes back three.
  for (int i = 0; i < 4; ++i) {
    char key[32];
    std::snprintf(key, sizeof(key), "ChargeAccount%d", i);
    ok = profile->SetInt(m_Charges.m_pszSection, key, m_Charges.m_nChargeAccount[i]) == 0 && ok;
    std::snprintf(key, sizeof(key), "ChargeDuration%d", i);
    ok = profile->SetInt(m_Charges.m_pszSection, key, m_Charges.m_nChargeDuration[i]) == 0 && ok;
  }
  ok = m_Charges.SaveProfile(profile) && ok;
  return batch.Commit() && ok;
}
