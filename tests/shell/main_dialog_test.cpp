// The main dialog's flows against quarn-sim through the real libcapi20, in
// virtual time: mode selection, online and offline, no device, the saves and
// loads that must not lose data, the exit while a worker runs, and the
// command timer.
#include <configdata/config_settings.h>
#include <configdata/vrenny_port_blocks.h>
#include <devicelink/device_link.h>
#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "mode_page.h"
#include "shell/config_app.h"
#include "shell/design.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"
#include "shell/gui_resources.h"
#include "shell/layout_metrics.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"
#include "testsupport/temp_home.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The page slots the tests compare with Current(). The overview is a plain index here, while the
// mode selection takes its slot from the ModePage that the page factory supplies.
constexpr int kSlotOverview = 1;
constexpr int kSlotOnOffline = testing::ModePage::kSlot;

// Builds a real CConfigApp and main dialog, but on a virtual clock and manually fired timers, so a
// command runs only when a test advances the time. Workers run in real time, so their results are
// awaited with WaitFor.
class MainDialogTest : public ::testing::Test {
 protected:
  MainDialogTest() : scoped_clock_(clock_), scoped_timers_(timers_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  }
  // The dialog goes first because destroying it joins a worker that may still use the link and the
  // document, which ExitInstance then takes down. A test may have done both steps itself, so both
  // have to bear being repeated.
  ~MainDialogTest() override {
    dlg_.reset();
    app_.ExitInstance();
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  // Without the simulator no device answers, which is all an offline test needs and what the
  // no-device test relies on. gtest's ASSERT macros return from the enclosing function, so this
  // helper and the others that use them are void.
  void Open(bool with_sim = true, bool wizard_done = true) {
    if (with_sim) {
      std::string error;
      ASSERT_TRUE(sim_.Start(&error)) << error;
    }
    ASSERT_TRUE(app_.CreateObjects(false));
    CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    // The wizard opened once on this machine already.
    if (wizard_done) gProfile.SetStringHKLM("User", "Wizard", "Done");
    // The factory has to be in place before the dialog is made: ChooseMode casts the page in the
    // mode slot to ModePage without a check.
    app_.SetPageFactory(testing::PageFactoryWithModePage());
    dlg_ = app_.NewMainDialog();
    dlg_->Create();
    Pump();
  }

  // Delivers posted events only. It neither advances the virtual time nor waits for a worker, so a
  // result still on its way from another thread needs WaitFor. Repeated passes let a message that
  // a handler posts onwards arrive too.
  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
  }
  // Lets the UI thread deliver while a worker talks to the device.
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

