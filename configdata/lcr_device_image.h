// The LCR table as the telephone system stores it (the layout of the compiled
// table), and its decoding back into an LCR model so that the LCR pages can
// show what the device holds.
#pragma once

#include <cstdint>
#include <vector>

#include "configdata/lcr_model_sync.h"

// Decodes `image` into `result` (whose lists should be empty), taking area,
// provider and row names from `reference`. Child links are followed only
// within the image and no node is visited twice, so a damaged image can
// neither loop nor read out of bounds.
void DecodeLcrImage(const std::vector<uint8_t>& image, CLcrFile& result, const CLcrFile& reference);

class CLcrDeviceImage {
 public:
  static constexpr size_t kSize = 65536;
  // Image states: read from the device, read failed, a new table was sent.
  static constexpr int kStateRead = 1;
  static constexpr int kStateReadFailed = 2;
  static constexpr int kStateSent = 3;

  CLcrDeviceImage() : m_Image(kSize, 0) {}
  CLcrDeviceImage(const CLcrDeviceImage&) = delete;
  CLcrDeviceImage& operator=(const CLcrDeviceImage&) = delete;

  size_t GetSize() const { return kSize; }
  uint8_t* GetImageData() { return m_Image.data(); }
  const std::vector<uint8_t>& Image() const { return m_Image; }

  void SetState(int state) { m_nState = state; }
  int GetState() const { return m_nState; }
  bool IsRead() const { return m_nState == kStateRead; }

  CLcrModelSync& Result() { return m_Result; }
  CLcrModelSync& Reference() { return m_Reference; }

  // The first call clears the image and the reference model; every call
  // names the result model (and the first the reference) after the device
  // type (none: empty).
  void Reset(const CDeviceVersion* version = nullptr);
  // Loads the reference model from an LCR text file: 0 when it loaded.
  int LoadReference(const CDeviceVersion& version, const std::string& path);
  // Decodes the image into the result model, with names from the reference
  // model loaded from the configuration's LCR text file or, failing that,
  // from the configuration. Nothing happens when `with_reference` is false.
  int Decode(bool with_reference, const LcrDocumentParts& parts);
  // Writes the result model into the document.
  bool ApplyToSettings(const LcrDocumentParts& parts);

 private:
  std::vector<uint8_t> m_Image;
  CLcrModelSync m_Result;
  CLcrModelSync m_Reference;
  bool m_bCleared = false;
  int m_nState = -1;
};
