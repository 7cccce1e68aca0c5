// The parts' INI sections: the mostly German key names of the INI import and
// the fields they fill. A missing key leaves its field unless noted.
#include <cstdio>
#include <cstring>

#include "configdata/charges_section.h"
#include "configdata/controller_settings.h"
#include "configdata/ctrl_general_section.h"
#include "configdata/device_version.h"
#include "configdata/file_settings.h"
#include "configdata/general_section.h"
#include "configdata/indexed_key.h"
#include "configdata/ini_list_reader.h"
#include "configdata/lcr_settings.h"
#include "configdata/msn_table.h"
#include "configdata/ruf_umleitung.h"
#include "configdata/window_rect_text.h"
#include "configdata/zonen.h"
#include "platform/ini_file.h"

namespace {

// A text of at most `max_chars` characters, empty when missing.
std::string ReadLimited(CIniFile& ini, const std::string& key, size_t max_chars) {
  // Callers give the number of characters; ReadString is handed one more, so 20 becomes 21.
  return ini.ReadString(ini.GetSection(), key, "", max_chars + 1);
}

// As in the profile: value * 10000 + 0.5, truncated, saturating.
int32_t Scaled(double value) {
  const double scaled = value * 10000.0 + 0.5;
  // Written as a negation so that NaN gives 0 as well, like negative values.
  if (!(scaled > 0.0)) return 0;
  // Converting a double beyond the int32_t range is undefined, so the limit is tested before the
  // cast.
  if (scaled >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(scaled);
}

// The array reference lets only arrays of exactly four elements compile, matching the four values
// GetIntList4 fills.
void IntList4(CIniFile& ini, const char* key, uint32_t (&v)[4]) {
  ini.GetIntList4(key, v[0], v[1], v[2], v[3]);
}

void HexBytes4(CIniFile& ini, const char* key, uint8_t (&v)[4]) {
  ini.GetHexBytes(key, v, 4);
}
}  // namespace

int CGeneralSection::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  // Key spelling matters: "Name 0" has a blank before the index, "IntGvName0" has none.
  for (int p = 0; p < 4; ++p) {
    ini->GetString(configdata::IndexedKey("Name ", p).c_str(), m_strIntSurname[p]);
    ini->GetString(configdata::IndexedKey("IntGvName", p).c_str(), m_strIntGvName[p]);
  }
  for (int i = 0; i < 5; ++i)
    ini->GetString(configdata::IndexedKey("LastDialNum", i).c_str(), m_strLastDialNum[i]);
  ini->GetString("Company", m_strCompany);
  ini->GetString("Name", m_strName);
  ini->GetString("Serial", m_strSerial);
  ini->GetString("StdDialling", m_strStdDialling);
  ini->GetString("PlusMapper", m_strPlusMapper);
  ini->GetString("AmtFernwahlen", m_strAmtFernwahlen);
  ini->GetString("PhoneCode", m_strPhoneCode);
  ini->GetString("OutlookKontakte", m_strOutlookKontakte);
  ini->GetString("OutlookProfil", m_strOutlookProfil);
  ini->GetString("OutlookAdressbuch", m_strOutlookAdressbuch);
  ini->GetString("RemoteZiel", m_strRemoteZiel);
  ini->GetString("RemotePin", m_strRemotePin);
  // Seeded from the current rectangle, so ParseWindowRect has a text to work on when the key is
  // missing.
  std::string rect = configdata::FormatWindowRectDefault(m_rcWindow);
  ini->GetString("WindowRect", rect);
  configdata::ParseWindowRect(rect, m_rcWindow);
  // The current value serves as the default. The casts to int32_t and back keep all 32 bits, so a
  // value above 2147483647 survives a missing key.
  m_nActiveSlot = static_cast<uint32_t>(ini->GetInt("ActiveSlot", static_cast<int32_t>(m_nActiveSlot)));
  m_nFlags = static_cast<uint32_t>(ini->GetInt("Flags", static_cast<int32_t>(m_nFlags)));
  m_nStdProvider = static_cast<uint32_t>(ini->GetInt("StdProvider", static_cast<int32_t>(m_nStdProvider)));
  return 0;
}