  // The command timer fires.
  void RunArmedCommand() {
    // Exactly the command delay, so a command armed just before is due at the end of this step.
    // The Pump after it delivers what the command posted.
    timers_.Advance(milliseconds(DlgHauptfenster::kCommandDelayMs));
    Pump();
  }
  void Post(unsigned message, WPARAM w, LPARAM l) {
    dlg_->PostMessage(message, w, l);
    Pump();
  }
  // The start itself leaves a command armed, and running it is what brings up the mode selection.
  // Nothing has to be posted first.
  void ReachModeSelection() {
    RunArmedCommand();
    ASSERT_EQ(Current(), kSlotOnOffline);
  }
  // OK only arms the command, so it is run here as well. Offline, the overview is there on return;
  // online, the worker has merely been started and the caller must wait for Idle().
  void ChooseMode(bool online) {
    auto* page = static_cast<testing::ModePage*>(dlg_->GetEingabe().GetPage(kSlotOnOffline));
    (online ? page->Online() : page->Offline()).setChecked(true);
    Post(BTN_OK, 1, 0);  // the bar's "OK"
    RunArmedCommand();
  }
  // Both parts are needed: a command that is armed but has not run yet has no worker, so IsBusy()
  // alone would take it for finished.
  bool Idle() { return !dlg_->IsBusy() && !dlg_->IsCommandArmed(); }
  int Current() { return dlg_->GetEingabe().GetCurrent(); }
  int MeldungType() { return dlg_->GetEingabe().GetMeldung()->GetType(); }
  // The command travels in lParam. UM_REQUEST in wParam stands where other tests put a page id,
  // such as PAGE_BEENDEN to leave once the command is done.
  void Request(int command) {
    Post(UM_REQUEST, UM_REQUEST, command);
    RunArmedCommand();
  }
  // Offline, the working file saved, then a change that a save would carry.
  // Returns the working file's bytes (empty when the save failed).
  std::string OfflineWithSavedWorkingFileThenAChange() {
    Open(false);
    RunArmedCommand();
    ChooseMode(false);
    CConfigSettings& doc = *gpSettings;
    doc.SetModified(1);
    if (!doc.Save()) return {};
    // Set after the save, so the document and the file now differ: the returned bytes lack this
    // number. Any later write of the document to the working file would therefore show as a
    // difference.
    doc.Msn()->m_Table.SetMsn("0301234", 0);
    return testsupport::ReadFileBytes(doc.m_Files.m_strConfiguration);
  }
  // Does nothing unless PRAXEL_SHOTS names a folder, so ordinary runs write no pictures. The
  // folder is created when needed.
  void Shot(const char* name) {
    const QByteArray dir = qgetenv("PRAXEL_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    dlg_->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
  }

  // The order of these members matters. The scoped objects take clock_ and timers_ in the
  // constructor, so those two must be built first. Members are destroyed in reverse, so the timers
  // and the clock outlast the application and the dialog.
  platform::VirtualClock clock_{milliseconds(1000)};
  platform::ScopedClock scoped_clock_;
  ManualTimerService timers_;
  ScopedTimerService scoped_timers_;
  testsupport::QuarnSim sim_;
  testsupport::ScriptedDialogs dialogs_;
  CConfigApp app_;
  std::unique_ptr<DlgHauptfenster> dlg_;
};

// The flows that run workers (checked under the thread sanitizer too).
class MainDialogThreadTest : public MainDialogTest {};

TEST_F(MainDialogThreadTest, OnlineLoadReachesTheOverviewWithTheDevicesConfiguration) {
  Open();
  EXPECT_EQ(dlg_->windowTitle(), "Quarn R 7");
  EXPECT_TRUE(dlg_->GetMenu().isHidden());
  Shot("1-start");
  ReachModeSelection();
  Shot("2-mode-selection");
  ChooseMode(true);
  // Not an assertion: the progress page is only wanted for its picture, and a load that is already
  // past it does not fail the test.
  if (WaitFor([&] { return Current() == Eingabe::kSlotProgress; })) Shot("3-progress");
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
  Pump();
  Shot("3-online-overview");
  EXPECT_EQ(dlg_->windowTitle(), "Carrex-Quarn R 7 - Konfiguration Online");
  EXPECT_FALSE(dlg_->GetMenu().isHidden());
  ASSERT_EQ(gpSettings->m_bOnline, 1);

  // What the device holds, read once more beside the document.
  CConfigSettings device;
  // Reads through the same device link as the application. That is possible only now, after Idle()
  // has shown that the load's worker is done with it.
  CVrennYPortBlocks blocks(*app_.GetDeviceLink());
  device.SetDevicePort(&blocks);
  ASSERT_TRUE(device.GetAll());
  const CConfigSettings& doc = *gpSettings;
  // Compares the ten MSN entries, 0 to 9, and below them the four entries, 0 to 3, of each
  // per-port setting. The index is streamed so that a failure names its entry.
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(doc.MsnCopy().m_Table.GetMsn(k), device.Msn()->m_Table.GetMsn(k)) << k;
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(doc.m_CtrlGeneral.m_nPreferedDialtone[p], device.m_CtrlGeneral.m_nPreferedDialtone[p]) << p;
    EXPECT_EQ(doc.m_CtrlGeneral.m_nRingCircuit[p], device.m_CtrlGeneral.m_nRingCircuit[p]) << p;
    EXPECT_EQ(doc.m_CtrlGeneral.m_nClip[p], device.m_CtrlGeneral.m_nClip[p]) << p;
    EXPECT_EQ(doc.m_Controller.m_nCipMask[p], device.m_Controller.m_nCipMask[p]) << p;
    EXPECT_EQ(doc.m_Controller.m_nRingLockTime[p], device.m_Controller.m_nRingLockTime[p]) << p;
    EXPECT_EQ(doc.m_RufUmleitung.m_strDivertNumber[p], device.m_RufUmleitung.m_strDivertNumber[p]) << p;
  }
  EXPECT_FALSE(doc.m_Version.m_strVersion.empty()) << "identified";
}

