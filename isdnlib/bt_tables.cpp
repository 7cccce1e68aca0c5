/*
 * Turns the content of Bluetooth access-point structs into typed records, keeps them in tables and
 * encodes client entries back into structs. A record's New checks or reads all it needs before it
 * sets its fields, so a refused record leaves the object as it was. The tables build an item first
 * and append it only once it has parsed. The search table also merges by address: the value and
 * the device information for one address can arrive in either order and end up in the same entry.
 */
#include "isdnlib/bt_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "isdnlib/capi_codec.h"
#include "isdnlib/msg_struct.h"

const CBtBDAddress gBtZeroAddress;

bool CBtBDAddress::IsZero() const {
  return *this == CBtBDAddress();
}

// The bytes are stored in reverse of the printed order: 01 02 03 04 05 06 gives
// "06:05:04:03:02:01". Twelve digits, five colons and the NUL fill the 18 characters exactly.
std::string CBtBDAddress::Format() const {
  if (IsZero()) return "";
  char text[18];
  std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", m_Bytes[5], m_Bytes[4], m_Bytes[3],
                m_Bytes[2], m_Bytes[1], m_Bytes[0]);
  return text;
}

bool CBtStatistics::New(const BYTE* p, std::size_t length) {
  // Six address bytes, four words and seven double words make up the 42 bytes, so this one check
  // covers every fixed offset below; bytes after them are ignored.
  if (p == nullptr || length < kRecordSize) return false;
  m_Address.Set(p);
  // The cast restores the sign: 0xFFFC becomes -4.
  m_nTxPower = static_cast<int16_t>(capi::GetWord(p + 6));
  m_nFieldStrength = static_cast<int16_t>(capi::GetWord(p + 8));
  m_wSnr = capi::GetWord(p + 10);
  m_wQuality = capi::GetWord(p + 12);
  m_dwErrorsRx = capi::GetDword(p + 14);
  m_dwErrorsTx = capi::GetDword(p + 18);
  m_dwPacketsRx = capi::GetDword(p + 22);
  m_dwPacketsTx = capi::GetDword(p + 26);
  m_dwBytesRx = capi::GetDword(p + 30);
  m_dwBytesTx = capi::GetDword(p + 34);
  m_dwDuration = capi::GetDword(p + 38);
  return true;
}

int CBtStatisticsTable::Add(const BYTE* content, std::size_t length) {
  auto item = std::make_unique<CBtStatistics>();
  if (!item->New(content, length)) return -1;
  m_Items.push_back(std::move(item));
  return GetSize() - 1;
}

const CBtStatistics* CBtStatisticsTable::GetAt(int n) const {
  return n >= 0 && n < GetSize() ? m_Items[static_cast<std::size_t>(n)].get() : nullptr;
}

namespace {

// The text of a struct's content up to its first NUL.
std::string TextUpToNul(const BYTE* content, std::size_t length) {
  // Without a NUL, find returns the end and the whole content becomes the text.
  const BYTE* end = std::find(content, content + length, 0);
  return std::string(reinterpret_cast<const char*>(content), static_cast<std::size_t>(end - content));
}

}  // namespace

bool CBtBDAddressEntry::New(const BYTE* content, std::size_t length) {
  // Six address bytes and at least the length byte of the name struct.
  if (content == nullptr || length < 7) return false;
  StructReader r(content + 6, length - 6);
  const BYTE* name = nullptr;
  std::size_t n = 0;
  if (!r.Struct(&name, &n)) return false;
  m_Address.Set(content);
  m_strName = TextUpToNul(name, n);
  return true;
}

std::size_t CBtBDAddressEntry::GetEncodedSize() const {
  std::size_t n = m_strName.size() + 1;
  // The largest n that still fits: 65523 + 3 + 6 + 3 = 65535 bytes for the whole entry.
  if (n > 65523) return 0;
  std::size_t inner = n + (n < 255 ? 1 : 3);
  std::size_t content = 6 + inner;
  // Both length prefixes grow from 1 to 3 bytes at 255. A 246-character name gives n 247, inner
  // 248, content 254 and 255 in total; one character more makes the content 255 and the total 258.
  return content + (content < 255 ? 1 : 3);
}

std::vector<BYTE> CBtBDAddressEntry::Encode() const {
  if (GetEncodedSize() == 0) return {};
  std::vector<BYTE> inner(m_strName.begin(), m_strName.end());
  // The NUL counts towards the inner struct's length, which is why GetEncodedSize starts from size
  // + 1.
  inner.push_back(0);
  std::vector<BYTE> content(m_Address.Bytes(), m_Address.Bytes() + 6);
  AppendStruct(&content, inner.data(), inner.size());
  std::vector<BYTE> out;
  AppendStruct(&out, content.data(), content.size());
  return out;
}

CBtBDAddressTable& CBtBDAddressTable::operator=(const CBtBDAddressTable& other) {
  // Without this, RemoveAll would empty the source before it is copied.
  if (this == &other) return *this;
  RemoveAll();
  try {
    for (const auto& item : other.m_Items) m_Items.push_back(std::make_unique<CBtBDAddressEntry>(*item));
  } catch (...) {
    // A copy that fails halfway leaves an empty table, not a partial one; the former entries are
    // gone either way.
    RemoveAll();
    throw;
  }
  return *this;
}

int CBtBDAddressTable::Add(const BYTE* content, std::size_t length) {
  auto item = std::make_unique<CBtBDAddressEntry>();
  if (!item->New(content, length)) return -1;
  m_Items.push_back(std::move(item));
  return GetSize() - 1;
}

int CBtBDAddressTable::Add(const CBtBDAddressEntry& entry) {
  m_Items.push_back(std::make_unique<CBtBDAddressEntry>(entry));
  return GetSize() - 1;
}

