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
#include "configdata/lcr_device_image.h"
#include "configdata/lcr_timerow.h"

class CCfgArchive;
class CIniFile;

class CLcrSettings;

// Writes the decoded result model of the device image into the LCR part;
// TRUE on success. The LCR model layer registers it once at start-up.
using LcrImageApplier = std::function<bool(CLcrDeviceImage& image, CLcrSettings& settings)>;
void SetLcrImageApplier(LcrImageApplier applier);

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
  CLcrSettings(const CLcrSettings&) = delete;
  CLcrSettings& operator=(const CLcrSettings&) = delete;

  // `version`: the document's device type, which names the image's models.
  void Reset(const CDeviceVersion* version = nullptr);

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);
  // After the device's LCR image was read: decodes it and writes the result
  // into this part. State 1 and TRUE on success; state 2 and FALSE when the
  // image was not read or could not be applied. With `add_special` the special providers follow.
  bool LoadFromImage(bool add_special);
  // Providers 240 to 249, each added once.
  void AddSpecialProviders();

  uint32_t GetState() const { return m_nState; }
  uint32_t SetState(uint32_t state);
  uint8_t* GetImageData() { return m_Image.GetImageData(); }
  size_t GetImageSize() const { return m_Image.GetSize(); }

  uint32_t m_nLcrActive[kPorts];
  std::list<std::string> m_lstProviderNumber;
  std::list<std::string> m_lstProviderName;
  std::list<std::string> m_lstProviderPrefix;
  std::list<std::string> m_lstExtra[2];
  LCR_TIMEROW m_TimeTable[kRows];
  CFlagsTimerTable m_FlagsTimer;
  CLcrDeviceImage m_Image;
  uint32_t m_nState = kStateNone;
  const char* m_pszSection = "LCR";
};