TEST_F(MainDialogTest, OfflineReachesTheOverviewWithTheFactoryDocument) {
  Open(false);
  ReachModeSelection();
  // A number entered before the mode is chosen. It has to be gone afterwards, which tells a fresh
  // factory document from one that was merely kept.
  gpSettings->Msn()->m_Table.SetMsn("4711", 0);
  ChooseMode(false);
  EXPECT_EQ(Current(), kSlotOverview);
  EXPECT_EQ(dlg_->windowTitle(), "Carrex-Quarn R 7 - Konfiguration Offline");
  EXPECT_FALSE(dlg_->GetMenu().isHidden());
  EXPECT_EQ(gpSettings->Msn()->m_Table.GetMsn(0), "") << "factory document";
  Shot("4-offline-overview");
}

// The print command prints the configuration through the print dialog.
TEST_F(MainDialogTest, PrintCommandPrintsTheConfiguration) {
  Open(false);
  ReachModeSelection();
  ChooseMode(false);
  // The process id keeps test runs that share the temporary folder from writing to the same file.
  const QString pdf =
      QDir::temp().filePath(QStringLiteral("praxel-print-%1.pdf").arg(QCoreApplication::applicationPid()));
  // A file left from an earlier run must not satisfy the checks below.
  QFile::remove(pdf);
  // Has to be announced before the request, since the scripted dialogs fail the test on one that
  // nobody expected.
  dialogs_.ExpectPrintToPdf(pdf);
  Request(CMD_PRINT);
  Pump();
  ASSERT_EQ(dialogs_.print_requests().size(), 1u);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Every PDF starts with these five bytes. The size check after it rules out a file that holds
  // little more than its header.
  EXPECT_TRUE(file.read(5) == "%PDF-");
  EXPECT_GT(file.size(), 1000);
  file.close();
  QFile::remove(pdf);
}

// No simulator is started, so the online attempt runs in its worker and fails there. OK on the
// message page leads straight back to the mode selection, without a command to run in between.
TEST_F(MainDialogThreadTest, NoDeviceShowsConnectionFailedAndReturnsToModeSelection) {
  Open(false);
  ReachModeSelection();
  ChooseMode(true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == Eingabe::kSlotMeldung; }));
  EXPECT_EQ(MeldungType(), 1);
  EXPECT_EQ(gpSettings->m_bOnline, 0);
  Shot("5-no-device");
  Post(BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(Current(), kSlotOnOffline);
}

// The working file holds what was saved before; a save to another name that
// cannot complete changes neither it nor leaves a backup behind.
TEST_F(MainDialogThreadTest, FailedSaveToAnotherNameLeavesTheWorkingFileAsItWas) {
  const std::string before = OfflineWithSavedWorkingFileThenAChange();
  ASSERT_FALSE(before.empty());
  CConfigSettings& doc = *gpSettings;
  const std::string working = doc.m_Files.m_strConfiguration;

  // The folder "gone" is never created, so the chosen file cannot be opened for writing.
  const fs::path missing = fs::path(working).parent_path() / "gone" / "andere.cfg";
  dialogs_.ExpectFile(QString::fromStdString(missing.string()));
  Request(CMD_SAVE_FILE);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == Eingabe::kSlotMeldung; }));
  EXPECT_EQ(MeldungType(), 9);
  EXPECT_EQ(testsupport::ReadFileBytes(working), before);
  EXPECT_FALSE(fs::exists(DlgHauptfenster::BackupNameOf(working)));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(doc.IsModified(), 1) << "the changes are still unsaved";
}

