// The configuration document: every part of the telephone system's
// configuration as the program knows it, plus the load and modified flags.
// Exactly one exists at run time, a CConfigSettings behind gpSettings
// (config_settings.h), created and deleted by the application.
//
// Threads: the UI thread and one command worker at a time use the document;
// the device reader thread also writes its MSN texts (through the device
// object's document adapter) and sets the modified flag. So the MSN part is
// reached only under the document's MSN lock, through Msn(), and the flag is
// atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "configdata/charges_section.h"
#include "configdata/controller_settings.h"
#include "configdata/ctrl_general_section.h"
#include "configdata/device_version.h"
#include "configdata/file_settings.h"
#include "configdata/general_section.h"
#include "configdata/lcr_settings.h"
#include "configdata/msn_table.h"
#include "configdata/ruf_umleitung.h"
#include "configdata/system_env.h"
#include "configdata/zonen.h"
#include "platform/mutex.h"

class CCfgArchive;
class CProfileStore;
class IConfigDevicePort;

class CSettings {
 public:
  // The MSN part with the document's MSN lock held for the view's lifetime.
  // Keep one view at a time per thread, and none across a device transfer.
  class MsnView {
   public:
    MsnView(platform::Mutex& lock, CMsnSettings& msn) NO_THREAD_SAFETY_ANALYSIS : m_Lock(lock), m_Msn(msn) {
      m_Lock.Lock();
    }
    ~MsnView() NO_THREAD_SAFETY_ANALYSIS { m_Lock.Unlock(); }
    MsnView(const MsnView&) = delete;
    MsnView& operator=(const MsnView&) = delete;
    CMsnSettings* operator->() const { return &m_Msn; }
    CMsnSettings& operator*() const { return m_Msn; }

   private:
    platform::Mutex& m_Lock;
    CMsnSettings& m_Msn;
  };

  CSettings();
  virtual ~CSettings();
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // Factory defaults of every part; then the profile store and the standard
  // dialling prefix from "General"/"StdDialling". The modified and loaded
  // flags stay as they are.
  void Reset();
  // Moves the data files of the current configuration to the trash (only
  // files inside the program's data folders), resets, and trashes the default
  // configuration file. Returns the number of files trashed.
  int DeleteDataFiles();

  // Device transfers of the configuration blocks; TRUE when every request of
  // the transfer succeeded. A failed read leaves the fields of that block as
  // they were. The readers do nothing (FALSE) while m_bDataLoaded is set.
  bool GetAll();
  bool GetEinstellungen();
  bool SetEinstellungen();
  bool GetRingLock();
  bool SetRingLock();
  bool GetCtrlMisc();
  bool SetCtrlMisc();
  bool GetMsnTable();
  bool SetMsnTable();
  bool GetInternalDiversions();
  bool SetInternalDiversions();
  bool SetExternalDiversions();
  bool SetKurzWahlListe();

  // The device port the transfers use (not owned; null: every transfer fails).
  void SetDevicePort(IConfigDevicePort* port) { m_pPort = port; }
  IConfigDevicePort* DevicePort() const { return m_pPort; }

  MsnView Msn() NO_THREAD_SAFETY_ANALYSIS { return MsnView(m_MsnLock, m_Msn); }
  CMsnSettings MsnCopy() const {
    platform::MutexLock lock(m_MsnLock);
    return m_Msn;
  }

  uint8_t IsModified() const { return m_bModified; }
  void SetDirty() { m_bModified = 1; }

  // The configuration file (settings_file.cpp). Serialize writes or reads the
  // whole document and does nothing while unmodified; a read that throws
  // (CCfgArchiveException) leaves the document as it was.
  void Serialize(CCfgArchive& ar);
  // SaveAs with the configuration path. A path that came from an INI import
  // and lies outside the data folders is not written (FALSE).
  virtual bool Save();
  // Writes the file atomically; the old file stays whole on failure (FALSE).
  // TRUE without touching the file while unmodified.
  bool SaveAs(const std::string& path);
  // Reads a configuration file, or imports an INI file (a path ending in
  // "ini"). FALSE for a missing, locked or damaged file; the document is then
  // unchanged.
  bool LeseDatei(const std::string& path);

  // The profile sections (settings_profile.cpp).
  bool LoadFromProfile();
  virtual bool SaveToProfile();

  // The INI import (settings_ini.cpp): replaces gpIniFile, then ImportAll.
  int ImportIni(const std::string& path);
  int ImportAll();

  // The environment the parts' defaults come from (country, folders).
  const SystemEnvironment& Environment() const { return m_Env; }
  void SetEnvironment(const SystemEnvironment& env) { m_Env = env; }

  uint8_t m_bDataLoaded = 0;
  uint8_t m_bReportProgress = 1;
  CGeneralSection m_General;
  CFileSettings m_Files;
  CCtrlGeneralSection m_CtrlGeneral;
  CRufUmleitung m_RufUmleitung;
  CControllerSettings m_Controller;
  CLcrSettings m_Lcr;
  CDeviceVersion m_Version;
  CChargesSection m_Charges;
  CZonen m_Zonen;
  std::atomic<uint8_t> m_bModified{0};
  CProfileStore* m_pProfile = nullptr;

 protected:
  // Progress report (pauses 250 ms); `always` ignores m_bReportProgress.
  void Progress(int text_id, int percent, int flag = 0);
  void ProgressDone(bool always = false);
  bool ReadMisc();
  void AddCallThroughMsn();

  SystemEnvironment m_Env;
  IConfigDevicePort* m_pPort = nullptr;
  mutable platform::Mutex m_MsnLock;
  CMsnSettings m_Msn GUARDED_BY(m_MsnLock);
  // Save writes the configuration there: a path the user chose, or one
  // inside the program's data folders (an INI file may name any path).
  bool IsWritableConfiguration(const std::string& path) const;

  // The last configuration path the user chose (SaveAs, LeseDatei, or the
  // profile, which keeps only such paths).
  std::string m_strChosenConfiguration;
};
