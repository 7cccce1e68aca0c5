/*
 * Turns the binary LCR table read from a device back into an editable LCR document. The table
 * holds only digits and numbers, so names come from a reference document, with generated ones for
 * unnamed providers and zones. Decode fills the reference, clears the result and then decodes the
 * image into it; ApplyToSettings saves that result.
 */
#include "configdata/lcr_device_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "configdata/device_version.h"
#include "configdata/lcr_compiler.h"

namespace {

using namespace lcr_table;

constexpr size_t kMaxNumberDigits = 20;
constexpr size_t kMaxPredialChars = 22;

struct TreeWalk {
  const std::vector<uint8_t>& image;
  CLcrFile& result;
  const CLcrFile& reference;
  std::vector<bool> visited;

  // Needs an image of at least kTreeOffset bytes, or the subtraction wraps; DecodeLcrImage checks
  // this first. A partial node at the end is not counted.
  size_t NodeCount() const { return (image.size() - kTreeOffset) / kNodeBytes; }

  void Visit(size_t node, const std::string& number) {
    // The visited mark ends loops in a damaged tree; a node reached by two paths is reported only
    // under the first number.
    if (number.size() > kMaxNumberDigits || node >= NodeCount() || visited[node]) return;
    visited[node] = true;
    const uint8_t* p = &image[kTreeOffset + kNodeBytes * node];
    if (p[0] < kNoArea) {
      std::string name;
      reference.FindAreaName(number, name);
      result.AddArea(name, number, p[0]);
    }
    for (int d = 0; d < 10; ++d) {
      // Child indexes are stored low byte first from byte 1: digit 3 uses bytes 7 and 8. Both 0
      // (the root) and 0xFFFF mean no child.
      const uint16_t child = static_cast<uint16_t>(p[1 + 2 * d] | (p[2 + 2 * d] << 8));
      if (child != 0 && child != 0xFFFF) Visit(child, number + static_cast<char>('0' + d));
    }
  }
};

}  // namespace

void DecodeLcrImage(const std::vector<uint8_t>& image, CLcrFile& result, const CLcrFile& reference) {
  // This one check covers the fixed tables too, since they end where the tree starts (2820 + 64 *
  // 48 = 5892). A shorter image leaves the result untouched.
  if (image.size() < kTreeOffset + kNodeBytes) return;
  TreeWalk walk{image, result, reference,
                std::vector<bool>((image.size() - kTreeOffset) / kNodeBytes, false)};
  walk.Visit(0, std::string());

  for (size_t slot = 0; slot < kProviderSlots; ++slot) {
    const size_t at = kProviderOffset + slot * kSlotBytes;
    if (image[at] == 0xFF) continue;
    std::string predial;
    for (size_t k = 0; k < kMaxPredialChars && image[at + k] != 0; ++k)
      predial.push_back(static_cast<char>(image[at + k]));
    if (predial.empty()) continue;
    std::string number = predial;
    std::string name = reference.FindAreaText(number, false);
    if (name.empty()) name = "Provider " + predial;
    result.AddProvider(name, predial, std::to_string(slot));
  }

  for (int area = 0; area < static_cast<int>(kAreas); ++area) {
    const uint8_t mask = image[kRestrictionOffset + static_cast<size_t>(area)];
    if (mask != 0 && mask != 0xFF) {
      // Bit b stands for restriction b + 1: mask 0x05 sets 1 and 3.
      for (int b = 0; (mask >> b) != 0; ++b) {
        if (mask & (1 << b)) result.SetRestriction(b + 1, area, true);
      }
    }
    result.SetFlagsTimer(area, image[kFlagsTimerOffset + static_cast<size_t>(area)]);

    LCR_TIMEROW& row = result.Row(area);
    result.ClearTimeRow(row);
    SetField(row.szId, std::to_string(area));
    std::string name = GetField(reference.Row(area).szName);
    if (name.empty()) name = "Zone " + std::to_string(area);
    SetField(row.szName, name);
    const uint8_t* cells = &image[kTimeOffset + kTimeValues * static_cast<size_t>(area)];
    for (int h = 0; h < 24; ++h) {
      // Weekday hours fill the first 24 bytes, weekend hours the next 24; an unset 0xFF becomes 0.
      SetField(row.szWeekday[h], std::to_string(cells[h] == 0xFF ? 0 : cells[h]));
      SetField(row.szWeekend[h], std::to_string(cells[24 + h] == 0xFF ? 0 : cells[24 + h]));
    }
  }
}

void CLcrDeviceImage::Reset(const CDeviceVersion* version) {
  const CDeviceVersion none;
  const CDeviceVersion& device = version ? *version : none;
  // Image and reference are wiped only while the flag is unset; later calls just rename the
  // result.
  if (!m_bCleared) {
    std::fill(m_Image.begin(), m_Image.end(), 0);
    m_Reference.SetNameFromDevice(device);
    m_Reference.Clear();
    m_bCleared = true;
  }
  m_Result.SetNameFromDevice(device);
}

int CLcrDeviceImage::LoadReference(const CDeviceVersion& version, const std::string& path) {
  return LoadLcrReference(m_Reference, version, path);
}

int CLcrDeviceImage::Decode(bool with_reference, const LcrDocumentParts& parts) {
  if (!with_reference) return 0;
  // A nonzero result means the reference file failed to load, so names come from the settings
  // instead.
  if (LoadReference(parts.version, parts.lcr_file) != 0) m_Reference.LoadFromSettings(parts.zones, parts.lcr);
  m_Result.Clear();
  m_Result.SetNameFromDevice(parts.version);
  DecodeLcrImage(m_Image, m_Result, m_Reference);
  return 0;
}

bool CLcrDeviceImage::ApplyToSettings(const LcrDocumentParts& parts) {
  m_Result.SetModified(true);
  return m_Result.SaveToSettings(parts.zones, parts.lcr, parts.mark_modified);
}