TEST_F(MainDialogThreadTest, SaveToAnotherNameKeepsTheWorkingFileAndWritesTheChosenOne) {
  const std::string before = OfflineWithSavedWorkingFileThenAChange();
  ASSERT_FALSE(before.empty());
  CConfigSettings& doc = *gpSettings;
  const std::string working = doc.m_Files.m_strConfiguration;
  const fs::path chosen = fs::path(working).parent_path() / "andere.cfg";
  dialogs_.ExpectFile(QString::fromStdString(chosen.string()));
  Request(CMD_SAVE_FILE);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
  EXPECT_EQ(testsupport::ReadFileBytes(working), before);
  // The chosen file carries the number set after the working file was saved, so the two must
  // differ. Reading it into a fresh document below shows that it is also complete enough to load.
  EXPECT_NE(testsupport::ReadFileBytes(chosen), before);
  EXPECT_FALSE(fs::exists(DlgHauptfenster::BackupNameOf(working)));
  EXPECT_EQ(doc.IsModified(), 0);
  CConfigSettings reread;
  ASSERT_TRUE(reread.LeseDatei(chosen.string()));
  EXPECT_EQ(reread.Msn()->m_Table.GetMsn(0), "0301234");
}

TEST_F(MainDialogThreadTest, DamagedFileToLoadTrashesNothing) {
  Open(false);
  ReachModeSelection();
  ChooseMode(false);
  CConfigSettings& doc = *gpSettings;
  doc.SetModified(1);
  ASSERT_TRUE(doc.Save());
  // Gives the second data file some content, so that there are two files a load could wrongly move
  // away before it has checked the new one.
  testsupport::WriteFileBytes(doc.m_Files.m_strHotDialFile, "0301234;Praxis\n");
  // Not saved, so it exists in the document only. If the failed load had replaced or reread the
  // document, 4711 would be gone.
  doc.Msn()->m_Table.SetMsn("4711", 0);
  const fs::path damaged = fs::path(doc.m_Files.m_strConfiguration).parent_path() / "kaputt.cfg";
  // The length is given because the second byte is a zero, at which a plain C string would end
  // after one byte. It counts 1 + 1 + 7 = 9 bytes.
  testsupport::WriteFileBytes(damaged, std::string("\x07\x00garbage", 9));

  dialogs_.ExpectFile(QString::fromStdString(damaged.string()));
  Request(CMD_LOAD_FILE);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == Eingabe::kSlotMeldung; }));
  EXPECT_EQ(MeldungType(), 9);
  EXPECT_TRUE(fs::exists(doc.m_Files.m_strConfiguration));
  EXPECT_TRUE(fs::exists(doc.m_Files.m_strHotDialFile));
  EXPECT_EQ(doc.Msn()->m_Table.GetMsn(0), "4711") << "the document is unchanged";
}

// An exit request during a load is remembered, not dropped: the dialog ends by itself once the
// worker has finished, and the load is not cut short.
TEST_F(MainDialogThreadTest, ExitWhileAWorkerRunsWaitsForItAndASecondCommandIsRefused) {
  Open();
  ReachModeSelection();
  ChooseMode(true);
  ASSERT_TRUE(dlg_->IsBusy());
  // A second worker command meanwhile is refused: no file dialog appears
  // (the scripted dialogs fail the test on one nobody expected).
  Request(CMD_SAVE_FILE);
  Post(PAGE_BEENDEN, 1, 0);
  EXPECT_FALSE(dlg_->IsEnded()) << "the load still runs";
  ASSERT_TRUE(WaitFor([&] { return dlg_->IsEnded(); }));
  EXPECT_FALSE(dlg_->IsBusy());
  EXPECT_EQ(gpSettings->m_bOnline, 1) << "the load ran to its end";
  dlg_.reset();  // joins; then the link closes before the document goes
  app_.ExitInstance();
  EXPECT_EQ(gpSettings, nullptr);
}