const CBtBDAddressEntry* CBtBDAddressTable::GetAt(int n) const {
  return n >= 0 && n < GetSize() ? m_Items[static_cast<std::size_t>(n)].get() : nullptr;
}

bool CBtBDAddressTable::RemoveAt(int n) {
  if (n < 0 || n >= GetSize()) return false;
  // Later entries move down by one index, while pointers to them from GetAt stay valid because
  // each entry is its own heap object.
  m_Items.erase(m_Items.begin() + n);
  return true;
}

bool CBtDeviceInformation::Parse(const BYTE* content, std::size_t length, bool local) {
  // Four bytes cover both words, so the two reads below need no check of their own.
  if (content == nullptr || length < 4) return false;
  StructReader r(content, length);
  WORD info = 0, bterror = 0;
  r.Word(&info);
  r.Word(&bterror);
  // A nonzero info ends the record here: only the two codes are taken over, and address, name and
  // versions keep their earlier values.
  if (info != 0) {
    m_wInfo = info;
    m_wBtError = bterror;
    return true;
  }
  // Collects the fields until the last read has succeeded; it is the local type so that it also
  // has room for the two trailing version words.
  CBtLocalDeviceInformation v;
  BYTE address[6];
  const BYTE* name = nullptr;
  const BYTE* text = nullptr;
  std::size_t nameLength = 0, textLength = 0;
  if (!r.Bytes(address, 6) || !r.Struct(&name, &nameLength) || !r.Dword(&v.m_dwValue1) ||
      !r.Dword(&v.m_dwValue2) || !r.Word(&v.m_wLmpVersion) || !r.Word(&v.m_wLmpSubversion) ||
      !r.Word(&v.m_wValue3) || !r.Word(&v.m_wValue4) || !r.Word(&v.m_wValue5) ||
      !r.Struct(&text, &textLength)) {
    return false;
  }
  if (local && (!r.Word(&v.m_wHciVersion) || !r.Word(&v.m_wFirmwareVersion))) return false;
  m_wInfo = 0;
  m_wBtError = bterror;
  m_Address.Set(address);
  m_strName = TextUpToNul(name, nameLength);
  m_dwValue1 = v.m_dwValue1;
  m_dwValue2 = v.m_dwValue2;
  m_wLmpVersion = v.m_wLmpVersion;
  m_wLmpSubversion = v.m_wLmpSubversion;
  m_wValue3 = v.m_wValue3;
  m_wValue4 = v.m_wValue4;
  m_wValue5 = v.m_wValue5;
  m_strText = TextUpToNul(text, textLength);
  if (local) {
    // The cast holds only for a CBtLocalDeviceInformation, so `local` may be true only when that
    // class's New calls.
    auto* self = static_cast<CBtLocalDeviceInformation*>(this);
    self->m_wHciVersion = v.m_wHciVersion;
    self->m_wFirmwareVersion = v.m_wFirmwareVersion;
  }
  return true;
}

bool CBtDeviceInformation::New(const BYTE* content, std::size_t length) {
  return Parse(content, length, false);
}

bool CBtLocalDeviceInformation::New(const BYTE* content, std::size_t length) {
  return Parse(content, length, true);
}

std::string CBtLocalDeviceInformation::GetHciVersionText() const {
  if (m_wHciVersion == 0) return "1.0B";
  if (m_wHciVersion == 1) return "1.1";
  return "";
}

std::string CBtLocalDeviceInformation::GetFirmwareVersionText() const {
  char text[16];
  // High and low byte are printed in decimal: 0x0C0A gives "01.12.10".
  std::snprintf(text, sizeof(text), "01.%02hu.%02hu", static_cast<unsigned short>(m_wFirmwareVersion >> 8),
                static_cast<unsigned short>(m_wFirmwareVersion & 0xFF));
  return text;
}

int CBtSearchTable::Add(const BYTE* content, std::size_t length) {
  if (content == nullptr || length < 10) return -1;
  CBtBDAddress address(content);
  DWORD value = capi::GetDword(content + 6);
  // A known address returns -1 just as a refused record does, since no entry was appended; the
  // value is filled in only while it is still 0.
  if (CBtSearchEntry* present = Find(address)) {
    if (present->m_dwValue == 0) present->m_dwValue = value;
    return -1;
  }
  // Find returns null for the zero address too, so it must be turned away separately.
  if (address.IsZero()) return -1;
  auto entry = std::make_unique<CBtSearchEntry>();
  entry->m_Address = address;
  entry->m_dwValue = value;
  m_Items.push_back(std::move(entry));
  return GetSize() - 1;
}

int CBtSearchTable::Add(const CBtDeviceInformation& info) {
  if (info.m_Address.IsZero()) return 0;
  CBtSearchEntry* entry = Find(info.m_Address);
  if (entry == nullptr) {
    auto fresh = std::make_unique<CBtSearchEntry>();
    fresh->m_Address = info.m_Address;
    // Taken before the move; the entry itself stays in place when the vector grows. Its value
    // stays 0, so a later record for this address can still supply it.
    entry = fresh.get();
    m_Items.push_back(std::move(fresh));
  }
  // Replaces earlier information. The copy is of the base type, so the version words of a local
  // device are dropped.
  entry->m_pInfo = std::make_unique<CBtDeviceInformation>(info);
  return 1;
}

CBtSearchEntry* CBtSearchTable::Find(const CBtBDAddress& address) {
  if (address.IsZero()) return nullptr;
  for (auto& item : m_Items) {
    if (item->m_Address == address) return item.get();
  }
  return nullptr;
}

CBtSearchEntry* CBtSearchTable::GetAt(int n) {
  return n >= 0 && n < GetSize() ? m_Items[static_cast<std::size_t>(n)].get() : nullptr;
}
