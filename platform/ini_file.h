// Reader for INI text files with the semantics of the Windows profile-string
// functions: section and key names compare case-insensitively, blanks around
// names and values are dropped, a value in matching quotes loses them, lines
// starting with ';' are comments, a missing key gives the default (its
// trailing blanks dropped), every result is cut to its buffer size minus one.
// The first occurrence of a section and of a key counts. Text is bytes
// (Windows-1252) as the file holds them.
//
// The file is read once, at construction; a missing or unreadable file reads
// as empty, so every key gives its default. Owned by its creator; one thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CIniFile {
 public:
  static constexpr size_t kMaxPath = 260;
  static constexpr size_t kValueBuffer = 260;
  // Larger files are not read (no INI file of this system comes near).
  static constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

  // An empty section name means the system's country abbreviation.
  CIniFile(const std::string& path, const std::string& section, const std::string& country_abbrev = "DEU");
  virtual ~CIniFile() = default;

  // Replaces what was read by `text`, as if the file held it.
  void LoadText(std::string text);
  // The file could be read (a missing file reads as empty).
  bool IsOpened() const { return m_bOpened; }

  void SetSection(const std::string& section);
  const std::string& GetSection() const { return m_szSection; }

  // The key's value with `value` as default (at most 259 characters). An
  // empty result returns FALSE and leaves `value`.
  bool GetString(const char* key, std::string& value);
  // Into a buffer of `size` bytes, the buffer's text as default; TRUE when
  // the result is not empty.
  bool GetStringBuf(const char* key, char* buffer, size_t size);
  int32_t GetInt(const char* key, int32_t default_value) const;
  // Bytes from pairs of hex digits (at most 2n characters read); -1 and no
  // change for an empty value.
  int32_t GetHexBytes(const char* key, uint8_t* bytes, int n) const;
  // Up to n comma-separated decimal values, each modulo 256; -1 and no change
  // for an empty value. Values missing at the end keep their current value.
  int32_t GetIntList(const char* key, int32_t* values, int n) const;
  int32_t GetIntList4(const char* key, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) const;
  // "Emergency Call <i>": label and number from "label,number"; falls back to
  // the section "Default" only while no key was found in the current section.
  bool GetEmergencyCall(int i, std::string& label, std::string& number);

  // The raw profile-string read: `key` in `section`, or `default_value`, cut
  // to `size` - 1 characters.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view default_value,
                         size_t size = kValueBuffer) const;
  bool HasKey(std::string_view section, std::string_view key) const;

 private:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  void Load();
  const Entries* FindSection(std::string_view section) const;

  std::string m_szPath;
  std::string m_szSection;
  std::vector<std::pair<std::string, Entries>> m_Sections;
  bool m_bFoundInSection = false;
  bool m_bOpened = false;
};

// The document's INI reader (CSettings::ImportIni replaces it); null until the
// first import. The parts' INI readers all use this one object.
extern std::unique_ptr<CIniFile> gpIniFile;
