// The document's INI import: one reader object shared by the parts' readers.
#include <memory>

#include "configdata/settings.h"
#include "platform/ini_file.h"

// Replaced by each ImportIni and kept after it returns, so the last reader stays reachable until
// the next import.
std::unique_ptr<CIniFile> gpIniFile;

// Returns 0 whatever the parts report; ImportAll's sum is not passed on.
int CSettings::ImportIni(const std::string& path) {
  gpIniFile = std::make_unique<CIniFile>(path, "", m_Env.strCountryAbbrev);
  ImportAll();
  return 0;
}

// Needs gpIniFile set beforehand, since the parts get its raw pointer.
int CSettings::ImportAll() {
  CIniFile* ini = gpIniFile.get();
  int sum = m_General.ImportIni(ini);
  sum += m_Files.ImportIni(ini);
  sum += m_CtrlGeneral.ImportIni(ini);
  sum += Msn()->ImportIni(ini);
  sum += m_RufUmleitung.ImportIni(ini);
  sum += m_Controller.ImportIni(ini);
  sum += m_Lcr.ImportIni(ini);
  sum += m_Version.ImportIni(ini);
  sum += m_Charges.ImportIni(ini);
  sum += m_Zonen.ImportIni(ini);
  return sum;
}
