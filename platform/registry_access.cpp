/*
 * Gives registry-style access to the profile files. A hive number selects the files: reads go
 * through the list from ReadPaths and take the first file that holds the value, while writes and
 * deletes change the single file from WritePath. Each read loads its files afresh and each change
 * goes through ProfileFile::Update, so no content is cached here and an open batch on the thread
 * is respected. The calls also leave the type of the last value found in m_nLastType.
 */
#include "platform/registry_access.h"

#include <cstring>
#include <vector>

#include "platform/profile_file.h"
#include "platform/profile_paths.h"

namespace {

using platform::ProfileData;
using platform::ProfileFile;
using platform::ProfileType;
using platform::ProfileValue;

// The order is the precedence, since Find stops at the first hit. An unknown hive gives no paths,
// so reads from it find nothing.
std::vector<std::string> ReadPaths(int hive) {
  switch (hive) {
    case CRegistryAccess::kCurrentUser:
      return {platform::UserProfilePath()};
    case CRegistryAccess::kLocalMachine: {
      std::vector<std::string> paths{platform::MachineOverlayPath()};
      for (auto& p : platform::MachineProfilePaths()) paths.push_back(std::move(p));
      return paths;
    }
    case CRegistryAccess::kSystemOnly:
      return platform::MachineProfilePaths();
    default:
      return {};
  }
}

// The file a write to `hive` goes to; "" for a read-only scope.
std::string WritePath(int hive) {
  if (hive == CRegistryAccess::kCurrentUser) return platform::UserProfilePath();
  if (hive == CRegistryAccess::kLocalMachine) return platform::MachineOverlayPath();
  return std::string();
}

}  // namespace

bool CRegistryAccess::Find(int hive, const std::string& key, const std::string& name,
                           ProfileValue& value) const {
  for (const std::string& path : ReadPaths(hive)) {
    ProfileData data;
    // A file that cannot be read is passed over like one without the value, so a later file may
    // still answer.
    if (!ProfileFile(path).Load(data)) continue;
    const auto s = data.find(key);
    if (s == data.end()) continue;
    const auto v = s->second.find(name);
    if (v == s->second.end()) continue;
    value = v->second;
    return true;
  }
  return false;
}

bool CRegistryAccess::KeyExists(int hive, const std::string& key) const {
  for (const std::string& path : ReadPaths(hive)) {
    ProfileData data;
    if (ProfileFile(path).Load(data) && data.count(key)) return true;
  }
  return false;
}

int CRegistryAccess::ReadString(int hive, const std::string& key, const std::string& name, std::string& out,
                                size_t size) {
  ProfileValue v;
  if (!Find(hive, key, name, v)) return Done(-1);
  m_nLastType = static_cast<uint32_t>(v.type);
  // The text ends at the first NUL byte, or takes all bytes when there is none.
  std::string text = v.bytes.substr(0, v.bytes.find('\0'));
  // `size` counts a terminating NUL: five characters need a size of 6. Zero is tested first
  // because size - 1 would wrap around. Text that is too long is refused, not cut, and `out` keeps
  // its content.
  if (size == 0 || text.size() > size - 1) return Done(-1);
  out = std::move(text);
  return Done(0);
}

int CRegistryAccess::Write(int hive, const std::string& key, const std::string& name, ProfileType type,
                           std::string bytes) {
  const std::string path = WritePath(hive);
  // Refused before the file is locked; FormatProfile would reject the whole update for such a key
  // anyway.
  if (path.empty() || !platform::IsValidKeyPath(key)) return Done(-1);
  const bool ok = ProfileFile(path).Update([&](ProfileData& data) {
    ProfileValue v;
    v.type = type;
    // Moving out of the captured text is fine because Update runs the change at most once.
    v.bytes = std::move(bytes);
    data[key][name] = std::move(v);
    return true;
  });
  return Done(ok ? 0 : -1);
}

