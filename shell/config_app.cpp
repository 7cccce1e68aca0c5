/*
 * Drives the program from first object to last. InitInstance runs Run inside a catch-all; Run
 * builds the objects, shows the welcome dialog, loads the data files and then stays in the main
 * dialog until it closes. The unique_ptr members own the objects, while gpSystemInfo, gpSettings
 * and gpHotDialList only point at them, so ExitInstance has to clear those as it deletes. The PIN
 * passes through m_strPin into the main dialog and is wiped here once handed over.
 */
#include "shell/config_app.h"

#include <configdata/caller_list.h>
#include <configdata/charge_list.h>
#include <configdata/config_settings.h>
#include <configdata/device_document_adapter.h>
#include <configdata/file_settings.h>
#include <configdata/hotdial_list.h>
#include <configdata/system_env.h>
#include <configdata/vrenny_port_blocks.h>
#include <devicelink/device_link.h>
#include <platform/profile_store.h>
#include <platform/system_info.h>
#include <platform/trusted_path.h>
#include <strings.h>

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <cstring>
#include <filesystem>

#include "resources/resources.h"
#include "shell/design.h"
#include "shell/dialogs.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_willkommen.h"
#include "shell/gui_resources.h"
#include "shell/layout_metrics.h"
#include "shell/praxel_pages.h"

namespace shell {
namespace {

// Used in two ways: as the offset of the first PIN character ("PIN=" is four long) and as the
// largest number of characters taken.
constexpr size_t kPinLength = 4;

// The argument without its switch character.
const char* WithoutSwitch(const char* arg, bool* is_switch) {
  *is_switch = false;
  // "-PIN=1234", "/PIN=1234" and "--PIN=1234" all come out as "PIN=1234". A lone "-" gives an
  // empty string, since the second test then sees the terminator.
  if (arg[0] == '-' || arg[0] == '/') {
    *is_switch = true;
    ++arg;
    if (arg[0] == '-') ++arg;
  }
  return arg;
}

// Compares the first three letters only; the separator is not looked at. An argument shorter than
// that ends the comparison at its terminator.
bool IsPinParam(const char* param) {
  return strncasecmp(param, "PIN", 3) == 0;
}

// The error_code overload does not throw, and its result is dropped: a folder that cannot be made
// does not stop the start here.
void CreateFolderOf(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
}

// The main dialog raised from the listener thread of the single-instance
// lock: posted to the UI thread, which alone touches the window.
QPointer<QWidget>& RaiseTarget() {
  static QPointer<QWidget> target;
  return target;
}

}  // namespace

void CAppCommandLineInfo::ParseParam(const char* param, bool, bool) {
  if (param == nullptr || !IsPinParam(param)) return;
  // Cleared before the length test, so the last PIN argument counts: a later "PIN=" without
  // characters empties an earlier PIN.
  std::memset(m_szPin, 0, sizeof(m_szPin));
  const size_t length = std::strlen(param);
  if (length <= kPinLength) return;
  // Copies at most four characters into five bytes, so the last byte stays zero and ends the
  // string: "PIN=123456" gives "1234".
  std::memcpy(m_szPin, param + kPinLength, std::min(length - kPinLength, kPinLength));
}

void CAppCommandLineInfo::ParseCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    bool is_switch = false;
    const char* param = WithoutSwitch(argv[i], &is_switch);
    ParseParam(param, is_switch, i == argc - 1);
  }
}

// Call this after ParseCommandLine, which reads the PIN from the same memory.
void CAppCommandLineInfo::ClearArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    bool is_switch = false;
    char* param = const_cast<char*>(WithoutSwitch(argv[i], &is_switch));
    if (!IsPinParam(param)) continue;
    // What /proc/<pid>/cmdline shows is this memory itself.
    const size_t length = std::strlen(param);
    // Wipes the separator too, so "PIN=1234" becomes "PIN" followed by zeros. A second call finds
    // length 3 and does nothing.
    if (length > 3) std::memset(param + 3, 0, length - 3);
  }
}

void CAppCommandLineInfo::Clear() {
  // Through a volatile pointer, so the wipe is not optimised away.
  volatile char* p = m_szPin;
  for (size_t i = 0; i < sizeof(m_szPin); ++i) p[i] = 0;
}

CConfigApp::CConfigApp() = default;

