// Configuration files as a damaged or hostile disk might hold them: reading
// stays inside the bytes, allocates no more than they can describe, and a
// read that fails leaves the document exactly as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "configdata/cfg_archive.h"
#include "configdata/settings.h"

namespace {
std::string Image(CSettings& s) {
  s.m_bModified = 1;
  CCfgArchive ar;
  s.Serialize(ar);
  return ar.Bytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSettings* settings = new CSettings();
  const std::string before = Image(*settings);
  settings->m_bModified = 1;
  try {
    CCfgArchive ar(std::string_view(reinterpret_cast<const char*>(data), size));
    settings->Serialize(ar);
  } catch (const CCfgArchiveException&) {
    if (Image(*settings) != before) abort();
    return 0;
  }
  auto view = settings->Msn();
  for (const auto& msn : view->m_Table.m_szMsn) {
    if (msn[CMsnTable::kMsnField - 1] != '\0') abort();
  }
  return 0;
}
