/*
 * Keeps protected values under a key path and a name, in the Secret Service when it can be reached
 * and otherwise in a profile file. The backend is probed anew on each call, so values may sit in
 * either place as sessions come and go. Lookups therefore fall through from the service to the
 * file, a successful store in the service clears the file's copy, and removals work on both. Text
 * goes to the service as UTF-8 and to the file as Windows-1252.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "platform/profile_paths.h"

namespace platform {
namespace {

const SecretSchema* Schema() {
  // Static, because callers get a pointer to it. With SECRET_SCHEMA_NONE the schema name is
  // matched along with the attributes, which keeps searches to these items. The null entry ends
  // the attribute list.
  static const SecretSchema schema = {"org.brint.Praxel.ProtectedValue",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Values of the variable other than "file" have no effect. An empty bus address counts as none,
// and the answer then comes without asking libsecret.
bool ServiceAvailable() {
  const char* forced = getenv("PRAXEL_SECRET_BACKEND");
  if (forced && strcmp(forced, "file") == 0) return false;
  const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  if (!service) return false;
  // The object served the test alone; the password calls below find the service themselves.
  g_object_unref(service);
  return true;
}

ProfileFile SecretFile() {
  return ProfileFile(SecretFilePath(), 0600, true);
}

bool FileLookup(const std::string& key_path, const std::string& name, std::string& value) {
  ProfileData data;
  if (!SecretFile().Load(data)) return false;
  const auto s = data.find(key_path);
  if (s == data.end()) return false;
  const auto v = s->second.find(name);
  // A value of another type counts as missing. `value` is written after the last check, so a
  // failed lookup leaves it unchanged.
  if (v == s->second.end() || v->second.type != ProfileType::kString) return false;
  value = v->second.bytes;
  return true;
}

// Looks first and updates second: with no match Update is not called and the result is true, since
// having nothing to remove is success. A file that does not load gives false.
bool FileRemoveIf(const std::function<bool(const std::string&, const std::string&)>& match) {
  ProfileData data;
  if (!SecretFile().Load(data)) return false;
  bool any = false;
  for (const auto& [key, section] : data) {
    for (const auto& entry : section) any = any || match(key, entry.first);
  }
  if (!any) return true;
  // Update passes its own ProfileData, so the match runs again on that data instead of reusing
  // positions from the first pass.
  return SecretFile().Update([&](ProfileData& d) {
    for (auto s = d.begin(); s != d.end();) {
      for (auto v = s->second.begin(); v != s->second.end();) {
        // erase returns the following entry, so the loop goes on without using the erased
        // iterator.
        v = match(s->first, v->first) ? s->second.erase(v) : std::next(v);
      }
      // A section without values goes too, or emptied keys would stay behind.
      s = s->second.empty() ? d.erase(s) : std::next(s);
    }
    return true;
  });
}

}  // namespace

SecretBackend ActiveSecretBackend() {
  return ServiceAvailable() ? SecretBackend::kSecretService : SecretBackend::kFile;
}

// Tries the service, then the file when the service is absent or does not take the value. A failed
// cleanup of the file copy does not change the result, since the value itself is stored.
bool StoreSecret(const std::string& key_path, const std::string& name, std::string_view value) {
  if (ServiceAvailable()) {
    GError* error = nullptr;
    const std::string label = "Praxel " + Cp1252ToUtf8(name);
    const std::string secret = Cp1252ToUtf8(value);
    const std::string key_utf8 = Cp1252ToUtf8(key_path);
    const std::string name_utf8 = Cp1252ToUtf8(name);
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                   secret.c_str(), nullptr, &error, "key", key_utf8.c_str(),
                                                   "name", name_utf8.c_str(), nullptr);
    if (error) g_error_free(error);
    if (ok) {
      // A copy kept in the file while no service ran is now stale.
      FileRemoveIf([&](const std::string& k, const std::string& n) {
        return EqualsNoCase(k, key_path) && EqualsNoCase(n, name);
      });
      return true;
    }
  }
  return SecretFile().Update([&](ProfileData& data) {
    ProfileValue v;
    v.type = ProfileType::kString;
    v.bytes.assign(value);
    data[key_path][name] = std::move(v);
    return true;
  });
}

bool LookupSecret(const std::string& key_path, const std::string& name, std::string& value) {
  if (ServiceAvailable()) {
    GError* error = nullptr;
    const std::string key_utf8 = Cp1252ToUtf8(key_path);
    const std::string name_utf8 = Cp1252ToUtf8(name);
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key_utf8.c_str(), "name",
                                                name_utf8.c_str(), nullptr);
    if (error) g_error_free(error);
    // Null means no such item or an error; both lead on to the file, which may hold a value stored
    // while no service ran.
    if (secret) {
      value = Utf8ToCp1252(secret);
      // Overwrites the text before freeing it, which g_free would not do.
      secret_password_free(secret);
      return true;
    }
  }
  return FileLookup(key_path, name, value);
}

bool RemoveSecret(const std::string& key_path, const std::string& name) {
  bool ok = true;
  if (ServiceAvailable()) {
    GError* error = nullptr;
    const std::string key_utf8 = Cp1252ToUtf8(key_path);
    const std::string name_utf8 = Cp1252ToUtf8(name);
    secret_password_clear_sync(Schema(), nullptr, &error, "key", key_utf8.c_str(), "name", name_utf8.c_str(),
                               nullptr);
    // The call also returns false when nothing matched, so the error alone counts as failure.
    if (error) {
      ok = false;
      g_error_free(error);
    }
  }
  // The file removal stands first in the &&, so it runs even after the service failed; `ok` then
  // makes the result false.
  return FileRemoveIf([&](const std::string& k, const std::string& n) {
           return EqualsNoCase(k, key_path) && EqualsNoCase(n, name);
         }) &&
         ok;
}

bool RemoveSecretsBelow(const std::string& key_path) {
  bool ok = true;
  if (ServiceAvailable()) {
    GError* error = nullptr;
    // An empty table matches all items of the schema. The service compares whole attribute values
    // and not path prefixes, so the key path is tested in the loop below.
    GHashTable* none = g_hash_table_new(g_str_hash, g_str_equal);
    GList* items = secret_password_searchv_sync(Schema(), none, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(none);
    if (error) {
      ok = false;
      g_error_free(error);
    }
    // Holds copies, since the attribute strings end with their table and the items are freed
    // before the removal starts. They stay in the UTF-8 form read from the service, so the clear
    // call matches them exactly.
    std::vector<std::pair<std::string, std::string>> doomed;
    for (GList* l = items; l; l = l->next) {
      GHashTable* attrs = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(l->data));
      const char* key = static_cast<const char*>(g_hash_table_lookup(attrs, "key"));
      const char* name = static_cast<const char*>(g_hash_table_lookup(attrs, "name"));
      if (key && name && IsKeyAtOrBelow(Utf8ToCp1252(key), key_path)) doomed.emplace_back(key, name);
      g_hash_table_unref(attrs);
    }
    g_list_free_full(items, g_object_unref);
    for (const auto& [key, name] : doomed) {
      secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), "name", name.c_str(),
                                 nullptr);
      if (error) {
        ok = false;
        g_error_free(error);
        // The next call needs an empty error slot; one failure does not stop the remaining
        // removals.
        error = nullptr;
      }
    }
  }
  return FileRemoveIf(
             [&](const std::string& k, const std::string&) { return IsKeyAtOrBelow(k, key_path); }) &&
         ok;
}

}  // namespace platform
