/*
 * Carries an LCR model to and from the document's zones and LCR settings, and fills in the hooks
 * that CLcrFile calls. LoadFromSettings builds the lists and tables from the document, and
 * SaveToSettings writes them back when the model is modified. The two mirror each other and must
 * change together: port p is matrix row p + 1, and zone numbers and labels are paired by position.
 */
#include "configdata/lcr_model_sync.h"

#include <cstring>

#include "configdata/device_version.h"
#include "configdata/lcr_device_image.h"
#include "configdata/lcr_settings.h"
#include "configdata/number_filter.h"
#include "configdata/zonen.h"

namespace {

constexpr int kRowNameChars = 30;
// Name of the provider that dials without a predial.
constexpr const char* kDefaultProviderName = "  ";

}  // namespace

// An empty name still gives true for a known number, which then keeps its present name.
bool CLcrModelSync::SetAreaName(const std::string& number, const std::string& name) {
  const std::string digits = FilterNumber(number, 0);
  for (auto& area : m_lstArea) {
    if (GetField(area.szNumber) == digits) {
      if (!name.empty()) SetField(area.szName, name);
      return true;
    }
  }
  return false;
}

void CLcrModelSync::AddEmergencyAreas() {
  for (int i = 0; i < kEmergencyEntries; ++i) {
    std::string number, name;
    if (!CZonen::GetEmergency(i, number, name)) break;
    // A known number stays in its area and takes the emergency name; an unknown one goes into area
    // 0.
    if (!SetAreaName(number, name)) AddArea(name, number, 0);
  }
}

void CLcrModelSync::AddDefaultProvider() {
  AddProvider(kDefaultProviderName, "", "0");
}

void CLcrModelSync::SetNameFromDevice(const CDeviceVersion& version) {
  m_strName = version.m_strController;
}

void CLcrModelSync::LoadFromSettings(const CZonen& zones, const CLcrSettings& lcr) {
  Clear();
  for (int z = 0; z < CZonen::kLists; ++z) {
    AddExtraItem(zones.m_strName[z], z);
    AddAreasFromLists(zones.m_lstLabels[z], zones.m_lstNumbers[z], z);
  }
  AddProvidersFromLists(lcr.m_lstProviderName, lcr.m_lstProviderPrefix, lcr.m_lstProviderNumber);
  for (int p = 0; p < 8; ++p) {
    // The & 31 keeps the shift below 32, so areas 5 and 37 share bit 5.
    for (int a = 0; a < kAreas; ++a) SetRestriction(p + 1, a, (zones.m_nPortMask[p] >> (a & 31)) & 1);
  }
  for (int r = 0; r < kAreas; ++r) {
    m_TimeRow[r] = lcr.m_TimeTable[r];
    SetField(m_TimeRow[r].szName, zones.m_strName[r]);
  }
  m_FlagsTimer.Copy(lcr.m_FlagsTimer);
  m_bModified = false;
  // Runs after the mark is cleared, so an emergency number that the document lacked leaves the
  // model modified and SaveToSettings will write it.
  AddEmergencyAreas();
}

bool CLcrModelSync::SaveToSettings(CZonen& zones, CLcrSettings& lcr,
                                   const std::function<void()>& mark_modified) {
  if (!m_bModified) return true;
  bool ok = true;

  for (const auto& item : m_lstZoneName) {
    const long z = std::strtol(item.szZone, nullptr, 10);
    const std::string name = GetField(item.szName);
    if (z < 0 || z >= CZonen::kLists || name.empty()) continue;
    zones.m_strName[z] = name;
    SetField(lcr.m_TimeTable[z].szName, name.substr(0, kRowNameChars));
  }

  for (int z = 0; z < CZonen::kLists; ++z) {
    zones.m_lstNumbers[z].clear();
    zones.m_lstLabels[z].clear();
  }
  for (const auto& area : m_lstArea) {
    const long z = std::strtol(area.szArea, nullptr, 10);
    if (z < 0 || z >= CZonen::kLists) continue;
    zones.m_lstNumbers[z].push_back(GetField(area.szNumber));
    zones.m_lstLabels[z].push_back(GetField(area.szName));
  }

  lcr.m_lstProviderName.clear();
  lcr.m_lstProviderPrefix.clear();
  lcr.m_lstProviderNumber.clear();
  // The other parts are still written; only the result reports the empty list.
  if (m_lstProvider.empty()) ok = false;
  for (const auto& p : m_lstProvider) {
    lcr.m_lstProviderName.push_back(GetField(p.szName));
    lcr.m_lstProviderPrefix.push_back(GetField(p.szPredial));
    lcr.m_lstProviderNumber.push_back(GetField(p.szSlot));
  }

  for (int p = 0; p < 8; ++p) {
    uint32_t mask = 0;
    for (int a = 0; a < kAreas; ++a) {
      if (GetRestriction(p + 1, a)) mask |= 1u << (a & 31);
    }
    zones.m_nPortMask[p] = mask;
  }

  for (int r = 0; r < kAreas; ++r) {
    LCR_TIMEROW row = m_TimeRow[r];
    const std::string name = GetField(row.szName);
    // Rows come after the zone-name items, so a row name that is not empty wins over theirs.
    if (!name.empty()) zones.m_strName[r] = name;
    SetField(row.szId, std::to_string(r));
    lcr.m_TimeTable[r] = row;
  }
  lcr.m_FlagsTimer.Copy(m_FlagsTimer);
  if (mark_modified) mark_modified();
  m_bModified = false;
  return ok;
}

int LoadLcrReference(CLcrFile& reference, const CDeviceVersion& version, const std::string& path) {
  // The device name stays unless the file has a [Name] section, whose text replaces it in Load.
  if (auto* sync = dynamic_cast<CLcrModelSync*>(&reference)) sync->SetNameFromDevice(version);
  reference.Clear();
  return reference.Load(path) ? 0 : 1;
}

bool ApplyLcrDeviceImage(const LcrDocumentParts& parts) {
  CLcrDeviceImage& image = parts.lcr.m_Image;
  image.Decode(true, parts);
  return image.ApplyToSettings(parts);
}
