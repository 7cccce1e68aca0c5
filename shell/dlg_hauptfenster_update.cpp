// The main dialog's update transfers, their reports, the MSN detection, and
// the lifetime of the threads the dialog owns.
#include <configdata/config_settings.h>
#include <configdata/device_document_adapter.h>
#include <configdata/lcr_compiler.h>
#include <configdata/wave_converter.h>
#include <devicelink/device_link.h>
#include <devicelink/device_update_link.h>
#include <devicelink/update_file.h>
#include <devicelink/update_thread.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include "resources/resources.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_progress.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

namespace shell {
namespace {

constexpr int kMeldungSuccess = 8;
constexpr int kMeldungFailure = 9;
constexpr int kMeldungInvalidFile = 10;
constexpr int kPageShowAll = -2;

}  // namespace

// Copies just the three per-slot arrays of external forwardings; whatever else the target holds
// stays as it is.
void CopyExternalForwardings(const CRufUmleitung& from, CRufUmleitung& to) {
  for (int i = 0; i < CRufUmleitung::kExtSlots; ++i) {
    to.m_nExtDivertType[i] = from.m_nExtDivertType[i];
    to.m_strExtDivertNumber[i] = from.m_strExtDivertNumber[i];
    to.m_strExtServedNumber[i] = from.m_strExtServedNumber[i];
  }
}

// The transfer's reports, posted to the dialog (the transfer's thread never
// waits for the UI).
class DlgHauptfenster::UpdateNotify final : public CUpdateNotify {
 public:
  // Keeps a bare reference to the dialog that owns it, so the transfer's thread must have ended
  // before the dialog goes; StopWorkers sees to that.
  explicit UpdateNotify(DlgHauptfenster& dlg) : m_Dlg(dlg) {}
  void Status(const std::string&) override {}
  void Progress(int percent) override {
    m_Dlg.PostMessage(UM_UPDATE_PROGRESS, static_cast<WPARAM>(static_cast<LPARAM>(percent)), 0);
  }
  void Result(int code, uint32_t text_id) override {
    m_Dlg.PostMessage(UM_UPDATE_RESULT, static_cast<WPARAM>(code), static_cast<LPARAM>(text_id));
  }
  void Finished(bool) override {}

 private:
  DlgHauptfenster& m_Dlg;
};

DlgHauptfenster::DlgHauptfenster(DeviceParts device, QWidget* parent)
    : CDialog(parent, kTemplateId),
      m_Banner(this),
      m_Menu(this),
      m_Steuerung(this),
      m_Eingabe(this),
      m_InfoFenster(this),
      m_Device(device),
      m_pUpdateNotify(std::make_unique<UpdateNotify>(*this)) {
  if (m_Device.link != nullptr) m_pUpdateLink = std::make_unique<CDeviceUpdateLink>(*m_Device.link);
}

DlgHauptfenster::~DlgHauptfenster() {
  StopWorkers();
}

void DlgHauptfenster::StopWorkers() {
  // A worker waiting for the UI is released at once; then both are joined.
  StopCrossThreadSends(true);
  // Workers go first: one still inside a start method could assign m_UpdateRunner, and the join
  // that follows then catches that thread too.
  m_Workers.Join();
  JoinUpdateThread();
  StopCrossThreadSends(false);
}

// The transfer's thread sets the flag as its last act, so false means the transfer is over, not
// that its thread has been joined.
bool DlgHauptfenster::UpdateRunning() const {
  return !m_bUpdateDone.load();
}

void DlgHauptfenster::JoinUpdateThread() {
  if (m_UpdateRunner.joinable()) m_UpdateRunner.join();
}

bool DlgHauptfenster::StartUpdateThread(std::unique_ptr<CUpdateThread> thread) {
  if (m_pUpdateLink == nullptr || thread == nullptr) return false;
  // The old thread works through a raw pointer to the old transfer, so it must end before
  // m_pUpdateThread is replaced. Assigning to a std::thread that is still joinable would also end
  // the program.
  JoinUpdateThread();
  m_pUpdateThread = std::move(thread);
  m_pUpdateThread->m_bShowProgress = true;
  {
    // Cleared before the thread exists, so that the wait in StartLcrUpdate cannot take an earlier
    // transfer's start for this one's.
    std::lock_guard<std::mutex> lock(m_UpdateLock);
    m_bUpdateEntered = false;
  }
  // Has to precede the launch: cleared afterwards, it could overwrite the true of a very short
  // transfer, and UpdateRunning would go on reporting it as running.
  m_bUpdateDone = false;
  CUpdateThread* transfer = m_pUpdateThread.get();
  m_UpdateRunner = std::thread([this, transfer] {
    {
      std::lock_guard<std::mutex> lock(m_UpdateLock);
      m_bUpdateEntered = true;
    }
    m_UpdateStarted.notify_all();
    CUpdateThread::ThreadProc(transfer, m_pUpdateLink.get());
    m_bUpdateDone = true;
  });
  return true;
}

int DlgHauptfenster::StartFirmwareUpdate(int type) {
  CConfigSettings& doc = *gpSettings;
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Menu.Lock(kPageShowAll);
  EnableWizardButtons(false);
  PostProgress(5, 11);
  auto transfer = std::make_unique<CUpdateThread>(m_pUpdateNotify.get(), doc.m_Files.m_strUpdateFile,
                                                  static_cast<uint32_t>(type));
  // The check runs first because the move in the second operand empties transfer; a result under 2
  // skips the start altogether.
  if (transfer->CheckUpdateFile(doc.m_Version.m_strController, doc.m_Version.m_strVersion) < 2 ||
      !StartUpdateThread(std::move(transfer))) {
    EnableWizardButtons(true);
    m_Menu.Select(0);
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungInvalidFile, 0);
    return 2;
  }
  return 0;
}

