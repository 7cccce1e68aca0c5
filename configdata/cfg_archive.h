// The byte stream of the configuration file: little-endian numbers, strings
// with a length prefix in Windows-1252, string lists with a count. Reading is
// bounded by the data: a length or count that runs past the end throws
// CCfgArchiveException, so a damaged file never allocates more than its size.
#pragma once

#include <cstdint>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>

class CCfgArchiveException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The version of the configuration file read last (10 after a write).
extern uint32_t gnFileVersion;

class CCfgArchive {
 public:
  enum Mode { kStore, kLoad };
  // The version this system writes.
  static constexpr uint32_t kCurrentVersion = 10;

  // A storing archive that collects the bytes.
  CCfgArchive() : mode_(kStore) {}
  // A loading archive over `data`, which must outlive it.
  explicit CCfgArchive(std::string_view data) : mode_(kLoad), in_(data) {}
  // A temporary would not outlive the archive.
  explicit CCfgArchive(std::string&&) = delete;

  bool IsStoring() const { return mode_ == kStore; }
  bool IsLoading() const { return mode_ == kLoad; }
  const std::string& Bytes() const { return out_; }
  size_t Remaining() const { return in_.size() - pos_; }
  // The file's version, which the parts' readers test (kCurrentVersion when
  // storing).
  uint32_t GetVersion() const { return version_; }
  void SetVersion(uint32_t version) { version_ = version; }

  void WriteInt(uint32_t value);
  void WriteByte(uint8_t value);
  void WriteDouble(double value);
  void WriteFloat(float value);
  void WriteRaw(const void* data, size_t size);
  void WriteString(std::string_view text);
  void WriteStringList(const std::list<std::string>& list);

  uint32_t ReadInt();
  int32_t ReadSignedInt() { return static_cast<int32_t>(ReadInt()); }
  uint8_t ReadByte();
  double ReadDouble();
  float ReadFloat();
  void ReadRaw(void* data, size_t size);
  std::string ReadString();
  // Empties the list first, then appends.
  void ReadStringList(std::list<std::string>& list);

  // Reads or writes, as the archive's mode says.
  void Int(uint32_t& v) { IsStoring() ? WriteInt(v) : void(v = ReadInt()); }
  void Int(int32_t& v) { IsStoring() ? WriteInt(static_cast<uint32_t>(v)) : void(v = ReadSignedInt()); }
  void Byte(uint8_t& v) { IsStoring() ? WriteByte(v) : void(v = ReadByte()); }
  void Double(double& v) { IsStoring() ? WriteDouble(v) : void(v = ReadDouble()); }
  void Float(float& v) { IsStoring() ? WriteFloat(v) : void(v = ReadFloat()); }
  void Raw(void* data, size_t size) { IsStoring() ? WriteRaw(data, size) : ReadRaw(data, size); }
  void String(std::string& s) { IsStoring() ? WriteString(s) : void(s = ReadString()); }
  void StringList(std::list<std::string>& l) { IsStoring() ? WriteStringList(l) : ReadStringList(l); }

 private:
  const uint8_t* Take(size_t n);
  size_t ReadLength(bool& utf16);

  Mode mode_;
  std::string out_;
  std::string_view in_;
  size_t pos_ = 0;
  uint32_t version_ = kCurrentVersion;
};