// Traced from the first request at 0 ms: the second comes at 30 and restarts the 50 ms, so it is
// due at 80. At 60 the first would long have run, yet a command is still armed; at 80 the second
// runs. The slot is the same either way, so the title is what shows that offline never ran.
TEST_F(MainDialogTest, TwoRequestsWithinFiftyMillisecondsRunOnlyTheSecond) {
  Open(false);
  ReachModeSelection();
  dlg_->GetEingabe().PostMessage(UM_REQUEST, UM_REQUEST, CMD_OFFLINE);
  Pump();
  timers_.Advance(milliseconds(30));
  dlg_->GetEingabe().PostMessage(UM_REQUEST, UM_REQUEST, CMD_SHOW_MODE_SELECTION);
  Pump();
  timers_.Advance(milliseconds(30));
  Pump();
  EXPECT_EQ(Current(), kSlotOnOffline) << "nothing ran yet: 50 ms after the second";
  EXPECT_TRUE(dlg_->IsCommandArmed());
  timers_.Advance(milliseconds(20));
  Pump();
  EXPECT_EQ(dlg_->windowTitle(), "Quarn R 7") << "the offline command never ran";
  EXPECT_EQ(Current(), kSlotOnOffline);
}

// The modified flag alone decides here: the same message that was refused ends the program once
// the flag is cleared.
TEST_F(MainDialogTest, UnsavedChangesKeepTheBarsExitFromEndingTheProgram) {
  Open(false);
  ReachModeSelection();
  ChooseMode(false);
  gpSettings->SetModified(1);
  Post(BTN_BEENDEN, 1, 0);
  EXPECT_FALSE(dlg_->IsEnded());
  gpSettings->SetModified(0);
  Post(BTN_BEENDEN, 1, 0);
  EXPECT_TRUE(dlg_->IsEnded());
}

// The detection sets a probe forwarding and clears the MSN table: a device
// that stops answering leaves the user's table as it was.
TEST_F(MainDialogThreadTest, MsnDetectionThatFailsKeepsTheMsnTable) {
  Open();
  ReachModeSelection();
  ChooseMode(true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
  // Two numbers that exist only in the document, so they can come back only if the detection kept
  // them and not by reading the device again.
  gpSettings->Msn()->m_Table.SetMsn("4711", 0);
  gpSettings->Msn()->m_Table.SetMsn("4712", 1);
  // rfind with position 0 can match only at the start, so this tests that the simulator's reply
  // begins with "OK". From here on the device no longer answers.
  ASSERT_EQ(sim_.Control("fault silent on").rfind("OK", 0), 0u);
  Post(UM_MSN_DETECT_STEP, 0, 0);
  // The step has to be back at 0 and the wizard's page, slot 0, shown again. Idle() by itself
  // would not tell that the whole detection is over.
  ASSERT_TRUE(WaitFor([&] {
    Pump();
    return Idle() && dlg_->GetMsnStep() == 0 && Current() == 0;
  }));
  EXPECT_EQ(gpSettings->Msn()->m_Table.GetMsn(0), "4711");
  EXPECT_EQ(gpSettings->Msn()->m_Table.GetMsn(1), "4712");
  EXPECT_FALSE(dlg_->GetMenu().IsLocked()) << "the wizard goes on";
}

// The device's LCR image that never arrives is a failure: nothing is taken
// from an image that was not read.
TEST_F(MainDialogThreadTest, ExternalPermissionsThatNeverArriveAreAFailure) {
  Open();
  ReachModeSelection();
  ChooseMode(true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
  // Makes sure that the state checked at the end was not already reached by the online load. The
  // modified flag is noted for the same reason: only a change made by the failed command counts.
  ASSERT_NE(gpSettings->m_Lcr.GetState(), 1u);
  const uint8_t modified = gpSettings->IsModified();
  ASSERT_EQ(sim_.Control("fault silent on").rfind("OK", 0), 0u);
  Request(CMD_LOAD_EXT_PERMISSIONS);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == Eingabe::kSlotMeldung; }));
  EXPECT_EQ(MeldungType(), 9);
  EXPECT_NE(gpSettings->m_Lcr.m_Image.GetState(), 1);
  EXPECT_EQ(gpSettings->IsModified(), modified);
}

