// One FlagsTimer value per LCR area (64). Plain value type; owner serialises
// access.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CFlagsTimerTable {
 public:
  static constexpr int kAreas = 64;
  static constexpr size_t kBytes = kAreas * 4;

  CFlagsTimerTable() = default;
  virtual ~CFlagsTimerTable() = default;
  CFlagsTimerTable(const CFlagsTimerTable&) = default;
  CFlagsTimerTable& operator=(const CFlagsTimerTable&) = default;

  void Copy(const CFlagsTimerTable& other) { m_nValue = other.m_nValue; }
  uint32_t Get(int i) const { return i >= 0 && i < kAreas ? m_nValue[i] : 0; }
  // 255 is stored as 0; areas of 64 and above are ignored.
  void Set(int i, uint32_t value);
  void Clear() { m_nValue.fill(0); }

  // The archived form: 64 little-endian u32 (256 bytes).
  std::array<uint8_t, kBytes> ToBytes() const;
  void FromBytes(const uint8_t bytes[kBytes]);

 private:
  std::array<uint32_t, kAreas> m_nValue{};
};