int CRegistryAccess::WriteString(int hive, const std::string& key, const std::string& name,
                                 std::string_view text) {
  return Write(hive, key, name, ProfileType::kString, std::string(text));
}

uint32_t CRegistryAccess::ReadInt(int hive, const std::string& key, const std::string& name, uint32_t def) {
  uint32_t result = def;
  ProfileValue v;
  // The length decides, not the type: a four-byte binary value is read as a number too, and other
  // lengths give `def`.
  if (Find(hive, key, name, v) && v.bytes.size() == 4) {
    m_nLastType = static_cast<uint32_t>(v.type);
    result = 0;
    for (size_t i = 0; i < 4; ++i)
      result |= static_cast<uint32_t>(static_cast<unsigned char>(v.bytes[i])) << (8 * i);
  }
  // Holds the number read, or the default, and not a 0 or -1 status as the other calls return.
  m_nLastResult = static_cast<int32_t>(result);
  return result;
}

int CRegistryAccess::WriteInt(int hive, const std::string& key, const std::string& name, uint32_t value) {
  std::string bytes(4, '\0');
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return Write(hive, key, name, ProfileType::kDword, std::move(bytes));
}

int CRegistryAccess::ReadBinary(int hive, const std::string& key, const std::string& name, void* buf,
                                size_t n, size_t* read) {
  if (read) *read = 0;
  ProfileValue v;
  if (!Find(hive, key, name, v)) {
    const std::string path = WritePath(hive);
    // A miss creates the key as an empty section when no file of the scope has it, though the read
    // still fails. The KeyExists test saves rewriting the file at each further miss; the read-only
    // scope has no write path and is left alone.
    if (!path.empty() && platform::IsValidKeyPath(key) && !KeyExists(hive, key)) {
      ProfileFile(path).Update([&](ProfileData& data) {
        // Creates the section if absent and leaves one alone that another writer added in the
        // meantime.
        data[key];
        return true;
      });
    }
    return Done(-1);
  }
  m_nLastType = static_cast<uint32_t>(v.type);
  // A value larger than the buffer is refused, not cut. The type is recorded before this, so the
  // caller can see what was found.
  if (v.type != ProfileType::kBinary || v.bytes.size() > n) return Done(-1);
  if (!v.bytes.empty()) std::memcpy(buf, v.bytes.data(), v.bytes.size());
  if (read) *read = v.bytes.size();
  return Done(0);
}

int CRegistryAccess::WriteBinary(int hive, const std::string& key, const std::string& name, const void* buf,
                                 size_t n) {
  // A null buffer is accepted with a length of zero and stores an empty value.
  if (!buf && n) return Done(-1);
  return Write(hive, key, name, ProfileType::kBinary,
               n ? std::string(static_cast<const char*>(buf), n) : std::string());
}

// Removes the key and those below it from the writable file only. For kLocalMachine that is the
// user's overlay, so the same key in a system file shows through again. A key that was not there
// still counts as deleted.
int CRegistryAccess::DeleteKey(int hive, const std::string& key) {
  const std::string path = WritePath(hive);
  if (path.empty() || key.empty()) return Done(-1);
  const bool ok = ProfileFile(path).Update([&](ProfileData& data) {
    for (auto it = data.begin(); it != data.end();) {
      // erase returns the next element, which keeps the walk valid while entries disappear.
      it = platform::IsKeyAtOrBelow(it->first, key) ? data.erase(it) : std::next(it);
    }
    return true;
  });
  return Done(ok ? 0 : -1);
}

int CRegistryAccess::DeleteValue(int hive, const std::string& key, const std::string& name) {
  const std::string path = WritePath(hive);
  if (path.empty()) return Done(-1);
  const bool ok = ProfileFile(path).Update([&](ProfileData& data) {
    const auto s = data.find(key);
    // The section stays even when its last value goes, and a missing section or name still counts
    // as success.
    if (s != data.end()) s->second.erase(name);
    return true;
  });
  return Done(ok ? 0 : -1);
}
