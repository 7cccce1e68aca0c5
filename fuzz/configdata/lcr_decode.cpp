// Arbitrary bytes as the device's LCR image: decoding never crashes or loops.
#include <algorithm>

#include "configdata/lcr_device_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(CLcrDeviceImage::kSize, 0xFF);
  std::copy(data, data + std::min(size, image.size()), image.begin());
  CLcrFile reference, result;
  reference.AddArea("A", "030", 1);
  reference.AddProvider("P", "010", "2");
  DecodeLcrImage(image, result, reference);
  return 0;
}
