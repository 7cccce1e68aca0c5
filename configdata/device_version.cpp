/*
 * Splits the device's identification text into fields and derives the type number and flags from
 * them. ParseIdent walks the text with NextIdentField, which hands back the position of the next
 * field, and calls DeviceTypeOf and GetVersionNumber only after the last one. The profile methods
 * carry five of the texts; loading them does not recompute the type number or the flags.
 */
#include "configdata/device_version.h"

#include <algorithm>

#include "platform/profile_store.h"

namespace {

struct TypeKeyword {
  std::string_view keyword;
  uint32_t number;
};

// Compared as whole texts, so the order of entries does not matter. The two V!Y-BT types are
// absent because their number also depends on the subtype.
constexpr TypeKeyword kTypeKeywords[] = {
    {"UNKNOWNDEVICETYPE", kDeviceUnknown},
    {"Vrenn!Y-V", kDeviceVrennYV},
    {"V!Y-V2", kDeviceVYV2},
    {"V!Y-USB", kDeviceVYUsb},
    {"V!Y-V3", kDeviceVYV3},
    {"V!Y_LINUX", kDeviceVYLinux},
    {"Selvo_NL", kDeviceSelvoNl},
    {"ZEVRIN1", kDeviceZevrin1},
    {"ZEVRIN2", kDeviceZevrin2},
    {"ZEVRIN3", kDeviceZevrin3},
    {"ZEVRIN4", kDeviceZevrin4},
    {"ZEVRIN-BT_AP", kDeviceZevrinBtAp},
    {"ZEVRIN-BT_AP2", kDeviceZevrinBtAp2},
    {"ZEVRIN-DSL", kDeviceZevrinDsl},
};

constexpr std::string_view kInternalFamily = "ZEVRIN";

// atoi of a two-character field: its leading digits, 0 without any.
int PairValue(std::string_view pair) {
  // Stops at the first character that is no digit: "8b" gives 8, "b8" gives 0.
  int n = 0;
  for (char c : pair) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// The identification text stays too, so ParseIdent can fill the fields from it again.
void CDeviceVersion::Reset() {
  m_strController.clear();
  m_strSubtype.clear();
  m_strLastUpdate.clear();
  m_strUpdateType.clear();
  m_strVersion.clear();
  m_strVersionDate.clear();
}

bool CDeviceVersion::NextIdentField(std::string_view text, int& pos, std::string& key, std::string& value) {
  // Also refuses the -1 that marks the end of the text, so a caller's loop has to stop on it.
  if (text.empty() || pos < 0 || static_cast<size_t>(pos) >= text.size()) return false;
  const size_t dollar = text.find('$', static_cast<size_t>(pos));
  if (dollar == std::string_view::npos) return false;
  const size_t colon = text.find(':', dollar + 1);
  if (colon == std::string_view::npos) return false;
  // A longer key is cut, but the value is still located from the real colon.
  key.assign(text.substr(dollar + 1, std::min(colon - dollar - 1, kMaxKeyLength)));
  // The colon and the blank after it are skipped.
  const size_t start = std::min(colon + 2, text.size());
  const size_t next = text.find('$', start);
  const size_t end = next == std::string_view::npos ? text.size() : next;
  // The clamp on start matters when the text ends with the colon: substr would throw beyond the
  // end, now the value is empty. A value of blanks alone keeps one of them.
  value.assign(text.substr(start, std::min(end - start, kMaxValueLength)));
  while (value.size() > 1 && value.back() == ' ') value.pop_back();
  // In "$Type: ZEVRIN1 $Version: 12.18.85" the first call yields "Type" and "ZEVRIN1" and sets pos
  // to 15, the second '$'; the next call sets it to -1.
  pos = next == std::string_view::npos ? -1 : static_cast<int>(next);
  return true;
}

uint32_t CDeviceVersion::DeviceTypeOf(std::string_view type, std::string_view subtype) {
  if (type == "V!Y-BT_AP" || type == "V!Y-BT_DSL") {
    uint32_t number = kDeviceVYBt;
    if (subtype.substr(0, 2) == "BT") number = kDeviceVYBtSubtypeBt;
    // Tested last so that DSL wins: a subtype "BT_DSL" first gets kDeviceVYBtSubtypeBt, then
    // kDeviceVYBtDsl.
    if (subtype.find("DSL") != std::string_view::npos) number = kDeviceVYBtDsl;
    return number;
  }
  for (const TypeKeyword& k : kTypeKeywords) {
    if (type == k.keyword) return k.number;
  }
  return kDeviceUnknown;
}

bool CDeviceVersion::ParseIdent() {
  if (m_pszIdent.empty()) return false;
  std::string date;
  std::string time;
  int pos = 0;
  while (pos != -1) {
    std::string key;
    std::string value;
    if (!NextIdentField(m_pszIdent, pos, key, value)) return false;
    if (key == "Version") {
      m_strVersion = value;
    } else if (key == "Date") {
      m_strVersionDate = value;
      date = value;
    } else if (key == "Time") {
      time = value;
    } else if (key == "Type") {
      m_strController = value;
      // One equal letter at the same position is enough to clear the flag. Case counts: "Selvo_NL"
      // agrees with "ZEVRIN" nowhere, so the flag becomes true, as it does for an empty type.
      bool any_same = false;
      for (size_t i = 0; i < kInternalFamily.size() && i < value.size(); ++i) {
        any_same = any_same || value[i] == kInternalFamily[i];
      }
      m_bNotZevrinType = !any_same;
    } else if (key == "Subtype") {
      m_strSubtype = value;
    } else if (key == "Update") {
      m_strUpdateType = value;
    }
  }
  // Joined after the loop because Date and Time may come in either order. A date without a time
  // stays alone; a time without a date is dropped.
  if (!date.empty() && !time.empty()) m_strVersionDate = date + " " + time;
  m_nDeviceType = DeviceTypeOf(m_strController, m_strSubtype);
  m_bLinuxType = m_nDeviceType == kDeviceVYLinux;
  // A version too short to read gives -1 and so counts as old firmware.
  m_bNewFirmware = GetVersionNumber() >= kNewFirmwareVersion;
  return true;
}

int32_t CDeviceVersion::GetVersionNumber() const {
  const size_t len = m_strVersion.size();
  if (len < 7) return -1;
  const std::string_view v = m_strVersion;
  // Pairs are counted from the end, so the first part may have one digit: "12.18.85" and "2.18.85"
  // both take "18" and "85" and give 1885.
  return 100 * PairValue(v.substr(len - 5, 2)) + PairValue(v.substr(len - 2, 2));
}

bool CDeviceVersion::LoadFromProfile(CProfileStore& profile) {
  profile.GetString(m_pszSection, "Controller", m_strController);
  profile.GetString(m_pszSection, "LastUpdate", m_strLastUpdate);
  profile.GetString(m_pszSection, "UpdateType", m_strUpdateType);
  profile.GetString(m_pszSection, "Version", m_strVersion);
  profile.GetString(m_pszSection, "VersionDate", m_strVersionDate);
  return true;
}

bool CDeviceVersion::SaveToProfile(CProfileStore& profile) const {
  bool ok = profile.SetString(m_pszSection, "Controller", m_strController) == 0;
  // The call stands before "&& ok" so that an earlier failure does not keep the later values from
  // being written.
  ok = profile.SetString(m_pszSection, "LastUpdate", m_strLastUpdate) == 0 && ok;
  ok = profile.SetString(m_pszSection, "UpdateType", m_strUpdateType) == 0 && ok;
  ok = profile.SetString(m_pszSection, "Version", m_strVersion) == 0 && ok;
  ok = profile.SetString(m_pszSection, "VersionDate", m_strVersionDate) == 0 && ok;
  return ok;
}