// Without the "Done" mark the online load ends on the wizard, slot 0, where it otherwise ends on
// the overview. The mark is written on that occasion.
TEST_F(MainDialogThreadTest, FirstConnectionOfTheMachineOpensTheWizardOnce) {
  Open(true, false);
  ReachModeSelection();
  ChooseMode(true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == 0; }));
  std::string done;
  gProfile.GetStringHKLM("User", "Wizard", done);
  EXPECT_EQ(done, "Done");
  // A page id in wParam with command 0 shows that page at once; no command has to be run for it.
  Post(UM_REQUEST, PAGE_UEBERSICHT, 0);
  EXPECT_EQ(Current(), kSlotOverview) << "never again by itself";
}

// Unlike the bar's exit button, PAGE_BEENDEN answers unsaved changes with a page of its own, slot
// 10, on which the user decides.
TEST_F(MainDialogTest, ExitWithUnsavedChangesShowsTheUnsavedDataPage) {
  Open(false);
  ReachModeSelection();
  ChooseMode(false);
  gpSettings->SetModified(1);
  Post(PAGE_BEENDEN, 1, 0);
  EXPECT_FALSE(dlg_->IsEnded());
  EXPECT_EQ(Current(), 10);
  // Escape does nothing; a message no table lists reaches no page.
  Post(WM_KEYDOWN, VK_ESCAPE, 0);
  Post(1100, 1, 0);
  EXPECT_EQ(Current(), 10);
  EXPECT_FALSE(dlg_->IsEnded());
}

// Changed barring data follow the save as the LCR transfer, whose one result
// is the page shown; with the exit request pending the program ends instead.
TEST_F(MainDialogThreadTest, SaveToDeviceWithChangedBarringEndsWithTheLcrTransfer) {
  Open();
  ReachModeSelection();
  ChooseMode(true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotOverview; }));
  gpSettings->m_bLcrChanged = 1;
  Request(CMD_SAVE_DEVICE);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == Eingabe::kSlotMeldung; }));
  Pump();
  EXPECT_EQ(MeldungType(), 8);
  // The simulator's own count shows that the transfer reached the device and that the success page
  // does not stand for the save alone.
  EXPECT_GT(sim_.Counter("update_inits"), 0);
  EXPECT_FALSE(dlg_->GetMenu().IsLocked());

  // Set again so that the second save has a transfer to make as well. With PAGE_BEENDEN in wParam
  // the program may end only after that transfer, not between the save and it.
  gpSettings->m_bLcrChanged = 1;
  Post(UM_REQUEST, PAGE_BEENDEN, CMD_SAVE_DEVICE);
  RunArmedCommand();
  ASSERT_TRUE(WaitFor([&] { return dlg_->IsEnded(); }));
  EXPECT_FALSE(dlg_->IsBusy());
}

// Qt's close() returns false when the widget refuses to close. The dialog does so and posts the
// exit request instead, so the box follows the same path as the exit entry; with nothing unsaved,
// that ends the program.
TEST_F(MainDialogTest, CloseBoxIsTheExitRequest) {
  Open(false);
  ReachModeSelection();
  EXPECT_FALSE(dlg_->close()) << "the request is posted first";
  EXPECT_FALSE(dlg_->IsEnded());
  Pump();
  EXPECT_TRUE(dlg_->IsEnded());
}

TEST_F(MainDialogThreadTest, FailedSaveAllIsReportedAsAFailure) {
  Open(false);
  ReachModeSelection();
  ChooseMode(false);
  // A working file outside the data folders is never written.
  gpSettings->m_Files.m_strConfiguration = "/nowhere/Quarn.cfg";
  Request(CMD_SAVE_DEVICE);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() == Eingabe::kSlotMeldung; }));
  EXPECT_EQ(MeldungType(), 9);
  // The test never sets the flag itself. After a failed save the document has to count as unsaved,
  // or the exit would let the changes go without asking.
  EXPECT_EQ(gpSettings->IsModified(), 1);
}

