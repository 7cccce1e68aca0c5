// Typed values under key paths, in two scopes, on the text store of
// profile_format.h / profile_paths.h: the registry primitives of the profile.
//
// Key paths use '\' between their parts ("Software\Brint\Quarn R 7\General");
// key paths, names and string values are Windows-1252 text. Every primitive
// returns 0 on success and -1 on failure and never throws or shows anything.
// Reads of the machine scope look at the user's machine overlay first, then at
// the system files; writes to the machine scope go to the overlay.
//
// An object may be used by several threads at once: each call works on the
// files alone; the last type and result are kept per object as atomics, so read
// them only where one thread uses the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile_format.h"

class CRegistryAccess {
 public:
  enum Hive : int {
    kCurrentUser = 0,
    kLocalMachine = 1,
    kSystemOnly = 2,  // the system's machine files alone, without the user's overlay (read only)
  };
  static constexpr size_t kStringBufferSize = 260;

  CRegistryAccess() = default;
  virtual ~CRegistryAccess() = default;

  // The text of a value (a value of another type gives its bytes up to the
  // first NUL). -1 when missing or when it does not fit `size` bytes with a
  // terminator; `out` is then unchanged.
  int ReadString(int hive, const std::string& key, const std::string& name, std::string& out,
                 size_t size = kStringBufferSize);
  int WriteString(int hive, const std::string& key, const std::string& name, std::string_view text);
  // The 4-byte value, else `def`.
  uint32_t ReadInt(int hive, const std::string& key, const std::string& name, uint32_t def);
  int WriteInt(int hive, const std::string& key, const std::string& name, uint32_t value);
  // Copies a binary value of at most `n` bytes into `buf`; 0 only for a binary
  // value that fits. A missing key is created, as the registry's open-or-create does.
  int ReadBinary(int hive, const std::string& key, const std::string& name, void* buf, size_t n,
                 size_t* read = nullptr);
  int WriteBinary(int hive, const std::string& key, const std::string& name, const void* buf, size_t n);
  // Deletes a key with every key below it (machine scope: the overlay only).
  int DeleteKey(int hive, const std::string& key);
  // Deletes one value.
  int DeleteValue(int hive, const std::string& key, const std::string& name);

  uint32_t GetLastType() const { return m_nLastType; }
  int32_t GetLastResult() const { return m_nLastResult; }

 private:
  bool Find(int hive, const std::string& key, const std::string& name, platform::ProfileValue& value) const;
  bool KeyExists(int hive, const std::string& key) const;
  int Write(int hive, const std::string& key, const std::string& name, platform::ProfileType type,
            std::string bytes);
  int Done(int result) {
    m_nLastResult = result;
    return result;
  }

  std::atomic<uint32_t> m_nLastType{0};
  std::atomic<int32_t> m_nLastResult{0};
};
