// The parts' profile sections: every key, its value type and its scaling.
// Byte-per-port values (REG_BINARY) carry the low byte of each field.
#include <cstdio>
#include <cstring>

#include "configdata/charges_section.h"
#include "configdata/controller_settings.h"
#include "configdata/ctrl_general_section.h"
#include "configdata/file_settings.h"
#include "configdata/general_section.h"
#include "configdata/indexed_key.h"
#include "configdata/msn_table.h"
#include "configdata/ruf_umleitung.h"
#include "configdata/window_rect_text.h"
#include "platform/profile_store.h"

namespace {

// The profile's scaled form of a price or limit: value * 10000 + 0.5,
// truncated (values outside the 32-bit range saturate).
uint32_t Scaled(double value) {
  // Half a step is added because the cast cuts off: 0.06f lies slightly below 0.06 and scales to
  // 599.99998, which would end as 599; with the 0.5 it ends as 600.
  const double scaled = value * 10000.0 + 0.5;
  // Written as a negated test so that NaN gives 0, as negative values do.
  if (!(scaled > 0.0)) return 0;
  // Converting a double beyond the 32-bit range to uint32_t is undefined in C++, so the limit is
  // tested before the cast. It is reached at a value of about 429496.73.
  if (scaled >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(scaled);
}

// N comes from the field array, so the length asked of the profile follows the number of fields.
// The bytes go through a local buffer because each field is 32 bits wide, and a failed read
// returns before a field is touched.
template <size_t N>
bool ReadBytes(CProfileStore& profile, const char* section, const char* key, uint32_t (&fields)[N]) {
  uint8_t bytes[N] = {};
  if (profile.GetBinary(section, key, bytes, N) != 0) return false;
  for (size_t i = 0; i < N; ++i) fields[i] = bytes[i];
  return true;
}

// The counterpart of ReadBytes. A field above 255 loses its upper bits: 257 is stored as 1 and
// comes back as 1.
template <size_t N>
bool WriteBytes(CProfileStore& profile, const char* section, const char* key, const uint32_t (&fields)[N]) {
  uint8_t bytes[N];
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(fields[i]);
  return profile.SetBinary(section, key, bytes, N) == 0;
}
}  // namespace

// --- General -----------------------------------------------------------------

bool CGeneralSection::LoadProfile(CProfileStore* profile, const SystemEnvironment& env) {
  if (profile == nullptr) return false;
  CProfileStore& pr = *profile;
  const char* s = m_pszSection;
  // Failed texts are counted while the remaining keys are still read. One failure is enough to set
  // the whole part back with Reset(env), including the values that were read. The results of the
  // GetInt calls are not counted.
  int failed = 0;
  auto text = [&](const std::string& key, std::string& field) {
    if (pr.GetString(s, key, field) != 0) ++failed;
  };
  // A machine value, replaced by the user's own.
  pr.GetStringHKLM(s, "StdDialling", m_strStdDialling);
  // A failure here counts even when the machine value was found, because only this call's result
  // is tested.
  text("StdDialling", m_strStdDialling);
  for (int p = 0; p < 4; ++p) {
    text(configdata::IndexedKey("IntSurname", p), m_strIntSurname[p]);
    text(configdata::IndexedKey("IntGvName", p), m_strIntGvName[p]);
  }
  for (int i = 0; i < 5; ++i) text(configdata::IndexedKey("LastDialNum", i), m_strLastDialNum[i]);
  text("Company", m_strCompany);
  text("Name", m_strName);
  text("Serial", m_strSerial);
  text("RemoteZiel", m_strRemoteZiel);
  if (pr.GetProtectedString(s, "RemotePin", m_strRemotePin) != 0) ++failed;
  // The window rectangle is one text in the profile. The variable starts as a text made from the
  // present rectangle, and what it holds after the read is parsed even when the read failed.
  std::string rect = configdata::FormatWindowRectDefault(m_rcWindow);
  text("WindowRect", rect);
  configdata::ParseWindowRect(rect, m_rcWindow);
  pr.GetInt(s, "ActiveSlot", m_nActiveSlot);
  pr.GetInt(s, "Flags", m_nFlags);
  pr.GetInt(s, "StdProvider", m_nStdProvider);
  if (failed == 0) return true;
  Reset(env);
  return false;
}

bool CGeneralSection::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  CProfileStore& pr = *profile;
  const char* s = m_pszSection;
  bool ok = true;
  auto text = [&](const std::string& key, const std::string& value) {
    // The write stands left of &&, so it runs even when an earlier one failed. With ok in front,
    // the first failure would skip all later keys.
    ok = pr.SetString(s, key, value) == 0 && ok;
  };
  text("StdDialling", m_strStdDialling);
  for (int p = 0; p < 4; ++p) {
    text(configdata::IndexedKey("IntSurname", p), m_strIntSurname[p]);
    text(configdata::IndexedKey("IntGvName", p), m_strIntGvName[p]);
  }
  for (int i = 0; i < 5; ++i) text(configdata::IndexedKey("LastDialNum", i), m_strLastDialNum[i]);
  text("Company", m_strCompany);
  text("Name", m_strName);
  text("Serial", m_strSerial);
  text("RemoteZiel", m_strRemoteZiel);
  ok = pr.SetProtectedString(s, "RemotePin", m_strRemotePin) == 0 && ok;
  text("WindowRect", configdata::FormatWindowRect(m_rcWindow));
  ok = pr.SetInt(s, "ActiveSlot", m_nActiveSlot) == 0 && ok;
  ok = pr.SetInt(s, "Flags", m_nFlags) == 0 && ok;
  ok = pr.SetInt(s, "StdProvider", m_nStdProvider) == 0 && ok;
  return ok;
}