// Each transfer reports its end once; 4 (the device did not come back) is a
// failure.
TEST_F(MainDialogTest, UpdateResultsShowFailureOrSuccessOnce) {
  Open(false);
  ReachModeSelection();
  ChooseMode(false);
  // Pairs a transfer's result with the message type expected for it: 0, 1 and 4 give the failure
  // type 9, and 5 gives the success type 8. The menu must come out unlocked in each case, failure
  // included.
  struct Case {
    int result;
    int type;
  } cases[] = {{0, 9}, {1, 9}, {4, 9}, {5, 8}};
  for (const Case& c : cases) {
    Post(UM_UPDATE_RESULT, static_cast<WPARAM>(c.result), 60062);
    EXPECT_EQ(Current(), Eingabe::kSlotMeldung) << c.result;
    EXPECT_EQ(MeldungType(), c.type) << c.result;
    EXPECT_FALSE(dlg_->GetMenu().IsLocked()) << c.result;
  }
}

TEST(BackupName, ReplacesCfgInTheExtensionOnly) {
  EXPECT_EQ(DlgHauptfenster::BackupNameOf("/home/a/cfg/Quarn.cfg"), "/home/a/cfg/Quarn.bak");
  // Each "cfg" in the extension is replaced, so ".cfgcfg" gives ".bakbak", while the folder name
  // stays. The dot in "/cfg.d/Quarn" belongs to the folder, so that file counts as having no
  // extension and gets ".bak" added, as does one with a foreign extension.
  EXPECT_EQ(DlgHauptfenster::BackupNameOf("/cfgdata/x.cfgcfg"), "/cfgdata/x.bakbak");
  EXPECT_EQ(DlgHauptfenster::BackupNameOf("/cfg.d/Quarn"), "/cfg.d/Quarn.bak");
  EXPECT_EQ(DlgHauptfenster::BackupNameOf("/a/b.txt"), "/a/b.txt.bak");
}

TEST(CommandLinePin, TakesUpToFourCharactersAfterTheSeparator) {
  // The prefix may be missing, "-", "--" or "/", the case is free, and "=", ":", a blank or "#"
  // separates. "pin:98765" is cut to "9876", a shorter PIN is taken as it is, and "PI=1234" is no
  // PIN at all.
  struct Case {
    const char* arg;
    const char* pin;
  } cases[] = {
      {"PIN=1234", "1234"}, {"pin:98765", "9876"}, {"-Pin 4711", "4711"}, {"/PIN#0000", "0000"},
      {"PIN", ""},          {"PIN=", ""},          {"PIN=12", "12"},      {"--pin=567", "567"},
      {"other", ""},        {"PI=1234", ""},
  };
  for (const Case& c : cases) {
    // argv holds writable char pointers, so the text is copied out of the constant table first.
    std::string arg = c.arg;
    char* argv[] = {const_cast<char*>("praxel"), arg.data()};
    CAppCommandLineInfo info;
    info.ParseCommandLine(2, argv);
    EXPECT_STREQ(info.GetPin(), c.pin) << c.arg;
  }
  // A later PIN replaces an earlier one; other parameters change nothing.
  std::string a = "PIN=1111", b = "datei.cfg", d = "pin=22";
  char* argv[] = {const_cast<char*>("praxel"), a.data(), b.data(), d.data()};
  CAppCommandLineInfo info;
  info.ParseCommandLine(4, argv);
  EXPECT_STREQ(info.GetPin(), "22");
}

TEST(CommandLinePin, IsWipedFromTheArgumentMemory) {
  std::string a = "PIN=1234", b = "datei.cfg";
  char* argv[] = {const_cast<char*>("praxel"), a.data(), b.data()};
  CAppCommandLineInfo::ClearArguments(3, argv);
  // c_str() is read up to the first zero, so this shows that the argument now ends after "PIN".
  // The find below searches all eight characters the string still holds, so digits left behind
  // that zero would be found.
  EXPECT_EQ(std::string(a.c_str()), "PIN");
  EXPECT_EQ(a.find("1234"), std::string::npos);
  EXPECT_EQ(b, "datei.cfg");
  CAppCommandLineInfo info;
  info.ParseCommandLine(3, argv);
  EXPECT_STREQ(info.GetPin(), "");
  // The object keeps a copy of its own, which wiping the arguments does not touch; Clear() has to
  // empty that one.
  info.ParseParam("PIN=9999", false, true);
  info.Clear();
  EXPECT_STREQ(info.GetPin(), "");
}

}  // namespace
}  // namespace shell
