/*
 * Maps section and key names onto full key paths and chooses the scope for each access. The plain
 * getters and setters pass straight on to CRegistryAccess, while protected strings go to the
 * secret store, with the current user's profile as a fallback for reading. InitPaths has to run
 * first, because KeyPath puts the base key it sets in front of the section.
 */
#include "platform/profile_store.h"

#include "platform/path_util.h"
#include "platform/secret_store.h"

CAppProfile gProfile;

CAppProfile* GetProfile() {
  return &gProfile;
}

int CProfileStore::GetInt(const std::string& section, const std::string& key, uint32_t& value) {
  // The caller's value goes in as the default, so a missing entry hands it back unchanged.
  value = ReadInt(kCurrentUser, KeyPath(section), key, value);
  return 0;
}

int CProfileStore::GetBinary(const std::string& section, const std::string& key, void* buf, size_t n) {
  return ReadBinary(kCurrentUser, KeyPath(section), key, buf, n);
}

int CProfileStore::GetString(const std::string& section, const std::string& key, std::string& value) {
  return ReadString(kCurrentUser, KeyPath(section), key, value);
}

int CProfileStore::GetStringHKLM(const std::string& section, const std::string& key, std::string& value) {
  return ReadString(kLocalMachine, KeyPath(section), key, value);
}

int CProfileStore::GetStringSystem(const std::string& section, const std::string& key, std::string& value) {
  return ReadString(kSystemOnly, KeyPath(section), key, value);
}

int CProfileStore::SetInt(const std::string& section, const std::string& key, uint32_t value) {
  return WriteInt(kCurrentUser, KeyPath(section), key, value);
}

int CProfileStore::SetBinary(const std::string& section, const std::string& key, const void* buf, size_t n) {
  return WriteBinary(kCurrentUser, KeyPath(section), key, buf, n);
}

int CProfileStore::SetString(const std::string& section, const std::string& key, std::string_view value) {
  return WriteString(kCurrentUser, KeyPath(section), key, value);
}

int CProfileStore::SetStringHKLM(const std::string& section, const std::string& key, std::string_view value) {
  return WriteString(kLocalMachine, KeyPath(section), key, value);
}

int CProfileStore::GetProtectedString(const std::string& section, const std::string& key,
                                      std::string& value) {
  std::string secret;
  if (platform::LookupSecret(KeyPath(section), key, secret)) {
    // A secret that is too long fails without trying the plain value, and `value` stays as it was.
    if (secret.size() >= kStringBufferSize) return -1;
    value = std::move(secret);
    return 0;
  }
  return ReadString(kCurrentUser, KeyPath(section), key, value);
}

int CProfileStore::SetProtectedString(const std::string& section, const std::string& key,
                                      std::string_view value) {
  // A failed store returns before the delete, so an existing plain value is not lost.
  if (!platform::StoreSecret(KeyPath(section), key, value)) return -1;
  // A plain copy from before must not outlive the protected one.
  return DeleteValue(kCurrentUser, KeyPath(section), key);
}

bool CProfileStore::DeleteAll() {
  if (m_strBaseKey.empty()) return false;
  // Both removals run even if the first fails. The base key's trailing backslash is ignored in the
  // match, so the key itself goes along with those below it.
  const bool values = DeleteKey(kCurrentUser, m_strBaseKey) == 0;
  const bool secrets = platform::RemoveSecretsBelow(m_strBaseKey);
  return values && secrets;
}

void CAppProfile::InitPaths(std::string_view device_name) {
  const std::string name(device_name);
  // KeyPath adds no separator, so the name must end in a backslash: "Quarn R 7\" and "General"
  // give Software\Brint\Quarn R 7\General.
  m_strBaseKey = kProgramKeyPrefix + name;
  // On disk the model name is a folder name: its backslash becomes '/'.
  std::string folder = name;
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  // Without the final '/' CreatePath would take the last folder for a file name and not create it.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  m_strCommonFolder = GetSpecialFolder(kFolderCommonAppData, folder);
  m_strUserFolder = GetSpecialFolder(kFolderAppData, folder);
  if (!m_strCommonFolder.empty()) CreatePath(m_strCommonFolder);
  if (!m_strUserFolder.empty()) CreatePath(m_strUserFolder);
}