// --- Files -------------------------------------------------------------------

namespace {
// The file keys with their fields, in the order of the profile (IniFile
// is handled on its own).
template <typename Files, typename F>
void ForEachFileKey(Files& f, F&& visit) {
  // Loading and saving share this list, so a key added here is both read and written. Files is
  // deduced as const in SaveProfile, which makes the fields const there.
  visit("Configuration", f.m_strConfiguration);
  visit("AddressFile", f.m_strAddressFile);
  visit("ChargeFile", f.m_strChargeFile);
  visit("ChargeExportFile", f.m_strChargeExportFile);
  visit("LcrFile", f.m_strLcrFile);
  visit("HotDialFile", f.m_strHotDialFile);
  visit("IncomingCallFile", f.m_strIncomingCallFile);
  visit("ProtocolFile", f.m_strProtocolFile);
  visit("UpdateFile", f.m_strUpdateFile);
  visit("HolidayFile", f.m_strHolidayFile);
  visit("Wave1", f.m_strWave[0]);
  visit("Wave2", f.m_strWave[1]);
  visit("MOH1", f.m_strMoh[0]);
  visit("MOH2", f.m_strMoh[1]);
}
}  // namespace

bool CFileSettings::LoadProfile(CProfileStore* profile) {
  if (profile == nullptr) return false;
  bool ok = true;
  // A failed key clears ok and the others are still read. Unlike in CGeneralSection, nothing is
  // reset afterwards.
  ForEachFileKey(*this, [&](const char* key, std::string& field) {
    ok = profile->GetString(m_pszSection, key, field) == 0 && ok;
  });
  std::string ini = m_szIniFile;
  ok = profile->GetString(m_pszSection, "IniFile", ini) == 0 && ok;
  // Keeps at most kMaxPath - 1 characters; a longer path is cut without changing the result.
  m_szIniFile = ini.substr(0, kMaxPath - 1);
  return ok;
}

bool CFileSettings::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  bool ok = true;
  ForEachFileKey(*this, [&](const char* key, const std::string& field) {
    ok = profile->SetString(m_pszSection, key, field) == 0 && ok;
  });
  return ok;
}

// --- CtrlGeneral -------------------------------------------------------------

