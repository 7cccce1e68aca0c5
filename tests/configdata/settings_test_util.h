// Shared fixture for the document's file, profile and INI tests: a temporary
// HOME, the profile's folders as data folders, a file-based secret store.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "configdata/cfg_archive.h"
#include "configdata/settings.h"
#include "configdata/system_env.h"
#include "platform/profile_store.h"
#include "testsupport/temp_home.h"

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
    env_.strUserDataFolder = gProfile.GetUserFolder();
    env_.strCommonDataFolder = gProfile.GetCommonFolder();
    env_.strProgramFolder = (home_.root() / "prog").string();
    DefaultSystemEnvironment() = env_;
  }
  void TearDown() override {
    DefaultSystemEnvironment() = SystemEnvironment{};
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  // Every field the configuration file holds, as its bytes.
  static std::string Image(CSettings& s) {
    const uint8_t modified = s.m_bModified;
    s.m_bModified = 1;
    CCfgArchive ar;
    s.Serialize(ar);
    s.m_bModified = modified;
    return ar.Bytes();
  }

  std::string Path(const std::string& name) const { return env_.strUserDataFolder + name; }

  testsupport::TempHome home_;
  SystemEnvironment env_;
};
