// CConfigApp: Praxel's start-up and shutdown. It builds the process-wide
// objects (environment, document, speed dials, device link, call data,
// caller list), makes sure one instance runs, shows the welcome dialog,
// loads the local data files, runs the main dialog modally, and deletes the
// objects again: workers first, then the link (its reader thread writes into
// the document and the tables), then the document and the rest.
//
// CAppCommandLineInfo reads the PIN from the command line ("PIN=1234");
// ClearArguments then overwrites it in the process's argument memory, which
// other users of the machine can read.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/eingabe.h"

class CCallDatabase;
class CChargeList;
class CDeviceDocumentAdapter;
class CDeviceLink;
class CExternalDiversionCopy;
class CHotDialList;
class CConfigSettings;
class CSystemInfo;
class CVrennYPortBlocks;

namespace shell {

class DlgHauptfenster;
class DlgWillkommen;

class CAppCommandLineInfo {
 public:
  CAppCommandLineInfo() = default;
  ~CAppCommandLineInfo() { Clear(); }
  CAppCommandLineInfo(const CAppCommandLineInfo&) = delete;
  CAppCommandLineInfo& operator=(const CAppCommandLineInfo&) = delete;

  // One parameter without its switch character: one beginning with "PIN" in
  // any letter case gives the PIN (up to four characters after the fourth,
  // which separates); every other parameter is ignored.
  void ParseParam(const char* param, bool is_switch, bool is_last);
  // Every argument after the program name; one leading '-' or '/' (or "--")
  // is the switch character.
  void ParseCommandLine(int argc, char** argv);
  // Zeroes the PIN characters of every PIN argument in place.
  static void ClearArguments(int argc, char** argv);

  const char* GetPin() const { return m_szPin; }
  void Clear();

 private:
  char m_szPin[5] = {};
};

class CConfigApp {
 public:
  static constexpr const char* kFatalText = "Aufgrund eines schweren Fehlers wird die Anwendung beendet.";

  CConfigApp();
  ~CConfigApp();
  CConfigApp(const CConfigApp&) = delete;
  CConfigApp& operator=(const CConfigApp&) = delete;

  // The PIN parsed from the command line (kept until the main dialog has it).
  void SetCommandLinePin(const char* pin);
  // The pages of the container's slots (before Run); unset: the placeholders.
  void SetPageFactory(Eingabe::PageFactory factory) { m_PageFactory = std::move(factory); }
  // Called with each new main dialog before its pages are made: the program
  // connects the pages' hooks to the dialog and the objects here.
  using MainDialogHook = std::function<void(CConfigApp& app, DlgHauptfenster& dlg)>;
  void SetMainDialogHook(MainDialogHook hook) { m_MainDialogHook = std::move(hook); }
  // The whole start-up and the main dialog; false always (the program is
  // over when it returns). ExitInstance follows.
  bool InitInstance();
  void ExitInstance();

  // The steps, for InitInstance and for tests.
  // The design's fonts, pictures and metrics (after the single-instance check).
  static void LoadInterfaceResources();
  // Environment, single instance (false: another runs), objects, profile,
  // document, speed dials, CAPI library path, INI mirror path.
  bool CreateObjects(bool check_single_instance = true);
  bool LoadDataFiles();
  // A main dialog over the objects, with the program's pages.
  std::unique_ptr<DlgHauptfenster> NewMainDialog();

  // Called (queued) once the welcome dialog and the main dialog run; tests
  // drive them from there.
  std::function<void(DlgWillkommen&)> m_OnWelcome;
  std::function<void(DlgHauptfenster&)> m_OnMainDialog;

  // The session asks the program to end (SIGTERM): the welcome dialog is
  // cancelled, the main dialog gets the exit request of its close box.
  void RequestExit();

  CDeviceLink* GetDeviceLink() const { return m_pDeviceLink.get(); }
  CCallDatabase* GetCallDatabase() const { return m_pCallDatabase.get(); }
  CChargeList* GetChargeList() const { return m_pChargeList.get(); }
  CExternalDiversionCopy* GetDiversionCopy() const { return m_pDiversion.get(); }
  bool IsSecondInstance() const { return m_bSecondInstance; }

 private:
  bool Run();

  std::string m_strPin;
  Eingabe::PageFactory m_PageFactory;
  MainDialogHook m_MainDialogHook;
  bool m_bSecondInstance = false;
  bool m_bExited = false;
  std::unique_ptr<CSystemInfo> m_pSystemInfo;
  std::unique_ptr<CConfigSettings> m_pSettings;
  std::unique_ptr<CHotDialList> m_pHotDialList;
  std::unique_ptr<CDeviceLink> m_pDeviceLink;
  std::unique_ptr<CChargeList> m_pChargeList;
  std::unique_ptr<CCallDatabase> m_pCallDatabase;
  std::unique_ptr<CDeviceDocumentAdapter> m_pDocumentAdapter;
  std::unique_ptr<CExternalDiversionCopy> m_pDiversion;
  std::unique_ptr<CVrennYPortBlocks> m_pBlocks;
  DlgHauptfenster* m_pMainDialog = nullptr;  // while it runs
  DlgWillkommen* m_pWelcome = nullptr;       // while it runs
};

}  // namespace shell
