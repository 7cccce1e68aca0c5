// Identification texts as the device might send them: parsing must stay inside
// the text and keep every field within its bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configdata/device_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CDeviceVersion version;
  version.SetIdent(text);
  version.ParseIdent();
  if (version.m_strVersion.size() > CDeviceVersion::kMaxValueLength ||
      version.m_strController.size() > CDeviceVersion::kMaxValueLength ||
      version.m_strVersionDate.size() > 2 * CDeviceVersion::kMaxValueLength + 1) {
    abort();
  }
  version.GetVersionNumber();

  // Every start position, as a caller that resumes anywhere would pass it.
  for (int start = -1; start <= static_cast<int>(size); ++start) {
    int pos = start;
    std::string key, value;
    if (CDeviceVersion::NextIdentField(text, pos, key, value)) {
      if (key.size() > CDeviceVersion::kMaxKeyLength || value.size() > CDeviceVersion::kMaxValueLength)
        abort();
      if (pos != -1 &&
          (pos <= start || static_cast<size_t>(pos) >= size || text[static_cast<size_t>(pos)] != '$'))
        abort();
    }
    if (size > 512) break;  // long inputs: the first positions suffice
  }
  return 0;
}
