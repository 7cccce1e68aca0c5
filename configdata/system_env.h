// What the configuration parts need to know about the machine they run on:
// the country, the folders of the data files and of the program, and the
// machine-wide "Emergency" profile value. The document fills one from the
// platform's system information and profile store; tests fill it by hand.
// Plain value type; any thread.
#pragma once

#include <string>

struct SystemEnvironment {
  int nCountryCode = 49;                    // numeric country code (telephone code)
  std::string strCountryAbbrev = "DEU";     // three-letter country abbreviation
  std::string strUserDataFolder;            // per-user data folder, ends with '/'
  std::string strCommonDataFolder;          // common data folder, ends with '/'
  std::string strProgramFolder;             // folder of the program
  std::string strEmergencySection = "DEU";  // machine value "Quarn"/"Emergency"; empty: the country
};

// The environment every part's Reset uses unless given another. Set once at
// start-up (before any part is reset) and by tests; not thread-safe.
SystemEnvironment& DefaultSystemEnvironment();

class CSystemInfo;
class CAppProfile;

// The environment of the running program: country from the system
// information, data folders from the profile, the program folder, and the
// machine value "Quarn"/"Emergency" (default "DEU").
SystemEnvironment MakeSystemEnvironment(const CSystemInfo& info, CAppProfile& profile);
