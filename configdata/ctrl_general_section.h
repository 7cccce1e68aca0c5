// The "CtrlGeneral" part of the configuration document: per-port switches and
// terminal types (ports 0 to 3). Owned by the document; UI and command worker
// threads, one at a time. Port indexes out of range are ignored (FALSE).
#pragma once

#include <cstdint>

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CCtrlGeneralSection {
 public:
  static constexpr int kPorts = 4;
  // Terminal types, the entries of the terminal list.
  enum : uint32_t {
    kTypTelefon = 0,
    kTypAnrufbeantworter = 1,
    kTypTelefax = 2,
    kTypKombi = 3,
    kTypModem = 4,
    kTypDoorline = 5,
    kTypKeinEndgeraet = 6,
  };

  CCtrlGeneralSection() { Reset(); }
  virtual ~CCtrlGeneralSection() = default;
  CCtrlGeneralSection(const CCtrlGeneralSection&) = default;
  CCtrlGeneralSection& operator=(const CCtrlGeneralSection&) = default;

  void Reset();

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Its profile section; FALSE without a store or as the section's rules say.
  bool LoadProfile(CProfileStore* profile);
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h); a missing key leaves its field.
  int ImportIni(CIniFile* ini);

  bool IsDoorLine(int p) const;
  // Switching on is refused for a door-line port.
  bool SetBusyOnBusy(int p, uint32_t on);
  // Returns the previous state (TRUE when the port rang on every MSN).
  bool SetRingOnAllMsn(int p, bool on);
  // Stores the type and forces the switches that the type implies.
  void SetGeraeteTyp(int p, uint32_t type);
  // After a device read: keeps the type only where the switches show its
  // pattern, else sets 0. Returns the previous type.
  uint32_t ValidateGeraeteTyp(int p);
  // Group call can be chosen for the port's terminal type.
  bool CanRingCircuit(int p) const;

  const char* m_pszSection = "CtrlGeneral";
  uint32_t m_nCallWaitingTone[kPorts];
  uint32_t m_nClip[kPorts];
  uint32_t m_nClir[kPorts];
  uint32_t m_nBusyOnBusy[kPorts];
  uint32_t m_nColr[kPorts];
  uint32_t m_nPreferedDialtone[kPorts];
  uint32_t m_nRingCircuit[kPorts];
  uint32_t m_nRingOnAllMsn[kPorts];
  uint32_t m_nPort;
  uint32_t m_nAnswer;
  uint32_t m_nGeraeteTyp[kPorts];
  uint32_t m_nGeraeteTypN[kPorts];

 private:
  static bool ValidPort(int p) { return p >= 0 && p < kPorts; }
};
