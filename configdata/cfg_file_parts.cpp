// The parts' pieces of the configuration file, in the order of the file.
// Each piece tests the archive's version in both directions; the document
// writes the current version, which holds every element.
#include <cstring>

#include "configdata/cfg_archive.h"
#include "configdata/charges_section.h"
#include "configdata/controller_settings.h"
#include "configdata/ctrl_general_section.h"
#include "configdata/device_version.h"
#include "configdata/file_settings.h"
#include "configdata/fixed_text.h"
#include "configdata/general_section.h"
#include "configdata/lcr_file_fields.h"
#include "configdata/lcr_settings.h"
#include "configdata/msn_table.h"
#include "configdata/ruf_umleitung.h"
#include "configdata/zonen.h"
#include "platform/path_util.h"

namespace {
// A fixed character field read raw from a file ends with a NUL, so that no
// later reader runs past it.
template <size_t N>
void Terminate(char (&field)[N]) {
  // A field filled to its last byte loses that character: "ABCD" in four bytes becomes "ABC".
  field[N - 1] = '\0';
}

void TerminateRow(LCR_TIMEROW& row) {
  Terminate(row.szId);
  for (auto& cell : row.szWeekday) Terminate(cell);
  for (auto& cell : row.szWeekend) Terminate(cell);
  Terminate(row.szName);
}

void RawRow(CCfgArchive& ar, LCR_TIMEROW& row) {
  // The row goes to the file as its memory image, so the size, member order and padding of
  // LCR_TIMEROW are part of the file format.
  ar.Raw(&row, sizeof(row));
  if (ar.IsLoading()) TerminateRow(row);
}
}  // namespace

void CGeneralSection::Serialize(CCfgArchive& ar) {
  // The order of these calls is the file layout for both directions. An added element needs a
  // version test, or files without it would be read out of step.
  ar.Int(m_nStdProvider);
  ar.Int(m_nActiveSlot);
  ar.Int(m_rcWindow.left);
  ar.Int(m_rcWindow.top);
  ar.Int(m_rcWindow.right);
  ar.Int(m_rcWindow.bottom);
  ar.Int(m_nFlags);
  ar.String(m_strCompany);
  for (int p = 0; p < 4; ++p) {
    ar.String(m_strIntSurname[p]);
    ar.String(m_strIntGvName[p]);
  }
  for (auto& number : m_strLastDialNum) ar.String(number);
  ar.String(m_strName);
  ar.String(m_strSerial);
  ar.String(m_strStdDialling);
  // Files up to version 7 end this section here, and loading one leaves the five strings below
  // unchanged.
  if (ar.GetVersion() > 7) {
    ar.String(m_strOutlookKontakte);
    ar.String(m_strOutlookProfil);
    ar.String(m_strOutlookAdressbuch);
    ar.String(m_strPlusMapper);
    ar.String(m_strPhoneCode);
  }
}

void CCtrlGeneralSection::Serialize(CCfgArchive& ar) {
  ar.Int(m_nPort);
  ar.Int(m_nAnswer);
  // Grouped by port: all nine values of one port precede those of the next.
  for (int p = 0; p < kPorts; ++p) {
    ar.Int(m_nCallWaitingTone[p]);
    ar.Int(m_nClip[p]);
    ar.Int(m_nClir[p]);
    ar.Int(m_nBusyOnBusy[p]);
    ar.Int(m_nColr[p]);
    ar.Int(m_nPreferedDialtone[p]);
    ar.Int(m_nRingCircuit[p]);
    ar.Int(m_nGeraeteTyp[p]);
    ar.Int(m_nGeraeteTypN[p]);
  }
}

void CChargesSection::Serialize(CCfgArchive& ar) {
  // Older files hold no bytes for this section, so nothing may be read or the next section would
  // start too late.
  if (ar.GetVersion() < 7) return;
  ar.Float(m_fChargeUnit);
  for (double& limit : m_dLimit) ar.Double(limit);
}