namespace {
template <typename Part, typename F>
void ForEachSwitchKey(Part& c, F&& visit) {
  visit("CLIP", c.m_nClip);
  visit("CLIR", c.m_nClir);
  // Key and field differ in name here. The key is what stored profiles contain, so renaming it to
  // fit the field would lose the saved value.
  visit("COLP", c.m_nBusyOnBusy);
  visit("COLR", c.m_nColr);
  visit("CallWaitingTone", c.m_nCallWaitingTone);
  visit("PreferedDialtones", c.m_nPreferedDialtone);
  visit("RingCircuit", c.m_nRingCircuit);
  visit("RingOnAllMsn", c.m_nRingOnAllMsn);
}
}  // namespace

bool CCtrlGeneralSection::LoadProfile(CProfileStore* profile) {
  if (profile == nullptr) return false;
  const char* s = m_pszSection;
  for (int p = 0; p < kPorts; ++p) {
    // These keys count the ports from 1: port 0 uses index 1. SaveProfile has to build the same
    // index.
    profile->GetInt(s, configdata::IndexedKey("GeraeteTyp", p + 1), m_nGeraeteTyp[p]);
    profile->GetInt(s, configdata::IndexedKey("GeraeteTypN", p + 1), m_nGeraeteTypN[p]);
  }
  bool ok = true;
  ForEachSwitchKey(*this, [&](const char* key, uint32_t(&fields)[kPorts]) {
    // Only the switch keys decide the result. One that cannot be read keeps its fields, and the
    // following ones are still read.
    ok = ReadBytes(*profile, s, key, fields) && ok;
  });
  profile->GetInt(s, "Port", m_nPort);
  profile->GetInt(s, "Answer", m_nAnswer);
  return ok;
}

bool CCtrlGeneralSection::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  const char* s = m_pszSection;
  bool ok = true;
  for (int p = 0; p < kPorts; ++p) {
    ok = profile->SetInt(s, configdata::IndexedKey("GeraeteTyp", p + 1), m_nGeraeteTyp[p]) == 0 && ok;
    ok = profile->SetInt(s, configdata::IndexedKey("GeraeteTypN", p + 1), m_nGeraeteTypN[p]) == 0 && ok;
  }
  ForEachSwitchKey(*this, [&](const char* key, const uint32_t(&fields)[kPorts]) {
    ok = WriteBytes(*profile, s, key, fields) && ok;
  });
  ok = profile->SetInt(s, "Port", m_nPort) == 0 && ok;
  ok = profile->SetInt(s, "Answer", m_nAnswer) == 0 && ok;
  return ok;
}

// --- MSN ---------------------------------------------------------------------

bool CMsnSettings::LoadProfile(CProfileStore* profile) {
  if (profile == nullptr) return false;
  // i is the slot for the status text and the MSN index for the number. This works as long as
  // kSlots and kMsns are equal, both 10 now.
  for (int i = 0; i < CMsnTable::kSlots; ++i) {
    std::string status;
    // The result is not tested: with an empty status the loop below does not run, and slot i keeps
    // its assignments.
    profile->GetString(m_pszSection, configdata::IndexedKey("MSN Status", i, 2), status);
    // One character per port; further characters name no port.
    for (size_t p = 0; p < status.size() && p < static_cast<size_t>(CMsnTable::kPorts); ++p) {
      // Each character is the assignment byte plus 48: '3' gives 3, MSN 2 ringing, and '/' (47)
      // gives -1, MSN 0 outgoing. The cast to uint8_t comes first so that a character above 127 is
      // not taken as negative where char is signed.
      m_Table.m_nAssign[p][i] = static_cast<int8_t>(static_cast<uint8_t>(status[p]) - 48);
    }
    std::string msn;
    profile->GetString(m_pszSection, configdata::IndexedKey("MSN", i, 2), msn);
    m_Table.SetMsn(msn, i);
  }
  return true;
}

