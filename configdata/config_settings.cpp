#include "configdata/config_settings.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "configdata/config_device_port.h"
#include "configdata/hotdial_list.h"
#include "configdata/lcr_model_sync.h"
#include "platform/output.h"
#include "platform/profile_store.h"

CConfigSettings* gpSettings = nullptr;

namespace {
constexpr const char* kPortNamePattern = "Anschluss ";  // string 10060, "Anschluss %ld"
}  // namespace

uint8_t CConfigSettings::SetModified(uint8_t modified) {
  return m_bModified.exchange(modified);
}

uint8_t CConfigSettings::SetRemote(uint8_t remote) {
  const uint8_t previous = m_bRemote;
  m_bRemote = remote;
  if (!remote) return previous;
  const std::string& lcr = m_Files.m_strLcrFile;
  const size_t slash = lcr.rfind('/');
  if (slash == std::string::npos || slash == 0) return 1;
  const std::string folder = lcr.substr(0, slash);
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return 1;
  std::filesystem::create_directories(folder, ec);
  if (ec && !std::filesystem::is_directory(folder)) {
    platform::TraceLog("Fehler (%d) beim Erstellen des Pfades (%s)", ec.value(), folder.c_str());
    return previous;
  }
  return 1;
}

int CConfigSettings::CountPbxDiversions() {
  m_bAwsInPbx = 0;
  int count = 0;
  for (int p = 0; p < 2; ++p) {
    if (m_RufUmleitung.IsPortDiverting(p)) {
      ++count;
      m_bAwsInPbx = 1;
    }
  }
  return count;
}

void CConfigSettings::NamePorts() {
  for (int p = 0; p < 2; ++p) m_General.m_strIntGvName[p] = kPortNamePattern + std::to_string(p + 1);
}

void CConfigSettings::ResetDefaults() {
  Reset();
  m_bOnline = 0;
  m_bRemote = 0;
  m_bExtAwsRead = 0;
  m_bLcrPrepared = 0;
  NamePorts();
}

void CConfigSettings::Init() {
  ResetDefaults();
  uint32_t aws = 0;
  if (m_pProfile != nullptr) m_pProfile->GetInt("Diversion", "AwsTk", aws);
  m_bAwsInPbx = aws > 0 ? 1 : 0;
}

void CConfigSettings::NewConfiguration() {
  if (m_bRemote) {
    Reset();
    m_General.SetRemoteLink(m_bRemote != 0);
  } else {
    DeleteDataFiles();
  }
  NamePorts();
  m_bWizardPending = 1;
  m_bExtAwsRead = 0;
  m_bAwsInPbx = 0;
  m_bModified = 1;
}

bool CConfigSettings::SaveAll() {
  if (m_bModified == 0) return true;
  bool ok = true;
  if (!m_bRemote) {
    ok = SaveToProfile() && ok;
    ok = Save() && ok;
    if (m_pProfile == nullptr || m_pProfile->SetInt("Diversion", "AwsTk", m_bAwsInPbx > 0 ? 1 : 0) != 0)
      ok = false;
  }
  if (m_bOnline) ok = SendToDevice() && ok;
  if (m_bLcrChanged) ok = SaveLcrTextFile() && ok;
  if (m_bCallThroughChanged) {
    if (SendCallThrough()) {
      m_bCallThroughChanged = 0;
    } else {
      ok = false;
    }
  }
  // The device commits in the middle of the write (after the speed dials);
  // what follows (ring lock, diversions, misc, call-through and PIN) would
  // be lost at its next restart without a commit of its own.
  if (m_bOnline && m_pPort != nullptr && !m_pPort->CommitSettings()) ok = false;
  // Save clears the flag once the file is written; a later step that failed
  // leaves the document unsaved, so the exit still asks.
  m_bModified = ok ? 0 : 1;
  platform::TraceLog("CConfigSettings::SaveAll() %s", ok ? "ok" : "failed");
  return ok;
}

bool CConfigSettings::SendToDevice() {
  if (m_pPort == nullptr) return false;
  bool ok = SetEinstellungen();
  ok = SetKurzWahlListe() && ok;
  if (!m_bRemote && gpHotDialList != nullptr && m_pProfile != nullptr) {
    ok = gpHotDialList->SaveToProfile(*m_pProfile) == 0 && ok;
  }
  ok = SetRingLock() && ok;
  ok = SetInternalDiversions() && ok;
  if (m_bExtAwsPending) {
    ok = SetExternalDiversions() && ok;
    m_bExtAwsRead = 0;
  }
  const devicelink::MiscGroups misc = m_Controller.GetMiscGroups();
  ok = m_pPort->SetMisc(misc, false) && ok;
  return ok;
}
bool CConfigSettings::SaveLcrTextFile() {
  CLcrModelSync model;
  model.LoadFromSettings(m_Zonen, m_Lcr);
  model.SetNameFromDevice(m_Version);
  // The internal device family keeps no time rows of its own.
  if (!m_Version.IsNotZevrinType()) model.ResetCells();
  return model.Save(m_Files.m_strLcrFile);
}
bool CConfigSettings::SendCallThrough() {
  if (m_pPort == nullptr) return false;
  bool ok = SetCtrlMisc();
  // The PIN the device object holds: the page puts a newly typed one there;
  // otherwise it is the one the device already knows.
  ok = m_pPort->SendPin(m_pPort->GetPin()) && ok;
  if (m_bPinOnlyCallThrough) ok = m_pPort->SendPin("") && ok;
  return ok;
}
