// The command runner and the workers' steps of the main dialog.
#include <configdata/config_settings.h>
#include <configdata/device_document_adapter.h>
#include <configdata/hotdial_list.h>
#include <devicelink/device_link.h>
#include <platform/atomic_file.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "resources/resources.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_progress.h"
#include "shell/file_dialog.h"
#include "shell/printer.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int kMeldungConnectionFailed = 1;
constexpr int kMeldungFailure = 9;
constexpr unsigned kFilterConfiguration = 10097;
constexpr int kPageShowAll = -2;

void Sleep(int ms) {
  platform::Clock::Default().Sleep(std::chrono::milliseconds(ms));
}

CConfigSettings& Doc() {
  return *gpSettings;
}

// The speed-dial entries from the device's table; false when the device did
// not give the whole list.
bool ReadHotDials(CDeviceLink& link) {
  if (gpHotDialList == nullptr) return true;
  std::array<devicelink::HotDialRecord, CVrennYPort::kHotDialEntries> records;
  if (link.GetHotDialList(records) != 1) return false;
  HOTDIAL_ENTRY* entries = gpHotDialList->GetEntries();
  const size_t n = std::min<size_t>(records.size(), CHotDialList::kEntries);
  for (size_t i = 0; i < n; ++i) {
    entries[i].bMarker = records[i].index;
    std::memcpy(entries[i].szVanity, records[i].vanity.data(), sizeof(entries[i].szVanity));
    std::memcpy(entries[i].szNumber, records[i].number.data(), sizeof(entries[i].szNumber));
    entries[i].szNumber[sizeof(entries[i].szNumber) - 1] = '\0';
  }
  return true;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Moves a file, replacing the target; across file systems by an atomic copy.
bool MoveReplacing(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) return false;
  std::string bytes;
  if (!ReadFileBytes(from, bytes) || !platform::WriteFileAtomic(to, bytes)) return false;
  return fs::remove(from, ec);
}

// The menu reads the online flag on the UI thread: it is written there.
void SetOnline(bool online) {
  if (!RunOnUiThread([online] { gpSettings->m_bOnline = online ? 1 : 0; }))
    gpSettings->m_bOnline = online ? 1 : 0;
}

}  // namespace

std::string DlgHauptfenster::BackupNameOf(const std::string& path) {
  // Only the name's extension changes; a folder called "cfg" stays.
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".bak";
  std::string ext = path.substr(dot + 1);
  for (size_t at = ext.find("cfg"); at != std::string::npos; at = ext.find("cfg", at + 3))
    ext.replace(at, 3, "bak");
  if (ext == path.substr(dot + 1)) ext += ".bak";
  return path.substr(0, dot + 1) + ext;
}

bool DlgHauptfenster::IsBusy() const {
  // The MSN detection is under way between its steps too: an exit or a
  // command there would leave the probe forwarding at the exchange.
  return m_Workers.Busy() || UpdateRunning() || m_nMsnStep.load() != 0;
}

bool DlgHauptfenster::StartWorker(int (DlgHauptfenster::*work)(), bool catch_all) {
  if (UpdateRunning()) return false;
  std::function<void()> after;
  if (work == &DlgHauptfenster::MsnDetectionStep) {
    // The next step starts only when this one has ended.
    after = [this] {
      if (m_nMsnStep.load() == 0) return;
      Sleep(5);
      PostMessage(UM_MSN_DETECT_STEP, 0, 0);
    };
  }
  return m_Workers.Start(
      [this, work, catch_all] {
        if (!catch_all) {
          (this->*work)();
          return;
        }
        try {
          (this->*work)();
        } catch (...) {
          m_Eingabe.ShowPage(PAGE_UEBERSICHT);
          RunOnUi(&m_Menu, [this] { m_Menu.ShowWindow(true); });
          m_Menu.Select(-1);
        }
      },
      std::move(after));
}

void DlgHauptfenster::ClosingSteps() {
  m_nCommand = PAGE_UEBERSICHT;
  m_Steuerung.ShowButtons(false, false, false, false, false, false, false);
  m_Eingabe.ShowPage(PAGE_UEBERSICHT);
}

