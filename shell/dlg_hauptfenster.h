// DlgHauptfenster: the configurator's main window (template 239). It holds
// the five areas (banner, menu, page container, bar, info panel), routes the
// shell's messages (PreTranslateMessage), runs the user's commands 50 ms
// after they are requested (StartCommand, RunCommand) and carries the exit.
//
// Long commands run on one worker thread at a time (worker_set.h), owned and
// joined by the dialog; a command requested while a worker or an update
// transfer runs is refused. Workers reach the widgets only through the
// areas' marshalled calls, and sleep through the injected clock.
//
// Everything here runs on the UI thread except the worker functions
// (LoadFromDevice ... MsnDetectionStep, StartLcrUpdate), which run on the
// worker. The device link, document and speed-dial list are the
// application's (gpSettings, gpHotDialList) and outlive the dialog.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/banner.h"
#include "shell/eingabe.h"
#include "shell/info_fenster.h"
#include "shell/menu.h"
#include "shell/steuerung.h"
#include "shell/wnd.h"
#include "shell/worker_set.h"

class CDeviceLink;
class CExternalDiversionCopy;
class CUpdateLink;
class CUpdateThread;
class CRufUmleitung;
class CMsnTable;

namespace shell {

// What the dialog needs of the device object besides the document.
struct DeviceParts {
  CDeviceLink* link = nullptr;                  // the device object
  CExternalDiversionCopy* diversion = nullptr;  // its exchange-forwarding copies
};

class DlgHauptfenster : public CDialog {
 public:
  static constexpr int kTemplateId = 239;
  static constexpr unsigned TIMER_COMMAND = 100;
  static constexpr int kCommandDelayMs = 50;

  explicit DlgHauptfenster(DeviceParts device, QWidget* parent = nullptr);
  ~DlgHauptfenster() override;

  // The pages of the container's slots (set before the dialog is created).
  void SetPageFactory(Eingabe::PageFactory factory) { m_Eingabe.SetPageFactory(std::move(factory)); }
  void SetCommandLinePin(const QString& pin) { m_strCommandLinePin = pin; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;
  void OnTimer(unsigned id) override;

  void ShowParts(bool banner, bool menu, bool container, bool bar, bool info);
  // 5 online, 9 offline, anything else the model name alone. Any thread.
  void SetTitleMode(int mode);
  void SyncMenu(const Msg& msg);
  void SelectMenuItem(int page_id);
  bool CheckFirstRunWizard();
  bool TryExit();

  void StartCommand(int code);
  int RunCommand(int code);
  // Reads the controller blocks (ring lock, misc, ISDN misc) on a worker
  // behind the progress page, shows the more-features page again and then
  // calls `done` on the UI thread. False, and nothing runs, while another
  // command runs.
  bool StartControllerRead(std::function<void(bool ok)> done);
  // Progress report to the container (percent -1 ends it). Any thread.
  void PostProgress(int percent, int mode);

  // The update transfers and their reports.
  int StartFirmwareUpdate(int type);
  int StartMohUpdate(int slot);
  int StartLcrUpdate();
  void OnUpdateProgress(int percent);
  int OnUpdateDone(int result, int text_id);

  // The workers' functions (worker thread).
  int LoadFromDevice();
  int SaveToDevice();
  int SaveToFile();
  int LoadFromFile();
  int FactoryReset();
  int ReadExternalForwarding();
  int SaveExternalForwarding();
  int LoadExternalPermissions();
  int MsnDetectionStep();
  int ReadControllerBlocks();

  // Stops the cross-thread calls and joins the worker and the update
  // transfer. Called before the application closes the link.
  void StopWorkers();
  bool IsBusy() const;
  int GetPendingCommand() const { return m_nCommand; }
  bool IsCommandArmed() const { return m_nCommandTimer != 0; }
  bool GetExitAfter() const { return m_bExitAfter.load(); }
  int GetMsnStep() const { return m_nMsnStep.load(); }

  Banner& GetBanner() { return m_Banner; }
  Menu& GetMenu() { return m_Menu; }
  Steuerung& GetSteuerung() { return m_Steuerung; }
  Eingabe& GetEingabe() { return m_Eingabe; }
  InfoFenster& GetInfoFenster() { return m_InfoFenster; }

  // "Carrex-Quarn R 7 - Konfiguration Online" and the others.
  static QString TitleFor(int mode);
  // The working file name with "cfg" replaced by "bak" in its extension.
  static std::string BackupNameOf(const std::string& path);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  // The window's close box is the exit request (OnCancel), not an end.
  void closeEvent(QCloseEvent* e) override;

 private:
  class UpdateNotify;

  bool StartWorker(int (DlgHauptfenster::*work)(), bool catch_all = false);
  bool StartUpdateThread(std::unique_ptr<CUpdateThread> thread);
  void JoinUpdateThread();
  bool UpdateRunning() const;
  void ClosingSteps();
  void EnableWizardButtons(bool enable);
  bool RouteToContainer(const Msg& msg);
  // Puts the probe forwarding away and the saved forwardings and MSN table
  // back after a failed step of the MSN detection.
  void RestoreAfterMsnDetection();
  void FinishMsnDetection();

  std::atomic<bool> m_bExitAfter{false};
  unsigned m_nCommandTimer = 0;
  int m_nCommand = 0;
  Banner m_Banner;
  Menu m_Menu;
  Steuerung m_Steuerung;
  Eingabe m_Eingabe;
  InfoFenster m_InfoFenster;
  QRect m_rcWindow;
  QRect m_rcClient;
  QString m_strCommandLinePin;
  std::atomic<int> m_nMsnStep{0};
  std::atomic<bool> m_bExtForwardingBusy{false};

  DeviceParts m_Device;
  std::unique_ptr<CUpdateLink> m_pUpdateLink;
  std::unique_ptr<UpdateNotify> m_pUpdateNotify;
  std::unique_ptr<CUpdateThread> m_pUpdateThread;
  std::thread m_UpdateRunner;
  std::atomic<bool> m_bUpdateDone{true};
  // The MSN detection's copies, kept from one step's worker to the next.
  std::unique_ptr<CMsnTable> m_pMsnBackup;
  bool m_bProbeSet = false;
  std::mutex m_UpdateLock;
  std::condition_variable m_UpdateStarted;
  bool m_bUpdateEntered = false;
  WorkerSet m_Workers;
};

// The exchange forwardings of `from` into `to`; the internal ones of `to` stay.
void CopyExternalForwardings(const CRufUmleitung& from, CRufUmleitung& to);

}  // namespace shell