CConfigApp::~CConfigApp() {
  ExitInstance();
}

void CConfigApp::SetCommandLinePin(const char* pin) {
  m_strPin.assign(pin != nullptr ? pin : "");
}

// The order follows what each object is built from: the environment from system info and profile,
// the document adapter from the settings, the port blocks from the link. A second instance returns
// before any of these exist, so ExitInstance must cope with null members.
bool CConfigApp::CreateObjects(bool check_single_instance) {
  m_pSystemInfo = std::make_unique<CSystemInfo>();
  // Without a locale of the user's (the "C" locale) the formats are German.
  if (m_pSystemInfo->GetCountryCode() == 0) m_pSystemInfo = std::make_unique<CSystemInfo>("de_DE.UTF-8");
  // Published only after the possible replacement above; otherwise the global would point at the
  // deleted first object.
  gpSystemInfo = m_pSystemInfo.get();
  m_pSystemInfo->Init();
  if (check_single_instance) {
    m_pSystemInfo->SetBringToFrontHandler([] {
      QMetaObject::invokeMethod(
          qApp,
          [] {
            // The target is null until the main dialog exists and again after it ends; a request
            // in that time does nothing.
            if (QWidget* w = RaiseTarget()) {
              w->showNormal();
              w->raise();
              w->activateWindow();
            }
          },
          Qt::QueuedConnection);
    });
    if (!m_pSystemInfo->CheckSingleInstance(true)) {
      m_bSecondInstance = true;
      if (m_pSystemInfo->MustShowAlreadyStarted())
        MessageBox(nullptr, QString::fromLatin1(CSystemInfo::kAlreadyStarted), QStringLiteral("Praxel"),
                   MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  gProfile.InitPaths();
  DefaultSystemEnvironment() = MakeSystemEnvironment(*m_pSystemInfo, gProfile);
  m_pSettings = std::make_unique<CConfigSettings>();
  gpSettings = m_pSettings.get();
  m_pHotDialList = std::make_unique<CHotDialList>();
  gpHotDialList = m_pHotDialList.get();
  m_pDeviceLink = std::make_unique<CDeviceLink>();
  m_pChargeList = std::make_unique<CChargeList>();
  m_pCallDatabase = std::make_unique<CCallDatabase>();
  m_pDocumentAdapter = std::make_unique<CDeviceDocumentAdapter>(*m_pSettings);
  m_pDiversion = std::make_unique<CExternalDiversionCopy>();
  m_pDeviceLink->SetSinks(m_pDocumentAdapter.get(), m_pChargeList.get(), m_pCallDatabase.get(),
                          m_pDiversion.get());
  m_pBlocks = std::make_unique<CVrennYPortBlocks>(*m_pDeviceLink);
  m_pSettings->SetDevicePort(m_pBlocks.get());

  m_pSettings->Init();
  m_pHotDialList->LoadFromProfile(gProfile);
  // The CAPI library comes only from the system's machine files and only
  // from a file nobody else can change.
  std::string dll;
  gProfile.GetStringSystem("User", "CapiDLL", dll);
  if (!dll.empty() && platform::IsTrustedLibraryPath(dll)) m_pDeviceLink->SetDllPath(dll);
  gProfile.SetIniPath(CFileSettings::IniPathFor(m_pSettings->m_Files.m_strConfiguration));
  return true;
}

void CConfigApp::LoadInterfaceResources() {
  gGuiResources.Load();
  gLayout.Init(96);
}

// Opens the call and charge files once and closes them again, upgrading an old call file on the
// way. The result is false when either could not be opened; Run ignores it and shows the main
// dialog all the same.
bool CConfigApp::LoadDataFiles() {
  CConfigSettings& doc = *m_pSettings;
  CreateFolderOf(doc.m_Files.m_strIncomingCallFile);
  CreateFolderOf(doc.m_Files.m_strAddressFile);
  CreateFolderOf(doc.m_Files.m_strChargeFile);
  CreateFolderOf(doc.m_Files.m_strConfiguration);
  const bool callers = m_pCallDatabase->Open(doc.m_Files.m_strIncomingCallFile);
  if (callers && !m_pCallDatabase->IsCurrentFormat()) m_pCallDatabase->Upgrade();
  m_pCallDatabase->Close(false);
  const bool charges = m_pChargeList->Open(doc.m_Files.m_strChargeFile);
  m_pChargeList->Close();
  m_pChargeList->SetUnitPrice(doc.m_Charges.m_fChargeUnit);
  m_pHotDialList->Load(doc.m_Files.m_strHotDialFile);
  m_pSystemInfo->SetDurationFormat(CSystemInfo::kDurationFormat);
  return callers && charges;
}

std::unique_ptr<DlgHauptfenster> CConfigApp::NewMainDialog() {
  auto dlg = std::make_unique<DlgHauptfenster>(DeviceParts{m_pDeviceLink.get(), m_pDiversion.get()});
  dlg->setWindowIcon(res::Icon(128));
  // Without a factory of the program's own, the placeholder pages are used.
  dlg->SetPageFactory(m_PageFactory ? m_PageFactory : PraxelPageFactory());
  dlg->SetCommandLinePin(QString::fromLatin1(m_strPin.c_str()));
  // The dialog keeps its own copy; this one goes.
  std::fill(m_strPin.begin(), m_strPin.end(), '\0');
  // clear alone would only reset the length and leave the characters in the buffer, hence the fill
  // before it.
  m_strPin.clear();
  if (m_MainDialogHook) m_MainDialogHook(*this, *dlg);
  return dlg;
}

bool CConfigApp::Run() {
  if (!CreateObjects()) return false;
  LoadInterfaceResources();
  {
    // The queued hook runs inside DoModal's event loop, when the dialog is already up. The
    // surrounding block destroys the dialog before the data files are loaded.
    DlgWillkommen welcome;
    if (m_OnWelcome)
      QMetaObject::invokeMethod(
          &welcome, [this, &welcome] { m_OnWelcome(welcome); }, Qt::QueuedConnection);
    m_pWelcome = &welcome;
    const int result = welcome.DoModal();
    m_pWelcome = nullptr;
    // Only result 1 leads on to the main dialog; the IDCANCEL that RequestExit passes ends the
    // program here.
    if (result != 1) return false;
  }
  LoadDataFiles();
  std::unique_ptr<DlgHauptfenster> dlg = NewMainDialog();
  m_pMainDialog = dlg.get();
  RaiseTarget() = dlg.get();
  if (m_OnMainDialog)
    QMetaObject::invokeMethod(
        dlg.get(), [this, d = dlg.get()] { m_OnMainDialog(*d); }, Qt::QueuedConnection);
  dlg->DoModal();
  // The workers end with the dialog, before anything they use goes.
  dlg->StopWorkers();
  RaiseTarget() = nullptr;
  // A plain pointer does not notice the deletion, so it is cleared before the dialog goes;
  // RequestExit tests it.
  m_pMainDialog = nullptr;
  dlg.reset();
  return false;
}

// Run sets each pointer just before its dialog starts. While neither dialog runs, the call does
// nothing.
void CConfigApp::RequestExit() {
  if (m_pWelcome != nullptr) {
    m_pWelcome->EndDialog(IDCANCEL);
  } else if (m_pMainDialog != nullptr) {
    m_pMainDialog->OnCancel();
  }
}

bool CConfigApp::InitInstance() {
  try {
    Run();
  } catch (...) {
    m_pMainDialog = nullptr;
    MessageBox(nullptr, QString::fromUtf8(kFatalText), QStringLiteral("Praxel"), MB_OK);
  }
  return false;
}

void CConfigApp::ExitInstance() {
  // The destructor calls this again after an explicit call; the flag makes the second one return
  // at once.
  if (m_bExited) return;
  m_bExited = true;
  // The link first: its reader thread writes into the document and tables.
  m_pDeviceLink.reset();
  m_pBlocks.reset();
  if (m_pSettings != nullptr) m_pSettings->SetDevicePort(nullptr);
  // Each global is cleared only if it still points at this application's object, so one set by
  // another CConfigApp stays.
  if (gpSystemInfo == m_pSystemInfo.get()) gpSystemInfo = nullptr;
  m_pSystemInfo.reset();
  if (gpHotDialList == m_pHotDialList.get()) gpHotDialList = nullptr;
  m_pHotDialList.reset();
  if (gpSettings == m_pSettings.get()) gpSettings = nullptr;
  m_pSettings.reset();
  m_pDocumentAdapter.reset();
  m_pDiversion.reset();
  m_pChargeList.reset();
  m_pCallDatabase.reset();
}

}  // namespace shell