int DlgHauptfenster::RunCommand(int code) {
  // One command at a time: while a worker or a transfer runs, only the
  // discard-and-exit request is taken (the exit then waits for it).
  if (IsBusy() && code != CMD_DISCARD_EXIT) return 0;
  switch (code) {
    case CMD_DISCARD_EXIT:
      if (gpSettings != nullptr) Doc().SetModified(0);
      PostMessage(PAGE_BEENDEN, 0, 0);
      break;
    case CMD_SAVE_DEVICE:
      StartWorker(&DlgHauptfenster::SaveToDevice);
      return 0;
    case CMD_SAVE_FILE:
      StartWorker(&DlgHauptfenster::SaveToFile);
      break;
    case CMD_LOAD_DEVICE:
      StartWorker(&DlgHauptfenster::LoadFromDevice, true);
      return 0;
    case CMD_LOAD_FILE:
      StartWorker(&DlgHauptfenster::LoadFromFile);
      break;
    case CMD_PRINT: {
      // On the UI thread: the print dialog is modal to the main window.
      CPrintTarget target(this);
      Doc().PrintConfiguration(target);
      break;
    }
    case CMD_FACTORY_RESET:
      StartWorker(&DlgHauptfenster::FactoryReset);
      return 0;
    case CMD_OFFLINE:
      Doc().ResetDefaults();
      m_Menu.ShowWindow(true);
      update();
      SetTitleMode(9);
      m_bExitAfter = false;
      break;
    case CMD_FIRMWARE_UPDATE:
      StartFirmwareUpdate(1);
      return 0;
    case CMD_MOH_UPDATE:
      StartMohUpdate(5);
      return 0;
    case CMD_READ_EXT_FORWARDING:
      if (!m_bExtForwardingBusy.exchange(true)) {
        if (!StartWorker(&DlgHauptfenster::ReadExternalForwarding)) m_bExtForwardingBusy = false;
      }
      return 0;
    case CMD_SAVE_EXT_FORWARDING:
      StartWorker(&DlgHauptfenster::SaveExternalForwarding);
      return 0;
    case CMD_SHOW_REMOTE:
      PostMessage(PAGE_REMOTE, 0, 0);
      return 0;
    case CMD_LOAD_EXT_PERMISSIONS:
      StartWorker(&DlgHauptfenster::LoadExternalPermissions);
      break;
    case CMD_SHOW_MODE_SELECTION:
      PostMessage(PAGE_ONOFFLINE, 0, 0);
      return 0;
    default:
      break;
  }
  ClosingSteps();
  return 0;
}

int DlgHauptfenster::LoadFromDevice() {
  CConfigSettings& doc = Doc();
  CDeviceLink& link = *m_Device.link;
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  gpProgress->SetMode(5);
  gpProgress->SetPos(30);
  doc.LoadFromProfile();
  if (gpHotDialList != nullptr && GetProfile() != nullptr) gpHotDialList->LoadFromProfile(*GetProfile());
  doc.LeseDatei(doc.m_Files.m_strConfiguration);
  doc.m_Lcr.m_Image.LoadReference(doc.m_Version, doc.m_Files.m_strLcrFile);
  doc.m_General.SetRemoteLink(false);
  if (doc.m_bOnline) {
    // The device may have restarted or gone since the link was made: it is
    // asked who it is, and connected anew when it no longer answers, rather
    // than read through a dead link.
    std::string ident;
    if (link.Identify(&ident, 1, nullptr) == 1) {
      doc.m_Version.SetIdent(ident);
      doc.m_Version.ParseIdent();
    } else {
      link.Close();
      SetOnline(false);
    }
  }
  if (!doc.m_bOnline) {
    bool online = link.Connect(0, 0, 1) == 1;
    if (online) {
      std::string ident;
      const bool identified = link.Identify(&ident, 1, nullptr) == 1;
      gpProgress->Step(10);
      if (!identified) {
        link.Close();
        online = false;
      }
      doc.m_Version.SetIdent(ident);
      doc.m_Version.ParseIdent();
    }
    SetOnline(online);
  }
  if (!doc.m_bOnline) {
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungConnectionFailed, 0);
    return 0;
  }
  gpProgress->SetPos(80);
  doc.m_bDataLoaded = 0;
  doc.m_bExtAwsRead = 0;
  Sleep(100);
  const bool read = doc.GetAll();
  const bool dials = ReadHotDials(link);
  SetTitleMode(5);
  doc.m_CtrlGeneral.ValidateGeraeteTyp(0);
  doc.m_CtrlGeneral.ValidateGeraeteTyp(1);
  if (!read || !dials) {
    // A block the device did not give holds old or preset values in the
    // document: not a complete load, so not the overview as after one.
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  gpProgress->SetPos(100);
  return 0;
}

