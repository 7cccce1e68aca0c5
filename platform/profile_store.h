// The program's profile: values addressed by section and key under the
// program's key ("Software\Brint\Quarn R 7\<section>"), and the program's data
// folders. One process-wide object, gProfile, reached through GetProfile().
//
// InitPaths runs once on the UI thread before other threads start; afterwards
// every operation may be called from any thread and from several processes at
// once (see registry_access.h). Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry_access.h"

// The model name as the program's key and folders use it.
constexpr const char* kDefaultDeviceName = "Quarn R 7\\";
// String 20030 ("Software\Brint\%s"): the program's key is this prefix and the model name.
constexpr const char* kProgramKeyPrefix = "Software\\Brint\\";

class CProfileStore : public CRegistryAccess {
 public:
  CProfileStore() = default;
  ~CProfileStore() override = default;

  // DWORD of the current user into `value`, which stays as it is when missing.
  // Always 0.
  int GetInt(const std::string& section, const std::string& key, uint32_t& value);
  // Binary value of at most `n` bytes (current user); 0 or -1.
  int GetBinary(const std::string& section, const std::string& key, void* buf, size_t n);
  // String of the current user; a missing value leaves `value` as it is. 0 or -1.
  int GetString(const std::string& section, const std::string& key, std::string& value);
  // The same from the machine scope (the user's overlay, then the system).
  int GetStringHKLM(const std::string& section, const std::string& key, std::string& value);
  // The same from the system's machine files alone: for values that decide what
  // the program loads ("User"/"CapiDLL"), which the user's overlay must not set.
  int GetStringSystem(const std::string& section, const std::string& key, std::string& value);

  int SetInt(const std::string& section, const std::string& key, uint32_t value);
  int SetBinary(const std::string& section, const std::string& key, const void* buf, size_t n);
  int SetString(const std::string& section, const std::string& key, std::string_view value);
  int SetStringHKLM(const std::string& section, const std::string& key, std::string_view value);

  // Protected string of the current user ("RemotePin"): written to the secret
  // store (secret_store.h), never as plain text; any plain value under the key
  // is removed. Reading prefers the secret and still accepts a plain value.
  int GetProtectedString(const std::string& section, const std::string& key, std::string& value);
  int SetProtectedString(const std::string& section, const std::string& key, std::string_view value);

  // Deletes the program's whole key of the current user (every section and
  // protected value). True when it is gone.
  bool DeleteAll();

  const std::string& GetBaseKey() const { return m_strBaseKey; }
  void SetBaseKey(std::string base_key) { m_strBaseKey = std::move(base_key); }
  // INI mirror path (the configuration file name with ".ini"). The mirror itself
  // is never switched on, so only the path is kept.
  void SetIniPath(std::string path) { m_szIniPath = std::move(path); }
  const std::string& GetIniPath() const { return m_szIniPath; }

 protected:
  std::string KeyPath(const std::string& section) const { return m_strBaseKey + section; }

  std::string m_strBaseKey;
  std::string m_szIniPath;
  bool m_bIniMirror = false;
};

class CAppProfile : public CProfileStore {
 public:
  CAppProfile() = default;
  ~CAppProfile() override = default;

  // Base key from the model name (with its trailing backslash); the common and
  // per-user data folders: the data folder joined with the model name, both
  // created, each ending with '/'.
  void InitPaths(std::string_view device_name = kDefaultDeviceName);
  std::string GetUserFolder() const { return m_strUserFolder; }
  const std::string& GetCommonFolder() const { return m_strCommonFolder; }

 private:
  std::string m_strCommonFolder;
  std::string m_strUserFolder;
};

extern CAppProfile gProfile;
CAppProfile* GetProfile();