int CFileSettings::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  ini->GetString("Configuration", m_strConfiguration);
  ini->GetString("AddressFile", m_strAddressFile);
  ini->GetString("ChargeFile", m_strChargeFile);
  ini->GetString("ChargeExportFile", m_strChargeExportFile);
  ini->GetString("LcrFile", m_strLcrFile);
  ini->GetString("HotDialFile", m_strHotDialFile);
  ini->GetString("IncomingCallFile", m_strIncomingCallFile);
  ini->GetString("ProtocolFile", m_strProtocolFile);
  ini->GetString("UpdateFile", m_strUpdateFile);
  ini->GetString("HolidayFile", m_strHolidayFile);
  // The keys count from 1, the arrays from 0.
  ini->GetString("Wave1", m_strWave[0]);
  ini->GetString("Wave2", m_strWave[1]);
  ini->GetString("MOH1", m_strMoh[0]);
  ini->GetString("MOH2", m_strMoh[1]);
  std::string path = m_szIniFile;
  ini->GetString("IniFile", path);
  // The path goes through a local string so that it can be cut to kMaxPath - 1 characters before
  // it is stored.
  m_szIniFile = path.substr(0, kMaxPath - 1);
  return 0;
}

int CCtrlGeneralSection::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  IntList4(*ini, "Anklopfschutz", m_nCallWaitingTone);
  IntList4(*ini, "CLIP", m_nClip);
  IntList4(*ini, "CLIR", m_nClir);
  IntList4(*ini, "COLR", m_nColr);
  IntList4(*ini, "BusyOnBusy", m_nBusyOnBusy);
  IntList4(*ini, "Amtsholung", m_nPreferedDialtone);
  IntList4(*ini, "Rundruf", m_nRingCircuit);
  IntList4(*ini, "RingOnAllMsn", m_nRingOnAllMsn);
  // "Serial" is a number here, while CGeneralSection reads a key of that name as text.
  m_nPort = static_cast<uint32_t>(ini->GetInt("Serial", static_cast<int32_t>(m_nPort)));
  m_nAnswer = static_cast<uint32_t>(ini->GetInt("Anrufbeantworter", static_cast<int32_t>(m_nAnswer)));
  // Zeroed first: a missing key makes every port a telephone.
  uint32_t types[kPorts] = {};
  uint32_t types_n[kPorts] = {};
  IntList4(*ini, "Ger\xE4teTyp", types);
  IntList4(*ini, "Ger\xE4teTypN", types_n);
  // Both copies run whether or not the keys were found, so earlier device types do not survive an
  // import, unlike the lists above.
  std::memcpy(m_nGeraeteTyp, types, sizeof(types));
  std::memcpy(m_nGeraeteTypN, types_n, sizeof(types_n));
  return 0;
}

int CMsnSettings::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  for (int i = 0; i < CMsnTable::kSlots; ++i) {
    // The index has two digits here: slot 3 reads "MSN Status03" and "MSN03".
    const std::string status = ReadLimited(*ini, configdata::IndexedKey("MSN Status", i, 2), 20);
    // One character per port; characters beyond the ports name none.
    for (size_t p = 0; p < status.size() && p < static_cast<size_t>(CMsnTable::kPorts); ++p) {
      // The character's distance from '0' is stored: "101" sets ports 0, 1 and 2 to 1, 0 and 1.
      // Ports beyond the end of a short or missing text keep their assignment.
      m_Table.m_nAssign[p][i] = static_cast<int8_t>(static_cast<uint8_t>(status[p]) - 48);
    }
    // A missing key arrives as an empty text, so the slot's former number is not kept.
    m_Table.SetMsn(ReadLimited(*ini, configdata::IndexedKey("MSN", i, 2), 19), i);
  }
  return 0;
}

int CRufUmleitung::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  for (int p = 0; p < kPorts; ++p) {
    // As the present type is the default, a file that names only some ports changes only those.
    m_nDivertType[p] = static_cast<uint32_t>(ini->GetInt(configdata::IndexedKey("DivertType ", p).c_str(),
                                                         static_cast<int32_t>(m_nDivertType[p])));
    ini->GetString(configdata::IndexedKey("DivertNumber ", p).c_str(), m_strDivertNumber[p]);
  }
  // Each slot takes three separate keys, so a file may change the type and leave both numbers
  // alone.
  for (int i = 0; i < kExtSlots; ++i) {
    m_nExtDivertType[i] = static_cast<uint32_t>(ini->GetInt(
        configdata::IndexedKey("ExtDivertType ", i).c_str(), static_cast<int32_t>(m_nExtDivertType[i])));
    ini->GetString(configdata::IndexedKey("ExtDivertNumber ", i).c_str(), m_strExtDivertNumber[i]);
    ini->GetString(configdata::IndexedKey("ExtServedNumber ", i).c_str(), m_strExtServedNumber[i]);
  }
  for (int i = 0; i < kRecent; ++i)
    ini->GetString(configdata::IndexedKey("LastDiversionNumbers ", i).c_str(), m_strRecentNumber[i]);
  return 0;
}