int DlgHauptfenster::SaveToDevice() {
  CConfigSettings& doc = Doc();
  m_InfoFenster.SetText(10021);
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  PostProgress(20, 3);
  m_Menu.Lock(kPageShowAll);
  doc.SetModified(1);
  const bool saved = doc.SaveAll();
  PostProgress(40, 0);
  std::this_thread::yield();
  if (!doc.m_General.IsRemoteLink() && gpHotDialList != nullptr) {
    gpHotDialList->Save();
    if (GetProfile() != nullptr) gpHotDialList->SaveToProfile(*GetProfile());
  }
  PostProgress(60, 0);
  std::this_thread::yield();
  if (!saved) {
    // Not everything reached its place: say so, and keep the program open.
    m_Menu.SetLocked(false);
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  if (doc.m_bLcrChanged) {
    StartLcrUpdate();
  } else if (m_bExitAfter) {
    PostProgress(90, 0);
    Sleep(10);
    PostMessage(PAGE_BEENDEN, 1, 0);
  } else {
    PostProgress(-1, 0);
  }
  return 0;
}

int DlgHauptfenster::LoadFromFile() {
  CConfigSettings& doc = Doc();
  CFileDialogEx dialog(true, QStringLiteral("cfg"), PathText(doc.m_Files.m_strConfiguration),
                       OFN_HIDEREADONLY, res::String(kFilterConfiguration), this);
  if (dialog.DoModal() != IDOK) return -1;
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  PostProgress(50, 6);
  Sleep(250);
  const std::string chosen = ToPath(dialog.GetPathName());
  const std::string working = doc.m_Files.m_strConfiguration;
  // The file is read into a scratch document first: only a file that loads
  // may replace the local data files.
  bool loads = false;
  {
    CConfigSettings probe;
    probe.SetEnvironment(doc.Environment());
    loads = probe.LeseDatei(chosen);
  }
  if (!loads) {
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  doc.DeleteDataFiles();
  const bool read = doc.LeseDatei(chosen);
  doc.m_Lcr.m_Image.LoadReference(doc.m_Version, doc.m_Files.m_strLcrFile);
  doc.m_Lcr.SetState(1);
  doc.SetModified(1);
  doc.m_Files.m_strConfiguration = working;
  doc.m_bExtAwsPending = 1;
  doc.m_bLcrChanged = 1;
  PostProgress(90, 6);
  Sleep(250);
  if (!read) {
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  PostProgress(-1, 0);
  return 0;
}

int DlgHauptfenster::SaveToFile() {
  CConfigSettings& doc = Doc();
  CFileDialogEx dialog(false, QStringLiteral("cfg"), PathText(doc.m_Files.m_strConfiguration),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, res::String(kFilterConfiguration), this);
  if (dialog.DoModal() != IDOK) return -1;
  doc.SetModified(1);
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  PostProgress(20, 4);
  Sleep(250);
  const std::string chosen = ToPath(dialog.GetPathName());
  const std::string working = doc.m_Files.m_strConfiguration;
  bool ok = true;
  if (chosen == working) {
    ok = doc.Save();
  } else {
    // Every step is checked; a failing one is undone, so the working file
    // keeps its content and the chosen file is either the new save or as it
    // was.
    std::error_code ec;
    const std::string backup = BackupNameOf(working);
    const bool had_working = fs::exists(working, ec);
    if (had_working) ok = fs::copy_file(working, backup, fs::copy_options::overwrite_existing, ec) && !ec;
    PostProgress(20, 4);
    if (ok) {
      ok = doc.Save();
      if (!ok && had_working) fs::remove(backup, ec);
    }
    if (ok) {
      // Replacing the chosen file in one rename leaves no moment without it.
      ok = MoveReplacing(working, chosen);
      if (!ok && had_working) MoveReplacing(backup, working);
      PostProgress(40, 4);
    }
    if (ok && had_working) {
      // The backup stays where it is when it cannot be put back.
      ok = MoveReplacing(backup, working);
      PostProgress(80, 4);
    }
  }
  PostProgress(90, 4);
  Sleep(250);
  if (!ok) {
    // The message page replaces the progress page; the document keeps its
    // changes.
    doc.SetModified(1);
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  PostProgress(-1, 0);
  doc.SetModified(0);
  return 0;
}

int DlgHauptfenster::FactoryReset() {
  CConfigSettings& doc = Doc();
  CDeviceLink& link = *m_Device.link;
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  gpProgress->SetMode(8);
  gpProgress->SetPos(30);
  if (gpHotDialList != nullptr) gpHotDialList->Reset();
  link.SendSettings(2, 0);
  gpProgress->SetPos(60);
  if (GetProfile() != nullptr) GetProfile()->DeleteAll();
  doc.NewConfiguration();
  link.SendSettings(1, 0);
  std::string ident;
  link.Identify(&ident, 1, nullptr);
  doc.m_Version.SetIdent(ident);
  doc.m_Version.ParseIdent();
  gpProgress->SetPos(80);
  ReadHotDials(link);
  PostMessage(PAGE_ASSISTENT, 1, 0);
  return 0;
}

int DlgHauptfenster::ReadExternalForwarding() {
  CConfigSettings& doc = Doc();
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Menu.Lock(kPageShowAll);
  m_Menu.SetLocked(true);
  if (gpBtnAbbrechen != nullptr) gpBtnAbbrechen->Disable();
  if (gpBtnAwsAendern != nullptr) gpBtnAwsAendern->Disable();
  PostProgress(20, 14);
  if (m_Device.diversion != nullptr) m_Device.diversion->Clear();
  m_Device.link->GetExternalDiversion({});
  if (m_Device.diversion != nullptr)
    CopyExternalForwardings(m_Device.diversion->Current(), doc.m_RufUmleitung);
  m_Eingabe.ShowPage(PAGE_ANRUFWEITERSCHALTUNG);
  if (gpBtnAbbrechen != nullptr) gpBtnAbbrechen->Enable();
  if (gpBtnAwsAendern != nullptr) gpBtnAwsAendern->Enable();
  m_Menu.SetLocked(false);
  m_Menu.Select(kPageShowAll);
  m_bExtForwardingBusy = false;
  return 0;
}

int DlgHauptfenster::SaveExternalForwarding() {
  CConfigSettings& doc = Doc();
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Menu.Lock(kPageShowAll);
  gpProgress->SetReturnPage(PAGE_ANRUFWEITERSCHALTUNG);
  PostProgress(30, 15);
  doc.m_bExtAwsPending = doc.SetExternalDiversions() ? 0 : 1;
  PostProgress(90, 15);
  m_bExtForwardingBusy = true;
  return ReadExternalForwarding();
}

bool DlgHauptfenster::StartControllerRead(std::function<void(bool ok)> done) {
  if (IsBusy() || gpSettings == nullptr) return false;
  auto ok = std::make_shared<std::atomic<bool>>(false);
  // `done` follows once the worker counts as idle: the page it opens may
  // start the next command.
  return m_Workers.Start([this, ok] { ok->store(ReadControllerBlocks() == 0); },
                         [this, ok, done = std::move(done)] {
                           RunOnUi(this, [ok, done] {
                             if (done) done(ok->load());
                           });
                         });
}

int DlgHauptfenster::ReadControllerBlocks() {
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Menu.Lock(kPageShowAll);
  PostProgress(20, 5);
  const bool ok = Doc().GetCtrlMisc();
  PostProgress(90, 0);
  // Not through the progress page's end: its return request would come after
  // the page that the read opens and close it again.
  m_Eingabe.ShowPage(PAGE_WEITERE);
  m_Menu.SetLocked(false);
  m_Menu.Select(kPageShowAll);
  return ok ? 0 : 1;
}

int DlgHauptfenster::LoadExternalPermissions() {
  CConfigSettings& doc = Doc();
  CDeviceLink& link = *m_Device.link;
  gpProgress->SetReturnPage(PAGE_WEITERE);
  RunOnUi(this, [this] { update(); });
  Sleep(10);
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Menu.Lock(kPageShowAll);
  const uint8_t modified = doc.IsModified();
  m_Steuerung.ShowButtons(false, false, false, false, false, false, false);
  PostProgress(10, 18);
  bool ok = true;
  if (doc.m_Lcr.GetState() != 1) {
    const int result =
        link.GetFlashData(4, doc.m_Lcr.GetImageData(), static_cast<uint32_t>(doc.m_Lcr.GetImageSize()));
    bool done = false;
    if (result == 1) {
      const int interval = link.Pipe().IsOpen() ? 750 : 180;
      for (int p = 11; p < 95 && !done; p += 2) {
        gpProgress->SetPos(p);
        Sleep(interval);
        done = link.IsFlashDataDone();
      }
      // A read that did not end in time is a failure, not an empty image.
      if (!done) link.EndFlashDataRead();
    }
    ok = done;
    doc.m_Lcr.m_Image.SetState(ok ? 1 : 2);
    if (ok) {
      gpProgress->SetPos(95);
      doc.m_Lcr.LoadFromImage(doc.m_Version.IsLinuxType());
    }
    doc.SetModified(modified);
  }
  if (!ok) {
    m_Menu.SetLocked(false);
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  gpProgress->SetPos(100);
  return 0;
}

}  // namespace shell
