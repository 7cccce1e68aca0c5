// Protected profile values (the remote PIN): kept in the Secret Service through
// libsecret when the session has one, else in a file of their own with mode
// 0600. Values are Windows-1252 text. Nothing here ever logs a value.
// Stateless; any thread may call.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class SecretBackend { kSecretService, kFile };

// Which store a call made now would use. PRAXEL_SECRET_BACKEND=file forces the
// file (also used without a session bus).
SecretBackend ActiveSecretBackend();

bool StoreSecret(const std::string& key_path, const std::string& name, std::string_view value);
// False when no value is stored under that key and name.
bool LookupSecret(const std::string& key_path, const std::string& name, std::string& value);
// Removes the value from every store; true when none is left.
bool RemoveSecret(const std::string& key_path, const std::string& name);
// Removes every value whose key path is `key_path` or lies below it.
bool RemoveSecretsBelow(const std::string& key_path);

}  // namespace platform
