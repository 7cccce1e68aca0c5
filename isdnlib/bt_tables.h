// The Bluetooth access point's records: addresses, connection statistics,
// accepted clients, device information, global settings and search results.
// Every parser reads within the struct content it is given.
//
// Value types and tables owned by the access-point object; owner's thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "isdnlib/capi_types.h"

class CBtBDAddress {
 public:
  CBtBDAddress() = default;
  explicit CBtBDAddress(const BYTE* bytes) { Set(bytes); }
  void Clear() { std::fill(m_Bytes, m_Bytes + 6, 0); }
  void Set(const BYTE* bytes) { std::copy(bytes, bytes + 6, m_Bytes); }
  const BYTE* Bytes() const { return m_Bytes; }
  bool IsZero() const;
  bool operator==(const CBtBDAddress& other) const { return std::equal(m_Bytes, m_Bytes + 6, other.m_Bytes); }
  // "%02X:...", byte 5 first; the zero address gives an empty text.
  std::string Format() const;

 private:
  BYTE m_Bytes[6] = {};
};

extern const CBtBDAddress gBtZeroAddress;

class CBtStatistics {
 public:
  static constexpr std::size_t kRecordSize = 42;
  // Reads the first 42 bytes of a record; false when it is shorter.
  bool New(const BYTE* content, std::size_t length);

  CBtBDAddress m_Address;
  int16_t m_nTxPower = 0;
  int16_t m_nFieldStrength = 0;
  WORD m_wSnr = 0;
  WORD m_wQuality = 0;
  DWORD m_dwErrorsRx = 0, m_dwErrorsTx = 0;
  DWORD m_dwPacketsRx = 0, m_dwPacketsTx = 0;
  DWORD m_dwBytesRx = 0, m_dwBytesTx = 0;
  DWORD m_dwDuration = 0;
};

class CBtStatisticsTable {
 public:
  // Appends a record from one struct's content; its index, or -1 when it is
  // shorter than a record.
  int Add(const BYTE* content, std::size_t length);
  const CBtStatistics* GetAt(int n) const;
  int GetSize() const { return static_cast<int>(m_Items.size()); }
  void RemoveAll() { m_Items.clear(); }

 private:
  std::vector<std::unique_ptr<CBtStatistics>> m_Items;
};

class CBtBDAddressEntry {
 public:
  CBtBDAddressEntry() = default;
  CBtBDAddressEntry(const CBtBDAddress& address, std::string name)
      : m_Address(address), m_strName(std::move(name)) {}
  // From one entry struct's content: 6 address bytes, then a struct holding
  // the name and a NUL; false when shorter than 7 bytes or the inner struct
  // runs past the content.
  bool New(const BYTE* content, std::size_t length);
  // The encoded entry struct; empty when the name is too long.
  std::vector<BYTE> Encode() const;
  // name + 9, + 11 or + 13 bytes; 0 when it cannot be encoded.
  std::size_t GetEncodedSize() const;

  CBtBDAddress m_Address;
  std::string m_strName;
};

class CBtBDAddressTable {
 public:
  CBtBDAddressTable() = default;
  CBtBDAddressTable(const CBtBDAddressTable& other) { *this = other; }
  CBtBDAddressTable& operator=(const CBtBDAddressTable& other);

  int Add(const BYTE* content, std::size_t length);
  int Add(const CBtBDAddressEntry& entry);
  const CBtBDAddressEntry* GetAt(int n) const;
  bool RemoveAt(int n);
  void RemoveAll() { m_Items.clear(); }
  int GetSize() const { return static_cast<int>(m_Items.size()); }

 private:
  std::vector<std::unique_ptr<CBtBDAddressEntry>> m_Items;
};

class CBtDeviceInformation {
 public:
  virtual ~CBtDeviceInformation() = default;
  // Parses the record; on failure the fields keep their previous values.
  virtual bool New(const BYTE* content, std::size_t length);

  WORD m_wInfo = 0;
  WORD m_wBtError = 0;
  CBtBDAddress m_Address;
  std::string m_strName;
  DWORD m_dwValue1 = 0, m_dwValue2 = 0;
  WORD m_wLmpVersion = 0;
  WORD m_wLmpSubversion = 0;
  WORD m_wValue3 = 0, m_wValue4 = 0, m_wValue5 = 0;
  std::string m_strText;

 protected:
  // Reads the common part; `reader` continues after it.
  bool Parse(const BYTE* content, std::size_t length, bool local);
};

class CBtLocalDeviceInformation : public CBtDeviceInformation {
 public:
  bool New(const BYTE* content, std::size_t length) override;
  std::string GetHciVersionText() const;
  std::string GetFirmwareVersionText() const;

  WORD m_wHciVersion = 0;
  WORD m_wFirmwareVersion = 0;
};

struct CBtGlobalSettings {
  DWORD m_dwVisibility = 0xFFFFFFFF;
  bool m_bAcceptAll = true;
  bool m_bIsdnAllowed = true;
};

class CBtSearchEntry {
 public:
  CBtBDAddress m_Address;
  DWORD m_dwValue = 0;
  std::unique_ptr<CBtDeviceInformation> m_pInfo;
};

class CBtSearchTable {
 public:
  // Appends an entry from a struct of at least 10 bytes unless its address is
  // present (then only a zero value is replaced and -1 returned).
  int Add(const BYTE* content, std::size_t length);
  // Attaches a copy of the information to the entry with its address (a new
  // entry when none); 1, or 0 for the zero address.
  int Add(const CBtDeviceInformation& info);
  CBtSearchEntry* Find(const CBtBDAddress& address);
  CBtSearchEntry* GetAt(int n);
  int GetSize() const { return static_cast<int>(m_Items.size()); }
  void RemoveAll() { m_Items.clear(); }

 private:
  std::vector<std::unique_ptr<CBtSearchEntry>> m_Items;
};