bool CMsnSettings::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  bool ok = true;
  for (int i = 0; i < CMsnTable::kSlots; ++i) {
    std::string status(CMsnTable::kPorts, '0');
    // The characters go beyond the digits: 10 is written as ':' and -10 as '&'. LoadProfile undoes
    // this by subtracting 48.
    for (int p = 0; p < CMsnTable::kPorts; ++p) status[p] = static_cast<char>(m_Table.m_nAssign[p][i] + 48);
    ok = profile->SetString(m_pszSection, configdata::IndexedKey("MSN Status", i, 2), status) == 0 && ok;
    ok = profile->SetString(m_pszSection, configdata::IndexedKey("MSN", i, 2), m_Table.GetMsn(i)) == 0 && ok;
  }
  return ok;
}

// --- Diversion ---------------------------------------------------------------

namespace {
constexpr const char* kDiversionSection = "Diversion";
}

bool CRufUmleitung::LoadProfile(CProfileStore* profile) {
  if (profile == nullptr) return false;
  const char* s = kDiversionSection;
  // One buffer for both values, cleared once: a missing value gives what the
  // buffer holds.
  uint8_t buffer[kExtSlots] = {};
  // kPorts must not exceed kExtSlots, the size of the buffer that both reads share.
  profile->GetBinary(s, "DivertType", buffer, kPorts);
  // The port values have to be copied out before the next read fills the same buffer.
  for (int p = 0; p < kPorts; ++p) m_nDivertType[p] = buffer[p];
  profile->GetBinary(s, "ExtDivertType", buffer, kExtSlots);
  for (int i = 0; i < kExtSlots; ++i) m_nExtDivertType[i] = buffer[i];
  for (int p = 0; p < kPorts; ++p)
    profile->GetString(s, configdata::IndexedKey("DivertNumber", p), m_strDivertNumber[p]);
  for (int i = 0; i < kExtSlots; ++i) {
    profile->GetString(s, configdata::IndexedKey("ExtDivertNumber", i), m_strExtDivertNumber[i]);
    profile->GetString(s, configdata::IndexedKey("ExtServedNumber", i), m_strExtServedNumber[i]);
  }
  for (int i = 0; i < kRecent; ++i)
    profile->GetString(s, configdata::IndexedKey("MRUDivertNumber", i), m_strRecentNumber[i]);
  // No read result is tested; false is returned only for a null profile.
  return true;
}

bool CRufUmleitung::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  const char* s = kDiversionSection;
  bool ok = WriteBytes(*profile, s, "DivertType", m_nDivertType);
  ok = WriteBytes(*profile, s, "ExtDivertType", m_nExtDivertType) && ok;
  auto text = [&](const std::string& key, const std::string& value) {
    ok = profile->SetString(s, key, value) == 0 && ok;
  };
  for (int p = 0; p < kPorts; ++p) text(configdata::IndexedKey("DivertNumber", p), m_strDivertNumber[p]);
  for (int i = 0; i < kExtSlots; ++i) {
    text(configdata::IndexedKey("ExtDivertNumber", i), m_strExtDivertNumber[i]);
    text(configdata::IndexedKey("ExtServedNumber", i), m_strExtServedNumber[i]);
  }
  for (int i = 0; i < kRecent; ++i) text(configdata::IndexedKey("MRUDivertNumber", i), m_strRecentNumber[i]);
  return ok;
}

// --- CtrlMisc ----------------------------------------------------------------

namespace {
constexpr const char* kCtrlMiscSection = "CtrlMisc";

template <typename Part, typename F>
void ForEachTypeKey(Part& c, F&& visit) {
  // These fields are bytes already, so they pass to and from the profile without the conversion
  // that ReadBytes and WriteBytes do. Loading and saving share the list, with the fields const
  // when saving.
  visit("CallWaitingToneType", c.m_bCallWaitingToneType);
  visit("RingSignalType", c.m_bRingSignalType);
  visit("FlashType", c.m_bFlashType);
  visit("RingAllowed", c.m_bRingAllowed);
}
}  // namespace

