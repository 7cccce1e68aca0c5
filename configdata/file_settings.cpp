/*
 * Builds the default paths from three folders: charges, incoming calls, LCR and holidays go to the
 * common data folder, the wave patterns to the program folder, the rest to the user's. A new
 * object gets them through Reset.
 */
#include "configdata/file_settings.h"

namespace {
constexpr const char* kConfigurationName = "Quarn.cfg";
constexpr const char* kAddressName = "Adress.dbf";
constexpr const char* kChargeName = "Charges.dbf";
constexpr const char* kIncomingCallName = "Inccall.dbf";
constexpr const char* kProtocolName = "Protocol.txt";
constexpr const char* kUpdateName = "Quarn.dat";
constexpr const char* kChargeExportName = "Export.txt";
constexpr const char* kLcrName = "Quarn.lcr";
constexpr const char* kHotDialName = "Hotdials.txt";
constexpr const char* kHolidayName = "Quarn.hdt";
constexpr const char* kWavePattern = "*.wav";
}  // namespace

CFileSettings::CFileSettings() {
  Reset();
}

std::string CFileSettings::JoinProgramPath(const std::string& folder, const std::string& name) {
  // Needed before back(), which is undefined on an empty string.
  if (folder.empty()) return "/" + name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string CFileSettings::IniPathFor(const std::string& configuration) {
  // Cuts three characters without looking for a dot: "Quarn.cfg" becomes "Quarn.ini", and a name
  // of two characters just "ini".
  std::string ini = configuration.size() >= 3 ? configuration.substr(0, configuration.size() - 3) : "";
  ini += "ini";
  if (ini.size() > kMaxPath - 1) ini.resize(kMaxPath - 1);
  return ini;
}

void CFileSettings::Reset(const SystemEnvironment& env) {
  const std::string& u = env.strUserDataFolder;
  const std::string& c = env.strCommonDataFolder;
  // Folder and name are joined without a separator here, so both data folders must already end
  // with '/'.
  m_strChargeFile = c + kChargeName;
  m_strIncomingCallFile = c + kIncomingCallName;
  m_strLcrFile = c + kLcrName;
  m_strHolidayFile = c + kHolidayName;
  m_strConfiguration = u + kConfigurationName;
  // Derived from m_strConfiguration, which must be set first.
  m_szIniFile = IniPathFor(m_strConfiguration);
  m_strAddressFile = u + kAddressName;
  m_strChargeExportFile = u + kChargeExportName;
  m_strHotDialFile = u + kHotDialName;
  m_strProtocolFile = u + kProtocolName;
  m_strUpdateFile = u + kUpdateName;
  m_strWave[0] = JoinProgramPath(env.strProgramFolder, kWavePattern);
  m_strWave[1] = m_strWave[0];
}