void CFileSettings::Serialize(CCfgArchive& ar) {
  ar.String(m_strConfiguration);
  if (ar.IsStoring()) {
    ar.WriteString(m_strAddressFile);
  } else {
    // Taken only when such a file exists.
    std::string address = ar.ReadString();
    if (FileExists(address)) m_strAddressFile = std::move(address);
  }
  ar.String(m_strChargeExportFile);
  ar.String(m_strChargeFile);
  ar.String(m_strLcrFile);
  ar.String(m_strHotDialFile);
  ar.String(m_strIncomingCallFile);
  ar.String(m_strProtocolFile);
  ar.String(m_strUpdateFile);
  ar.String(m_strHolidayFile);
  if (ar.GetVersion() > 8) {
    ar.String(m_strWave[0]);
    ar.String(m_strWave[1]);
    ar.String(m_strMoh[0]);
    ar.String(m_strMoh[1]);
  }
}

// The layout depends on the version. From 10 on the numbers are one device block; before that they
// are separate strings, followed by the port numbers from version 5 on. The name pairs come last,
// from version 2 on.
void CMsnSettings::Serialize(CCfgArchive& ar) {
  CMsnTable& t = m_Table;
  if (ar.GetVersion() > 9) {
    if (ar.IsStoring()) {
      const auto block = t.GetDeviceBlock();
      ar.WriteRaw(block.data(), block.size());
    } else {
      uint8_t block[CMsnTable::kBlockSize];
      ar.ReadRaw(block, sizeof(block));
      // Byte 0 is the header, the MSN texts follow directly, and the assignments start at
      // kAssignOffset. GetDeviceBlock must produce the same layout for a stored file to load
      // again.
      t.m_bBlockHeader = block[0];
      std::memcpy(t.m_szMsn, block + 1, sizeof(t.m_szMsn));
      for (auto& msn : t.m_szMsn) Terminate(msn);
      std::memcpy(t.m_nAssign, block + CMsnTable::kAssignOffset, sizeof(t.m_nAssign));
    }
  } else {
    for (int k = 0; k < CMsnTable::kMsns; ++k) {
      if (ar.IsStoring()) {
        ar.WriteString(t.GetMsn(k));
      } else {
        t.SetMsn(ar.ReadString(), k);
      }
    }
    if (ar.GetVersion() >= 5) {
      uint8_t numbers[CMsnTable::kPortNumbersSize];
      if (ar.IsStoring()) {
        t.CopyPortNumbers(numbers);
        ar.WriteRaw(numbers, sizeof(numbers));
      } else {
        ar.ReadRaw(numbers, sizeof(numbers));
        t.LoadPortNumbers(numbers, sizeof(numbers));
      }
    }
  }
  if (ar.GetVersion() >= 2) {
    for (auto& pair : m_strNamePair) {
      ar.String(pair[0]);
      ar.String(pair[1]);
    }
  }
}

void CRufUmleitung::Serialize(CCfgArchive& ar) {
  // Each type is followed by its number, port by port, with no count in the file. Changing kPorts
  // or kExtSlots would therefore change the format.
  for (int p = 0; p < kPorts; ++p) {
    ar.Int(m_nDivertType[p]);
    ar.String(m_strDivertNumber[p]);
  }
  for (int i = 0; i < kExtSlots; ++i) {
    ar.Int(m_nExtDivertType[i]);
    ar.String(m_strExtDivertNumber[i]);
    ar.String(m_strExtServedNumber[i]);
  }
  for (auto& number : m_strRecentNumber) ar.String(number);
}

void CControllerSettings::Serialize(CCfgArchive& ar) {
  // Bytes and four-byte integers are mixed without padding: six bytes and three integers make 18
  // bytes per port.
  for (int p = 0; p < kPorts; ++p) {
    ar.Byte(m_bCallWaitingToneType[p]);
    ar.Byte(m_bRingSignalType[p]);
    ar.Byte(m_bFlashType[p]);
    ar.Int(m_nCipMask[p]);
    ar.Int(m_nCipValue[p]);
    ar.Byte(m_bRingAllowed[p]);
    ar.Int(m_nRingLockTime[p]);
    ar.Byte(m_bChargePulse16k[p]);
    ar.Byte(m_bSms[p]);
  }
  ar.String(m_strTimeSyncNumber);
}

