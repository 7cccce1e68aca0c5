#include "configdata/system_env.h"

SystemEnvironment& DefaultSystemEnvironment() {
  static SystemEnvironment env;
  return env;
}
