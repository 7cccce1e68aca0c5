/*
 * Gathers country, folders and the emergency section into one value, and keeps one shared instance
 * that starts with the struct's defaults.
 */
#include "configdata/system_env.h"

#include "platform/profile_store.h"
#include "platform/system_info.h"

SystemEnvironment& DefaultSystemEnvironment() {
  static SystemEnvironment env;
  return env;
}

SystemEnvironment MakeSystemEnvironment(const CSystemInfo& info, CAppProfile& profile) {
  SystemEnvironment env;
  env.nCountryCode = info.GetCountryCode();
  env.strCountryAbbrev = info.GetCountryAbbrev();
  env.strProgramFolder = info.GetProgramDir();
  env.strUserDataFolder = profile.GetUserFolder();
  env.strCommonDataFolder = profile.GetCommonFolder();
  // Assigned before the lookup, which receives it as the starting content of its output argument.
  env.strEmergencySection = "DEU";
  profile.GetStringHKLM("Quarn", "Emergency", env.strEmergencySection);
  return env;
}
