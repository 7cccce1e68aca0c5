// Little-endian byte helpers for the simulator: a bounded reader for outside
// input (every read checks the remaining length first) and an appending writer,
// both with the CAPI struct rule (a length byte 0..254, or 0xFF and a 16-bit
// length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const Bytes& b) : data_(b.data()), size_(b.size()) {}

  bool ok() const { return ok_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  size_t position() const { return pos_; }

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  // A CAPI struct's content; an empty struct and a failed read both give {}.
  Bytes Struct();
  Bytes Take(size_t n);
  Bytes Rest();

 private:
  bool Need(size_t n);
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  ByteWriter& U8(uint8_t v);
  ByteWriter& U16(uint16_t v);
  ByteWriter& U32(uint32_t v);
  ByteWriter& U64(uint64_t v);
  ByteWriter& Raw(const uint8_t* p, size_t n);
  ByteWriter& Raw(const Bytes& b) { return Raw(b.data(), b.size()); }
  // Writes `content` as one CAPI struct.
  ByteWriter& Struct(const Bytes& content);
  const Bytes& bytes() const { return out_; }
  Bytes Take() { return std::move(out_); }

 private:
  Bytes out_;
};

std::string ToHex(const Bytes& b);
// Parses hex digits (blanks allowed between bytes); false on any other input.
bool FromHex(std::string_view text, Bytes& out);
// A fixed-width, zero-padded character field from a text (cut to `width`).
Bytes TextField(std::string_view text, size_t width);

}  // namespace sim