// Copies the elements that go into the file. CopyTo is the mirror image, and an element missing
// from either one would be lost on storing or loading.
void CLcrFileFields::CopyFrom(const CLcrSettings& lcr) {
  // The size is that of the array in this class, so the array in CLcrSettings must have the same
  // layout here and in CopyTo.
  std::memcpy(m_nLcrActive, lcr.m_nLcrActive, sizeof(m_nLcrActive));
  std::memcpy(m_TimeTable, lcr.m_TimeTable, sizeof(m_TimeTable));
  m_lstProviderName = lcr.m_lstProviderName;
  m_lstProviderPrefix = lcr.m_lstProviderPrefix;
  m_lstProviderNumber = lcr.m_lstProviderNumber;
  m_lstExtra[0] = lcr.m_lstExtra[0];
  m_lstExtra[1] = lcr.m_lstExtra[1];
  m_FlagsTimer = lcr.m_FlagsTimer;
}

void CLcrFileFields::CopyTo(CLcrSettings& lcr) const {
  std::memcpy(lcr.m_nLcrActive, m_nLcrActive, sizeof(m_nLcrActive));
  std::memcpy(lcr.m_TimeTable, m_TimeTable, sizeof(m_TimeTable));
  lcr.m_lstProviderName = m_lstProviderName;
  lcr.m_lstProviderPrefix = m_lstProviderPrefix;
  lcr.m_lstProviderNumber = m_lstProviderNumber;
  lcr.m_lstExtra[0] = m_lstExtra[0];
  lcr.m_lstExtra[1] = m_lstExtra[1];
  lcr.m_FlagsTimer = m_FlagsTimer;
}

void CLcrFileFields::Serialize(CCfgArchive& ar) {
  const uint32_t v = ar.GetVersion();
  for (uint32_t& active : m_nLcrActive) ar.Int(active);
  RawRow(ar, m_TimeTable[0]);
  // Up to version 3 a file holds just the first row. The others keep what they had before loading.
  if (v > 3) {
    for (int t = 1; t < kFileRows; ++t) RawRow(ar, m_TimeTable[t]);
  }
  ar.StringList(m_lstProviderName);
  ar.StringList(m_lstProviderPrefix);
  ar.StringList(m_lstProviderNumber);
  // The tests rise with the position in the file: more rows from version 4, the two extra lists
  // from 5, the timer flags from 7.
  if (v > 4) {
    ar.StringList(m_lstExtra[0]);
    ar.StringList(m_lstExtra[1]);
  }
  if (v > 6) {
    if (ar.IsStoring()) {
      // Goes through ToBytes and FromBytes, so the file does not depend on how the table lies in
      // memory.
      const auto bytes = m_FlagsTimer.ToBytes();
      ar.WriteRaw(bytes.data(), bytes.size());
    } else {
      uint8_t bytes[CFlagsTimerTable::kBytes];
      ar.ReadRaw(bytes, sizeof(bytes));
      m_FlagsTimer.FromBytes(bytes);
    }
  }
}

void CLcrSettings::Serialize(CCfgArchive& ar) {
  CLcrFileFields fields;
  // Needed for loading too: elements that an older file lacks then keep their present values when
  // CopyTo writes everything back.
  fields.CopyFrom(*this);
  fields.Serialize(ar);
  // Reached only after a complete read. If the archive throws halfway, the settings remain as they
  // were.
  if (ar.IsLoading()) fields.CopyTo(*this);
}

void CDeviceVersion::Serialize(CCfgArchive& ar) {
  // Five strings without a version test, so they are expected in files of every version.
  ar.String(m_strController);
  ar.String(m_strLastUpdate);
  ar.String(m_strUpdateType);
  ar.String(m_strVersion);
  ar.String(m_strVersionDate);
}

void CZonen::Serialize(CCfgArchive& ar) {
  for (int e = 0; e < 4; ++e) ar.Int(m_nPortMask[e]);
  for (int i = 0; i < kResetLists; ++i) {
    ar.String(m_strName[i]);
    // Each list carries its own count, so nothing in the file forces numbers and labels to be
    // equally long.
    ar.StringList(m_lstNumbers[i]);
    ar.StringList(m_lstLabels[i]);
  }
  // Must follow the loop, because loading a list empties it first and would discard entries made
  // earlier.
  if (ar.IsLoading()) EnsureEmergency();
}
