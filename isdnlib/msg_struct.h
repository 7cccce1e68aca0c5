// CAPI struct parameters: the owned struct `CMsgStruct` and the parameter
// classes built on the struct encoding (a length byte 0-254, or 0xFF and a
// 16-bit little-endian length, then the content; empty = the single byte 0).
//
// Value types without shared state; each object belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "isdnlib/capi_types.h"

class CMsgStruct {
 public:
  CMsgStruct() = default;
  CMsgStruct(const BYTE* data, WORD length) { New(reinterpret_cast<const char*>(data), length); }
  virtual ~CMsgStruct() = default;
  CMsgStruct(const CMsgStruct&) = default;
  CMsgStruct& operator=(const CMsgStruct&) = default;

  // Reads the encoded struct at `position` (validated by the codec) and copies
  // its content; false for NULL.
  virtual bool New(CAPIMSG position);
  // The same, reading at most `avail` bytes; false when the struct does not fit.
  bool New(CAPIMSG position, std::size_t avail);
  // Copies `length` bytes; NULL data or length 0 gives an empty struct.
  virtual bool New(const char* data, WORD length);
  // Prefix bytes followed by the text without its NUL; NULL text gives an
  // empty struct; false (and empty) when the total exceeds 65535 bytes.
  virtual bool NewString(const char* text, const BYTE* prefix, std::size_t prefixLength);
  // Copies min(length, size) content bytes; returns the count.
  virtual std::size_t Get(BYTE* buffer, std::size_t size) const;
  // Copies the content from `offset`, at most size - 1 bytes, and a NUL;
  // returns the count including the NUL; 0 when size <= 1 or offset >= length.
  virtual std::size_t GetString(char* buffer, std::size_t size, std::size_t offset = 0) const;

  void Delete() { m_Data.clear(); }
  // Writes the encoded struct (GetEncodedSize() bytes) to `out`.
  void Fill(BYTE* out) const;
  std::vector<BYTE> Encoded() const;
  std::size_t GetEncodedSize() const { return m_Data.size() + (m_Data.size() >= 255 ? 3 : 1); }

  WORD GetLength() const { return static_cast<WORD>(m_Data.size()); }
  bool IsEmpty() const { return m_Data.empty(); }
  const BYTE* GetData() const { return m_Data.empty() ? nullptr : m_Data.data(); }
  const std::vector<BYTE>& Bytes() const { return m_Data; }
  bool operator==(const CMsgStruct& other) const { return m_Data == other.m_Data; }

 protected:
  std::vector<BYTE> m_Data;
};

// Appends the encoded form of a struct with `content` to `out`.
void AppendStruct(std::vector<BYTE>* out, const BYTE* content, std::size_t length);

// A bounded reader over struct contents: every read checks the remaining bytes.
class StructReader {
 public:
  StructReader(const BYTE* data, std::size_t length) : p_(data), n_(length) {}
  bool Word(WORD* v);
  bool Dword(DWORD* v);
  bool Byte(BYTE* v);
  bool Bytes(BYTE* out, std::size_t count);
  // Reads an encoded struct; points `content` at its content.
  bool Struct(const BYTE** content, std::size_t* length);
  std::size_t Remaining() const { return n_ - pos_; }
  std::size_t Position() const { return pos_; }

 private:
  const BYTE* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

enum EB3Resolution : WORD { kB3ResolutionStandard = 0, kB3ResolutionHigh = 1 };
enum EB3Format : WORD { kB3FormatSff = 0 };

class CNcpi : public CMsgStruct {
 public:
  using CMsgStruct::New;
  // X.25: BYTE flags (bit 0 = confirm), group, channel, packet data.
  bool New(bool confirm, BYTE group, BYTE channel, const BYTE* data, WORD length);
  bool New(BYTE flags, BYTE group, BYTE channel, const BYTE* data, WORD length);
  // T.30: WORD rate, resolution, format, pages, struct receiving-station id.
  bool New(WORD rate, EB3Resolution resolution, EB3Format format, WORD pages, const char* id, WORD idLength);
  // T.30 extended: WORD rate, options, format, pages (0), struct id.
  bool New(WORD rate, WORD wOptions, WORD format, const char* id, WORD idLength);
  // Modem: WORD rate, WORD protocol.
  bool New(WORD rate, WORD wProtocol);

  bool GetX25Confirm() const;
  BYTE GetX25Group() const;
  BYTE GetX25Channel() const;
  std::size_t GetX25Data(BYTE* buffer, std::size_t size) const;
  WORD GetRate() const;
  WORD GetResolution() const;
  WORD GetFormat() const;
  WORD GetPages() const;
  std::size_t GetStationId(char* buffer, std::size_t size) const;

 private:
  WORD WordAt(std::size_t offset) const;
};

class CB1Configuration {
 public:
  bool m_bExtended = false;
  WORD m_wMaxBitRate = 0;
  WORD m_wBitsPerCharacter = 0;
  WORD m_wParity = 0;
  WORD m_wStopBits = 0;
  WORD m_wOptions = 0;
  WORD m_wSpeedNegotiation = 0;

  void Build(CMsgStruct* out) const;
  bool Parse(const BYTE* content, std::size_t length);
  bool operator==(const CB1Configuration&) const = default;
};

class CB2Configuration {
 public:
  DWORD m_dwKind = 0;
  BYTE m_bAddressA = 0;
  BYTE m_bAddressB = 0;
  BYTE m_bModuloMode = 0;
  BYTE m_bWindowSize = 0;
  CMsgStruct m_Xid;
  WORD m_wOptions = 0;
  WORD m_wDirection = 0;
  WORD m_wCodeWords = 0;
  WORD m_wMaxStringLength = 0;

  void Build(CMsgStruct* out) const;
  bool Parse(const BYTE* content, std::size_t length);
};

class CB3Configuration {
 public:
  WORD m_wLIC = 0, m_wHIC = 0, m_wLTC = 0, m_wHTC = 0, m_wLOC = 0, m_wHOC = 0;
  WORD m_wModuloMode = 0, m_wWindowSize = 0;
  WORD m_wResolution = 0;
  WORD m_wFormat = 0;
  CMsgStruct m_StationId;
  CMsgStruct m_Headline;
  WORD m_wOptions = 0;

  // Encoded for the B3 protocol it is sent with.
  void Build(CMsgStruct* out, WORD b3Protocol) const;
  bool Parse(const BYTE* content, std::size_t length, WORD b3Protocol);
};

class CBChannelInformation {
 public:
  WORD m_wChannel = 0;  // 0 B, 1 D, 2 neither, 3 allocation, 4 identification
  WORD m_wOperation = 0;
  BYTE m_ChannelMask[31] = {};
  CMsgStruct m_ChannelIdentification;

  void Build(CMsgStruct* out) const;
  bool Parse(const BYTE* content, std::size_t length);
};