// Returns 0 with the transfer running, 1 when the dialog is busy or a step failed. The busy test
// precedes any change to pages and buttons.
int DlgHauptfenster::StartMohUpdate(int slot) {
  if (IsBusy()) return 1;
  CConfigSettings& doc = *gpSettings;
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Menu.Lock(kPageShowAll);
  m_Steuerung.ShowButtons(false, false, false, false, false, false, false);
  PostProgress(5, 12);
  CWaveConverter converter;
  const bool four_khz = slot == 0 || slot == 2;
  const std::string& wave = doc.m_Files.m_strWave[0];
  bool converted = converter.ConvertDirect(wave, four_khz);
  // The ACM path, with its own load of the file, is needed only when the direct conversion fails;
  // there a result of at least 1 counts as success.
  if (!converted) {
    converter.InitAcm();
    converter.LoadFile(wave);
    converted = converter.ConvertAcm(wave, four_khz) >= 1;
  }
  if (!converted) {
    PostMessage(UM_UPDATE_RESULT, 0, 0);
    return 1;
  }
  auto file = std::make_unique<CUpdateFile>(converter.GetData(), static_cast<size_t>(converter.GetLength()));
  file->SetWaveType(static_cast<uint32_t>(slot));
  file->AddWaveUpdate();
  file->AddEndRecords(0);
  const std::string common = GetProfile() != nullptr ? GetProfile()->GetCommonFolder() : std::string();
  file->WriteBlocks(CFileSettings::JoinProgramPath(common, "MOH.dat"));
  if (!StartUpdateThread(std::make_unique<CUpdateThread>(m_pUpdateNotify.get(), std::move(file),
                                                         CUpdateThread::kMusicOnHold))) {
    PostMessage(UM_UPDATE_RESULT, 0, 0);
    return 1;
  }
  return 0;
}

// Returns 1 once the transfer has been handed to its thread and 0 otherwise, the reverse of
// StartMohUpdate.
int DlgHauptfenster::StartLcrUpdate() {
  CConfigSettings& doc = *gpSettings;
  m_Eingabe.ShowPage(PAGE_PROGRESS);
  m_Steuerung.ShowButtons(false, false, false, false, false, false, false);
  PostProgress(5, 13);
  if (gpProgress != nullptr) RunOnUi(gpProgress, [] { gpProgress->SetAutoHide(false); });
  if (LcrCompile(doc.m_Files.m_strLcrFile) != 0) {
    PostMessage(UM_UPDATE_RESULT, 0, 0);
    return 0;
  }
  std::string name = doc.m_Files.m_strLcrFile;
  // "a.lcr" becomes "a.dat"; a name without that exact ending passes unchanged. The size test
  // comes first because size() - 4 would wrap around for a shorter name.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".lcr") == 0)
    name.replace(name.size() - 4, 4, ".dat");
  if (!StartUpdateThread(
          std::make_unique<CUpdateThread>(m_pUpdateNotify.get(), name, CUpdateThread::kLcrTable))) {
    PostMessage(UM_UPDATE_RESULT, 0, 0);
    return 0;
  }
  // A transfer that has not started within 10 s counts as failed.
  std::unique_lock<std::mutex> lock(m_UpdateLock);
  // The flag decides, not the notification: a thread that entered before this point is seen at
  // once, so a notify sent before the wait is not lost.
  const bool started = platform::Clock::Default().WaitFor(
      lock, m_UpdateStarted, std::chrono::milliseconds(10000), [this] { return m_bUpdateEntered; });
  lock.unlock();
  if (!started) PostMessage(UM_UPDATE_RESULT, 0, 0);
  return 1;
}

void DlgHauptfenster::OnUpdateProgress(int percent) {
  PostProgress(percent, 0);
}

// Frees menu and wizard whatever the result, then sorts it: 0, 1 and 4 return 1 with the failure
// message, while 2, 3 and 5 are successes. Other codes return 0 without a message.
int DlgHauptfenster::OnUpdateDone(int result, int) {
  m_Menu.SetLocked(false);
  m_Menu.Select(kPageShowAll);
  EnableWizardButtons(true);
  // 4: the device did not come back after the transfer, a failure.
  if (result == 0 || result == 1 || result == 4) {
    m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungFailure, 0);
    return 1;
  }
  // After 2 or 3 the device is asked for its identification again, since m_Version still holds
  // what was known before the transfer. The text is set before it is parsed.
  if ((result == 2 || result == 3) && m_Device.link != nullptr && gpSettings != nullptr) {
    std::string ident;
    m_Device.link->Identify(&ident, 1, nullptr);
    gpSettings->m_Version.SetIdent(ident);
    gpSettings->m_Version.ParseIdent();
  }
  if (result >= 2 && result <= 5) {
    if (m_bExitAfter) {
      PostMessage(PAGE_BEENDEN, 1, 0);
    } else {
      m_Eingabe.PostMessage(PAGE_MELDUNG, kMeldungSuccess, 0);
    }
  }
  return 0;
}

