/*
 * Reads and builds little-endian byte sequences and converts between bytes and hex text. The
 * reader's methods all pass through Need, whose failure sticks, so a caller can read several
 * fields and test ok() once at the end. The wider integers are built from the 16-bit ones, low
 * half first.
 */
#include "simulator/bytes.h"

#include <cctype>

namespace sim {

// pos_ never exceeds size_, so the subtraction cannot wrap, while pos_ + n could for a huge n. A
// failed read leaves pos_ where it was.
bool ByteReader::Need(size_t n) {
  if (!ok_ || size_ - pos_ < n) ok_ = false;
  return ok_;
}

uint8_t ByteReader::U8() {
  if (!Need(1)) return 0;
  return data_[pos_++];
}

uint16_t ByteReader::U16() {
  if (!Need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

uint32_t ByteReader::U32() {
  // Two statements fix the order of the reads; within one expression the compiler could take
  // either half first.
  uint32_t lo = U16();
  uint32_t hi = U16();
  return lo | hi << 16;
}

uint64_t ByteReader::U64() {
  uint64_t lo = U32();
  uint64_t hi = U32();
  return lo | hi << 32;
}

Bytes ByteReader::Take(size_t n) {
  if (!Need(n)) return {};
  Bytes b(data_ + pos_, data_ + pos_ + n);
  pos_ += n;
  return b;
}

Bytes ByteReader::Rest() { return Take(remaining()); }

Bytes ByteReader::Struct() {
  size_t n = U8();
  // FF 2C 01 announces 300 bytes. If the length itself cannot be read, n is 0 and Take still
  // returns {}, because the failure sticks.
  if (n == 0xFF) n = U16();
  return Take(n);
}

ByteWriter& ByteWriter::U8(uint8_t v) {
  out_.push_back(v);
  return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v) {
  out_.push_back(static_cast<uint8_t>(v));
  out_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

ByteWriter& ByteWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v));
  return U16(static_cast<uint16_t>(v >> 16));
}

ByteWriter& ByteWriter::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v));
  return U32(static_cast<uint32_t>(v >> 32));
}

ByteWriter& ByteWriter::Raw(const uint8_t* p, size_t n) {
  out_.insert(out_.end(), p, p + n);
  return *this;
}

ByteWriter& ByteWriter::Struct(const Bytes& content) {
  if (content.size() < 0xFF) {
    U8(static_cast<uint8_t>(content.size()));
  } else {
    U8(0xFF);
    U16(static_cast<uint16_t>(content.size()));
  }
  return Raw(content);
}

std::string ToHex(const Bytes& b) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t v : b) {
    s.push_back(kDigits[v >> 4]);
    s.push_back(kDigits[v & 15]);
  }
  return s;
}

bool FromHex(std::string_view text, Bytes& out) {
  out.clear();
  // Holds the first digit of a pair, or -1 between bytes. "41 0A" gives two bytes, while "4 1" and
  // "410" are refused; out may then hold the bytes before the error.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (high >= 0) return false;
      continue;
    }
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return high < 0;
}

Bytes TextField(std::string_view text, size_t width) {
  Bytes b(width, 0);
  for (size_t i = 0; i < text.size() && i < width; ++i) b[i] = static_cast<uint8_t>(text[i]);
  return b;
}

}  // namespace sim
