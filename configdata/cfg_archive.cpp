/*
 * Converts numbers, strings and lists to a little-endian byte stream and back. The writers append
 * to out_, while the readers draw on Take, the one place that checks bounds and moves pos_. Values
 * carry no type tags, so they must be read in the order in which they were written.
 */
#include "configdata/cfg_archive.h"

#include <cstring>

#include "platform/codepage.h"

uint32_t gnFileVersion = CCfgArchive::kCurrentVersion;

void CCfgArchive::WriteInt(uint32_t value) {
  // Low byte first, whatever the host's order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void CCfgArchive::WriteByte(uint8_t value) {
  out_.push_back(static_cast<char>(value));
}

void CCfgArchive::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void CCfgArchive::WriteFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteInt(bits);
}

void CCfgArchive::WriteRaw(const void* data, size_t size) {
  out_.append(static_cast<const char*>(data), size);
}

void CCfgArchive::WriteString(std::string_view text) {
  const size_t n = text.size();
  // The prefix grows with the length: 254 takes the one byte FE, 300 takes FF 2C 01, and from
  // 65534 on three FF bytes precede a four-byte length. The middle form stops at 0xFFFD because
  // ReadLength takes 0xFFFE as its UTF-16 marker.
  if (n < 0xFF) {
    WriteByte(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    WriteByte(0xFF);
    WriteByte(static_cast<uint8_t>(n & 0xFF));
    WriteByte(static_cast<uint8_t>(n >> 8));
  } else {
    WriteByte(0xFF);
    WriteByte(0xFF);
    WriteByte(0xFF);
    WriteInt(static_cast<uint32_t>(n));
  }
  out_.append(text);
}

void CCfgArchive::WriteStringList(const std::list<std::string>& list) {
  WriteInt(static_cast<uint32_t>(list.size()));
  for (const auto& s : list) WriteString(s);
}

const uint8_t* CCfgArchive::Take(size_t n) {
  // Compared with what remains, not added to pos_, so a huge n cannot wrap around. Nothing is
  // consumed when this throws.
  if (n > Remaining()) throw CCfgArchiveException("unexpected end of file");
  const uint8_t* p = reinterpret_cast<const uint8_t*>(in_.data()) + pos_;
  pos_ += n;
  return p;
}

uint32_t CCfgArchive::ReadInt() {
  const uint8_t* p = Take(4);
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint8_t CCfgArchive::ReadByte() {
  return *Take(1);
}

double CCfgArchive::ReadDouble() {
  const uint8_t* p = Take(8);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

float CCfgArchive::ReadFloat() {
  const uint32_t bits = ReadInt();
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void CCfgArchive::ReadRaw(void* data, size_t size) {
  std::memcpy(data, Take(size), size);
}

size_t CCfgArchive::ReadLength(bool& utf16) {
  const uint8_t b = ReadByte();
  if (b < 0xFF) return b;
  const uint8_t* w = Take(2);
  const uint16_t word = static_cast<uint16_t>(w[0] | (w[1] << 8));
  if (word == 0xFFFE) {
    // UTF-16 marker: the length in characters follows in the same form.
    if (utf16) throw CCfgArchiveException("bad string length");
    utf16 = true;
    // The flag now set lets the marker occur only once, which bounds the recursion. FF FE FF 03
    // means three UTF-16 characters.
    return ReadLength(utf16);
  }
  if (word < 0xFFFF) return word;
  return ReadInt();
}

std::string CCfgArchive::ReadString() {
  bool utf16 = false;
  const size_t n = ReadLength(utf16);
  if (utf16) {
    // Dividing the remainder avoids an overflow in 2 * n.
    if (n > Remaining() / 2) throw CCfgArchiveException("unexpected end of file");
    const uint8_t* p = Take(2 * n);
    return platform::Utf16LeToCp1252(std::string_view(reinterpret_cast<const char*>(p), 2 * n));
  }
  const uint8_t* p = Take(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

void CCfgArchive::ReadStringList(std::list<std::string>& list) {
  list.clear();
  const uint32_t count = ReadInt();
  // Every string takes at least its one-byte prefix.
  if (count > Remaining()) throw CCfgArchiveException("bad list count");
  for (uint32_t i = 0; i < count; ++i) list.push_back(ReadString());
}