// Common end of a completed and a failed detection. RestoreAfterMsnDetection has to run before it,
// since the backup and the probe flag are dropped here. Step 0 lets the next detection start
// afresh.
void DlgHauptfenster::FinishMsnDetection() {
  // The wizard is back before the detection counts as over: an exit request
  // that waited for it then shows its page over the wizard, not under it.
  CallOnUi(this, [this] {
    m_Eingabe.ShowPage(PAGE_ASSISTENT);
    return LRESULT{0};
  });
  EnableWizardButtons(true);
  m_pMsnBackup.reset();
  m_bProbeSet = false;
  m_nMsnStep = 0;
  m_Eingabe.PostMessage(UM_MSN_DETECT_STEP, BTN_OK, 0);
}

// Undoes as much as the detection got to. A failure in step 1 finds m_bProbeSet false, so the
// device is left alone and just the MSN table is put back; from step 2 on the forwardings are
// restored as well.
void DlgHauptfenster::RestoreAfterMsnDetection() {
  CConfigSettings& doc = *gpSettings;
  if (m_bProbeSet) {
    m_Device.link->SetExternalDiversion("", "", 0, 3000);
    m_bProbeSet = false;
    // The forwardings the exchange had before the probe, back in place.
    if (m_Device.diversion != nullptr)
      CopyExternalForwardings(m_Device.diversion->Saved(), doc.m_RufUmleitung);
    doc.SetExternalDiversions();
  }
  if (m_pMsnBackup != nullptr) doc.Msn()->m_Table = *m_pMsnBackup;
}

// Runs one step per call and returns 0 while more are to come, -1 after a failure and 6 at the
// end. Steps 0 to 5 each take a call, so a smooth run needs seven, the last reaching the default
// branch.
int DlgHauptfenster::MsnDetectionStep() {
  CConfigSettings& doc = *gpSettings;
  CDeviceLink& link = *m_Device.link;
  const int step = m_nMsnStep.load();
  bool ok = true;
  switch (step) {
    case 0:
      m_Eingabe.ShowPage(PAGE_PROGRESS);
      m_InfoFenster.SetText(10021);
      m_Menu.Lock(kPageShowAll);
      EnableWizardButtons(false);
      m_pMsnBackup = std::make_unique<CMsnTable>(doc.Msn()->m_Table);
      m_bProbeSet = false;
      break;
    case 1:
      PostProgress(10, 10);
      ok = link.GetExternalDiversion({}) > 0;
      break;
    case 2:
      PostProgress(40, 0);
      link.SaveExternalDiversion();
      if (m_Device.diversion != nullptr) m_Device.diversion->Clear();
      // Set before the request goes out: even if it is reported as failed, the device may have
      // taken the probe, and the restore then removes it.
      m_bProbeSet = true;
      ok = link.SetExternalDiversion("", "12345", 2, 3000) == 1;
      break;
    case 3:
      PostProgress(50, 0);
      ok = link.GetExternalDiversion({}) > 0;
      break;
    case 4: {
      PostProgress(60, 0);
      CRufUmleitung reported;
      if (m_Device.diversion != nullptr) reported = m_Device.diversion->Current();
      int served = 0;
      for (const std::string& number : reported.m_strExtServedNumber) served += number.empty() ? 0 : 1;
      // No number reported: the table the user has stays.
      ok = served > 0;
      if (ok) {
        {
          // The view is let go before the next request: the reader thread
          // writes MSN texts through it while the device answers.
          auto msn = doc.Msn();
          msn->m_Table.Clear();
          for (const std::string& number : reported.m_strExtServedNumber)
            if (!number.empty()) msn->m_Table.AddMsn(number);
        }
        // The flag falls only after this removal succeeds; otherwise it stays set and the restore
        // tries again.
        ok = link.SetExternalDiversion("", "", 0, 3000) == 1;
        if (ok) {
          m_bProbeSet = false;
          if (m_Device.diversion != nullptr)
            CopyExternalForwardings(m_Device.diversion->Saved(), doc.m_RufUmleitung);
        }
      }
      break;
    }
    case 5:
      PostProgress(75, 0);
      ok = doc.SetExternalDiversions();
      if (!ok) m_bProbeSet = true;  // the user's forwardings are sent once more
      break;
    default:
      FinishMsnDetection();
      return 6;
  }
  if (!ok) {
    RestoreAfterMsnDetection();
    FinishMsnDetection();
    return -1;
  }
  m_nMsnStep = step + 1;
  return 0;
}

}  // namespace shell
