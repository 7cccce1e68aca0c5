// Where the profile store keeps its files. Read from the environment at every
// call, so a changed HOME or XDG folder takes effect at once.
//   user scope       $XDG_CONFIG_HOME/Brint/user.profile
//   machine overlay  $XDG_CONFIG_HOME/Brint/machine.profile  (values this user's programs write machine-wide)
//   machine scope    <each of $XDG_CONFIG_DIRS, default /etc/xdg>/Brint/machine.profile, first wins
//   protected values $XDG_CONFIG_HOME/Brint/secrets.profile  (mode 0600, when no Secret Service runs)
#pragma once

#include <string>
#include <vector>

namespace platform {

std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string UserProfilePath();
std::string MachineOverlayPath();
std::vector<std::string> MachineProfilePaths();  // system files, in order of precedence
std::string SecretFilePath();

}  // namespace platform
