// The LCR table as the telephone system stores it (the layout of the compiled
// table), and its decoding back into an LCR model so that the LCR pages can
// show what the device holds.
#pragma once

#include <cstdint>
#include <vector>

#include "configdata/lcr_file.h"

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

  size_t GetSize() const { return kSize; }
  uint8_t* GetImageData() { return m_Image.data(); }
  const std::vector<uint8_t>& Image() const { return m_Image; }

  void SetState(int state) { m_nState = state; }
  int GetState() const { return m_nState; }
  bool IsRead() const { return m_nState == kStateRead; }

  CLcrFile& Result() { return *m_pResult; }
  CLcrFile& Reference() { return *m_pReference; }

  // The first call clears the image and the reference model.
  void Reset();
  // Decodes the image into the result model with names from the reference
  // model; nothing happens when `with_reference` is false.
  int DecodeWith(bool with_reference);

  // Models are created by the owner, so a subclass that knows the
  // configuration can be used.
  void SetModels(std::unique_ptr<CLcrFile> result, std::unique_ptr<CLcrFile> reference) {
    m_pResult = std::move(result);
    m_pReference = std::move(reference);
  }

 private:
  std::vector<uint8_t> m_Image;
  std::unique_ptr<CLcrFile> m_pResult = std::make_unique<CLcrFile>();
  std::unique_ptr<CLcrFile> m_pReference = std::make_unique<CLcrFile>();
  bool m_bCleared = false;
  int m_nState = -1;
};
