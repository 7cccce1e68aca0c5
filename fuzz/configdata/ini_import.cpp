// INI files as a user might hand them to the import: every reader stays
// inside its buffers and every list stays within its cap.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "configdata/ini_list_reader.h"
#include "configdata/settings.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSettings* settings = new CSettings();
  gpIniFile = std::make_unique<CIniFile>("", "");
  gpIniFile->LoadText(std::string(reinterpret_cast<const char*>(data), size));
  settings->ImportAll();

  const CSettings& s = *settings;
  if (s.m_Files.m_szIniFile.size() >= CFileSettings::kMaxPath) abort();
  if (std::strlen(s.m_Controller.m_szCallThroughMsn) > CControllerSettings::kCallThroughChars) abort();
  for (int i = 0; i < CZonen::kLists; ++i) {
    if (s.m_Zonen.m_lstNumbers[i].size() > static_cast<size_t>(configdata::kMaxIniListEntries)) abort();
  }
  if (s.m_Lcr.m_lstProviderName.size() > static_cast<size_t>(configdata::kMaxIniListEntries)) abort();

  // The emergency entries of the same text.
  gpIniFile->SetSection("DEU");
  for (int i = 1; i <= 6; ++i) {
    std::string label, number;
    gpIniFile->GetEmergencyCall(i, label, number);
  }
  return 0;
}