int CControllerSettings::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  HexBytes4(*ini, "Anklopfton", m_bCallWaitingToneType);
  HexBytes4(*ini, "Klingelsignal", m_bRingSignalType);
  HexBytes4(*ini, "FlashTyp", m_bFlashType);
  HexBytes4(*ini, "Klingelsperre", m_bRingAllowed);
  HexBytes4(*ini, "Geb\xFChrenimpuls", m_bChargePulse16k);
  HexBytes4(*ini, "SMS", m_bSms);
  ini->GetString("TimeSyncNumber", m_strTimeSyncNumber);
  // These two go into fixed character buffers, so the call passes their limit along.
  ini->GetStringBuf("RemoteMSN", m_szCallThroughMsn, kCallThroughChars);
  ini->GetStringBuf("CallerID", m_szCallThroughCaller, kCallThroughChars);
  IntList4(*ini, "Dienstmerkmal", m_nCipMask);
  IntList4(*ini, "Abgangsdienst", m_nCipValue);
  // The same key again, as the do-not-disturb times.
  IntList4(*ini, "Klingelsperre", m_nRingLockTime);
  return 0;
}

int CLcrSettings::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  IntList4(*ini, "LCR aktiv", m_nLcrActive);
  for (int t = 0; t < 10; ++t) {
    // Without a key, ParseZeitEntry receives an empty text rather than the entry's present value.
    ParseZeitEntry(m_TimeTable[t], ReadLimited(*ini, configdata::IndexedKey("Zeit ", t), 259));
  }
  // This switches the reader to the section "ProviderLcr", so keys of m_pszSection have to be read
  // before it. The three lists are cleared first and do not keep old providers.
  const int result = configdata::ReadIniList3(ini, "ProviderLcr", m_lstProviderPrefix, m_lstProviderName,
                                              m_lstProviderNumber);
  // A count such as 12 becomes 0 for success; a missing "Eintrag 3" comes back as -3, with the
  // entries before it already in the lists.
  return result < 0 ? result : 0;
}

int CDeviceVersion::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  // Absent keys leave the texts as they are, and the result is 0 all the same.
  ini->GetString("Controller", m_strController);
  ini->GetString("SubTyp", m_strSubtype);
  ini->GetString("LastUpdate", m_strLastUpdate);
  ini->GetString("Updatetyp", m_strUpdateType);
  ini->GetString("Version", m_strVersion);
  ini->GetString("Versionsdatum", m_strVersionDate);
  return 0;
}

int CChargesSection::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  // The file holds ten-thousandths: 600 means 0.06. The default takes the same route, and the 0.5
  // in Scaled matters there, because 0.06 as a float lies slightly below 0.06 and would otherwise
  // truncate to 599.
  m_fChargeUnit = static_cast<float>(ini->GetInt("ChargeUnit", Scaled(m_fChargeUnit)) / 10000.0);
  for (int i = 0; i < 3; ++i) {
    m_nChargeAccount[i] = static_cast<uint32_t>(ini->GetInt(
        configdata::IndexedKey("ChargeAccount ", i).c_str(), static_cast<int32_t>(m_nChargeAccount[i])));
    m_nChargeDuration[i] = static_cast<uint32_t>(ini->GetInt(
        configdata::IndexedKey("ChargeDuration ", i).c_str(), static_cast<int32_t>(m_nChargeDuration[i])));
    // Even without a key the limit passes through Scaled, so it is rounded to four decimals,
    // 1.23456 to 1.2346, and a negative one becomes 0.
    m_dLimit[i] = ini->GetInt(configdata::IndexedKey("Limit ", i).c_str(), Scaled(m_dLimit[i])) / 10000.0;
  }
  return 0;
}

int CZonen::ImportIni(CIniFile* ini) {
  if (ini == nullptr) return -1;
  ini->SetSection(m_pszSection);
  for (int e = 0; e < kExtensions; ++e) {
    m_nPortMask[e] = static_cast<uint32_t>(
        ini->GetInt(configdata::IndexedKey("Nebenstelle ", e).c_str(), static_cast<int32_t>(m_nPortMask[e])));
  }
  // All names are read before any list, for two reasons: each name is the section its list is read
  // from, and ReadIniList2 moves the reader away from m_pszSection.
  for (int i = 0; i < kLists; ++i) {
    m_strName[i] = ini->ReadString(ini->GetSection(), configdata::IndexedKey("Name ", i), m_strName[i], 260);
  }
  int result = 0;
  for (int i = 0; i < kLists; ++i) {
    const int r = configdata::ReadIniList2(ini, m_strName[i], m_lstNumbers[i], m_lstLabels[i]);
    // A failed list does not stop the others. The last negative result is the one returned, so it
    // does not tell which list failed.
    if (r < 0) result = r;
  }
  return result;
}
