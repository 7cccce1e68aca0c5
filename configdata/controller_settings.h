// The controller part of the configuration document (section "Controller",
// profile section "CtrlMisc"): per-port device settings carried by the
// device's misc (60 bytes), ISDN and ring-lock (40 bytes) blocks, with the
// conversions between the blocks and the fields.
//
// Ring-lock block: bytes 0-3 ring permission of ports 0-3; 4+4p..7+4p window
// of port p (begin hour, begin minute, end hour, end minute); 20-39 the
// time-synchronisation number (first byte 0xFF: none).
// Misc block: 0-3 call-waiting tone types, 4-7 ring signal types, 8-11 flash
// types, 12-15 charge pulse (inverted), 16-19 SMS, 20-39 Call Through MSN,
// 40-59 Call Through caller.
//
// Owned by the document; not locked (the owner serialises access).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "devicelink/payloads.h"

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CControllerSettings {
 public:
  static constexpr int kPorts = 4;
  static constexpr size_t kRingLockSize = 40;
  static constexpr size_t kRingLockAnswerSize = 41;  // status byte, then the block
  static constexpr size_t kMiscSize = 60;
  static constexpr size_t kCallThroughChars = 20;
  static constexpr size_t kTimeSyncOffset = 20;

  CControllerSettings() { Reset(); }
  virtual ~CControllerSettings() = default;
  CControllerSettings(const CControllerSettings&) = default;
  CControllerSettings& operator=(const CControllerSettings&) = default;

  void Reset();

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its profile section; FALSE without a store or as the section's rules say.
  bool LoadProfile(CProfileStore* profile);
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);

  // From the device: m_abRingLockIn (after its status byte) into the ring
  // permissions, windows and time-synchronisation number. To the device: the
  // fields into m_abRingLockOut.
  void ConvertRingLock(bool from_device);
  // Stores a ring-lock answer (status first) into m_abRingLockIn. FALSE and
  // nothing changed unless it holds the 41 bytes.
  bool SetRingLockAnswer(const uint8_t* answer, size_t size);

  // The seven fields of the misc block as the port's misc calls take them
  // (the document's form; the port converts to the device's).
  devicelink::MiscGroups GetMiscGroups() const;
  void SetMiscGroups(const devicelink::MiscGroups& misc);

  void SetCallThrough(const std::string& msn, const std::string& caller);
  void ClearCallThroughCaller();
  bool IsCallThroughCallerEmpty() const;
  bool IsCallThroughMsnSet() const;
  // The Call Through numbers as texts (at most 20 characters each).
  std::string GetCallThroughMsn() const;
  std::string GetCallThroughCaller() const;

  void GetRingLockTime(int p, int& begin_hour, int& begin_minute, int& end_hour, int& end_minute) const;
  // Note the order: the end time comes first. Each value modulo 256.
  void SetRingLockTime(int p, int end_hour, int end_minute, int begin_hour, int begin_minute);

  uint8_t m_bCallWaitingToneType[kPorts];
  uint8_t m_bRingSignalType[kPorts];
  uint8_t m_bFlashType[kPorts];
  uint32_t m_nCipMask[kPorts];
  uint32_t m_nCipValue[kPorts];
  uint8_t m_bRingAllowed[kPorts];
  uint32_t m_nRingLockTime[kPorts];
  uint8_t m_bChargePulse16k[kPorts];
  uint8_t m_bSms[kPorts];
  std::string m_strTimeSyncNumber;
  char m_szCallThroughMsn[kCallThroughChars + 1];
  char m_szCallThroughCaller[kCallThroughChars + 1];
  uint8_t m_abRingLockIn[kRingLockAnswerSize];
  uint8_t m_abRingLockOut[kRingLockAnswerSize];
  const char* m_pszSection = "Controller";

 private:
  static bool ValidPort(int p) { return p >= 0 && p < kPorts; }
};
