// The LCR part of the configuration document (section "LCR"): per-port LCR
// switch, provider lists, 64 time rows, the FlagsTimer table and the device's
// 64 KB LCR image with the state of its conversion. Owned by the document; the
// owner serialises access.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "configdata/flags_timer_table.h"
#include "configdata/lcr_timerow.h"

class CLcrSettings;

// The device's LCR image as read from the device. Decoding it into the LCR
// model belongs to the image decoder, which registers itself here.
class CLcrImageBuffer {
 public:
  static constexpr size_t kImageSize = 65536;
  // Decodes `image` and writes the result into `settings`; TRUE on success.
  using Decoder = std::function<bool(const uint8_t* image, size_t size, CLcrSettings& settings)>;

  CLcrImageBuffer() : m_abImage(kImageSize, 0) {}

  void Reset();
  bool IsRead() const { return m_bRead; }
  void SetRead(bool read) { m_bRead = read; }
  uint8_t* Data() { return m_abImage.data(); }
  const uint8_t* Data() const { return m_abImage.data(); }

  // Process-wide decoder (set once at start-up); none registered: decoding fails.
  static void SetDecoder(Decoder decoder);
  static const Decoder& GetDecoder();

 private:
  std::vector<uint8_t> m_abImage;
  bool m_bRead = false;
};

// Parses an INI time value "name,id,24 weekday cells,24 weekend cells" into a
// row (name at most 30 characters, id 2, each cell 3). Missing fields stay empty.
void ParseZeitEntry(LCR_TIMEROW& row, std::string_view text);

class CLcrSettings {
 public:
  static constexpr int kPorts = 4;
  static constexpr int kRows = 64;
  enum : uint32_t { kStateNone = 0, kStateConverted = 1, kStateFailed = 2 };

  CLcrSettings() { Reset(); }
  virtual ~CLcrSettings() = default;
  CLcrSettings(const CLcrSettings&) = default;
  CLcrSettings& operator=(const CLcrSettings&) = default;

  void Reset();
  // After the device's LCR image was read: decodes it into this part. State 1
  // and TRUE on success; state 2 and FALSE when the image was not read or
  // could not be decoded. With `add_special` the special providers follow.
  bool LoadFromImage(bool add_special);
  // Providers 240 to 249, each added once.
  void AddSpecialProviders();

  uint32_t GetState() const { return m_nState; }
  uint32_t SetState(uint32_t state);
  uint8_t* GetImageData() { return m_Image.Data(); }
  size_t GetImageSize() const { return CLcrImageBuffer::kImageSize; }

  uint32_t m_nLcrActive[kPorts];
  std::list<std::string> m_lstProviderNumber;
  std::list<std::string> m_lstProviderName;
  std::list<std::string> m_lstProviderPrefix;
  std::list<std::string> m_lstExtra[2];
  LCR_TIMEROW m_TimeTable[kRows];
  CFlagsTimerTable m_FlagsTimer;
  CLcrImageBuffer m_Image;
  uint32_t m_nState = kStateNone;
  const char* m_pszSection = "LCR";
};