bool CControllerSettings::LoadProfile(CProfileStore* profile) {
  if (profile == nullptr) return false;
  const char* s = kCtrlMiscSection;
  ForEachTypeKey(*this, [&](const char* key, uint8_t(&fields)[kPorts]) {
    // Read into a buffer first, so that a read that fails partway cannot leave the fields half
    // changed.
    uint8_t buffer[kPorts];
    // A value that cannot be read keeps the fields.
    if (profile->GetBinary(s, key, buffer, kPorts) == 0) std::memcpy(fields, buffer, kPorts);
  });
  profile->GetString(s, "TimeSyncNumber", m_strTimeSyncNumber);
  for (int p = 0; p < kPorts; ++p) {
    // The index is the port itself, from 0, unlike the device type keys of CCtrlGeneralSection,
    // which start at 1.
    profile->GetInt(s, configdata::IndexedKey("CIPMask", p), m_nCipMask[p]);
    profile->GetInt(s, configdata::IndexedKey("CIPValue", p), m_nCipValue[p]);
    profile->GetInt(s, configdata::IndexedKey("RingLockTime", p), m_nRingLockTime[p]);
  }
  return true;
}

bool CControllerSettings::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  const char* s = kCtrlMiscSection;
  bool ok = true;
  ForEachTypeKey(*this, [&](const char* key, const uint8_t(&fields)[kPorts]) {
    ok = profile->SetBinary(s, key, fields, kPorts) == 0 && ok;
  });
  ok = profile->SetString(s, "TimeSyncNumber", m_strTimeSyncNumber) == 0 && ok;
  for (int p = 0; p < kPorts; ++p) {
    ok = profile->SetInt(s, configdata::IndexedKey("CIPMask", p), m_nCipMask[p]) == 0 && ok;
    ok = profile->SetInt(s, configdata::IndexedKey("CIPValue", p), m_nCipValue[p]) == 0 && ok;
    ok = profile->SetInt(s, configdata::IndexedKey("RingLockTime", p), m_nRingLockTime[p]) == 0 && ok;
  }
  return ok;
}

// --- Charges -----------------------------------------------------------------

bool CChargesSection::LoadProfile(CProfileStore* profile) {
  if (profile == nullptr) return false;
  const char* s = m_pszSection;
  // The present value is scaled into the variable before the read, so where GetInt leaves it
  // untouched the field gets its own value back, rounded to four decimals.
  uint32_t unit = Scaled(m_fChargeUnit);
  profile->GetInt(s, "ChargeUnit", unit);
  m_fChargeUnit = static_cast<float>(unit / 10000.0);
  for (int i = 0; i < 3; ++i) {
    profile->GetInt(s, configdata::IndexedKey("ChargeAccount", i), m_nChargeAccount[i]);
    profile->GetInt(s, configdata::IndexedKey("ChargeDuration", i), m_nChargeDuration[i]);
    uint32_t limit = Scaled(m_dLimit[i]);
    // The blank at the end of "Limit " is part of the key. SaveProfile uses the same text, and a
    // change on one side alone would separate the two.
    profile->GetInt(s, configdata::IndexedKey("Limit ", i), limit);
    m_dLimit[i] = limit / 10000.0;
  }
  return true;
}

bool CChargesSection::SaveProfile(CProfileStore* profile) const {
  if (profile == nullptr) return false;
  const char* s = m_pszSection;
  // Scaled turns a negative value into 0, so a negative unit or limit does not survive saving and
  // loading.
  bool ok = profile->SetInt(s, "ChargeUnit", Scaled(m_fChargeUnit)) == 0;
  for (int i = 0; i < 3; ++i) {
    ok = profile->SetInt(s, configdata::IndexedKey("ChargeAccount", i), m_nChargeAccount[i]) == 0 && ok;
    ok = profile->SetInt(s, configdata::IndexedKey("ChargeDuration", i), m_nChargeDuration[i]) == 0 && ok;
    ok = profile->SetInt(s, configdata::IndexedKey("Limit ", i), Scaled(m_dLimit[i])) == 0 && ok;
  }
  return ok;
}
