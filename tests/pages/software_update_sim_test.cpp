// Firmware and music-on-hold updates asked for on the software page and run
// by the real main dialog against quarn-sim: a firmware file for another
// device is refused at once, a WAV file reaches the device as an update with
// one success panel, and a file that cannot be converted fails without any
// transfer.
#include <configdata/config_settings.h>
#include <devicelink/update_file.h>
#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "pages/dlg_on_offline.h"
#include "pages/dlg_software.h"
#include "pages/dlg_weitere.h"
#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/pages_software.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_option.h"
#include "shell/eingabe.h"
#include "shell/praxel_pages.h"
#include "shell/shell_ids.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"
#include "testsupport/temp_home.h"

namespace pages::testing {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr int kSlotOverview = static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST);
constexpr int kSlotMode = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);
constexpr int kSlotWeitere = static_cast<int>(PAGE_WEITERE - PAGE_FIRST);

// Counts the message panels of a type posted to the page container.
class MeldungCounter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == shell::MessageEventType()) {
      const shell::Msg& m = static_cast<shell::MessageEvent*>(e)->msg();
      if (m.message == PAGE_MELDUNG) ++posted[static_cast<int>(m.wParam)];
    }
    return QObject::eventFilter(o, e);
  }
  std::map<int, int> posted;
};

class SoftwareUpdateSimTest : public ::testing::Test {
 protected:
  SoftwareUpdateSimTest() : scoped_clock_(clock_), scoped_timers_(timers_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    sim_.args() = {"--update-restart-ms", "0"};
  }
  ~SoftwareUpdateSimTest() override {
    dlg_.reset();
    app_.ExitInstance();
    DlgWeitere::SetSubDialogMaker(DlgWeitere::kSoftware, nullptr);
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  void Open() {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    ASSERT_TRUE(app_.CreateObjects(false));
    shell::CConfigApp::LoadInterfaceResources();
    app_.LoadDataFiles();
    gProfile.SetStringHKLM("User", "Wizard", "Done");
    RegisterPagesSoftware();
    app_.SetPageFactory(PagesIFactory(PagesIIFactory(shell::PraxelPageFactory())));
    dlg_ = app_.NewMainDialog();
    dlg_->Create();
    Pump();
    RunArmedCommand();
    ASSERT_EQ(Current(), kSlotMode);
    auto* mode = dynamic_cast<DlgOnOffline*>(dlg_->GetEingabe().GetPage(kSlotMode));
    ASSERT_NE(mode, nullptr);
    mode->Online().click();
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && Current() == kSlotOverview; }, 30000));
    dlg_->GetEingabe().installEventFilter(&counter_);
  }
  // The software page, reached from the more-features page.
  DlgSoftware* OpenSoftware() {
    Post(UM_REQUEST, PAGE_WEITERE, 0);
    // Online, the page first loads the device's LCR data as a command.
    RunArmedCommand();
    if (!QTest::qWaitFor([&] { return Idle() && Current() == kSlotWeitere; }, 30000)) return nullptr;
    auto* weitere = dynamic_cast<DlgWeitere*>(dlg_->GetEingabe().GetPage(kSlotWeitere));
    if (weitere == nullptr || Current() != kSlotWeitere) return nullptr;
    shell::PostToWindow(weitere, DlgWeitere::kFirstLink + DlgWeitere::kSoftware, 1, 0);
    Pump();
    return dynamic_cast<DlgSoftware*>(weitere->SubDialog());
  }
  // The music-on-hold dialog for `wav`, ended with the bar's "OK".
  void SendMusicOnHold(const std::string& wav) {
    DlgSoftware* soft = OpenSoftware();
    ASSERT_NE(soft, nullptr);
    counter_.posted.clear();
    dialogs_.ExpectFile(QString::fromStdString(wav));
    shell::PostToWindow(soft, DlgSoftware::kFirstLink + 2, 1, 0);
    Pump();
    ASSERT_NE(dynamic_cast<DlgWartemusik*>(soft->SubDialog()), nullptr);
    Post(BTN_OK, 1, 0);
  }
  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
  }
  void RunArmedCommand() {
    timers_.Advance(milliseconds(shell::DlgHauptfenster::kCommandDelayMs));
    Pump();
  }
  void Post(unsigned message, shell::WPARAM w, shell::LPARAM l) {
    dlg_->PostMessage(message, w, l);
    Pump();
  }
  bool Idle() { return !dlg_->IsBusy() && !dlg_->IsCommandArmed(); }
  int Current() { return dlg_->GetEingabe().GetCurrent(); }
  bool MeldungShown(int type) {
    shell::DlgMeldung* m = dlg_->GetEingabe().GetMeldung();
    return Current() == shell::Eingabe::kSlotMeldung && m != nullptr && m->GetType() == type;
  }
  static std::string Home() { return std::getenv("HOME"); }

  platform::VirtualClock clock_{milliseconds(1000)};
  platform::ScopedClock scoped_clock_;
  shell::ManualTimerService timers_;
  shell::ScopedTimerService scoped_timers_;
  testsupport::QuarnSim sim_;
  testsupport::ScriptedDialogs dialogs_;
  shell::CConfigApp app_;
  std::unique_ptr<shell::DlgHauptfenster> dlg_;
  MeldungCounter counter_;
};

TEST_F(SoftwareUpdateSimTest, FirmwareForAnotherDeviceIsRefusedAtOnce) {
  Open();
  CUpdateFileWriter w;
  w.HeaderLine(";", "Q!Z-X9");
  w.HeaderLine(";", "129999");
  const std::vector<uint8_t> data(64, 0x5A);
  w.Data(0x20000u, data);
  w.EndRecord();
  w.BlockEnd();
  const std::string path = Home() + "/fremd.dat";
  testsupport::WriteFileBytes(path, w.Text());

  DlgSoftware* soft = OpenSoftware();
  ASSERT_NE(soft, nullptr);
  shell::PostToWindow(soft, DlgSoftware::kFirstLink, 1, 0);
  Pump();
  auto* panel = dynamic_cast<shell::DlgOption*>(soft->SubDialog());
  ASSERT_NE(panel, nullptr);
  panel->findChild<QAbstractButton*>(QString::number(shell::DlgOption::kOption2Id))->click();
  dialogs_.ExpectFile(QString::fromStdString(path));
  Post(BTN_OK, 1, 0);
  RunArmedCommand();
  EXPECT_TRUE(MeldungShown(10));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(sim_.Counter("update_inits"), 0);
}

TEST_F(SoftwareUpdateSimTest, MusicOnHoldReachesTheDeviceWithOneSuccessPanel) {
  const std::string wav = Home() + "/musik.wav";
  ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 '" + wav + "' synth 1 sine 440").c_str()), 0);
  Open();
  SendMusicOnHold(wav);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && MeldungShown(8); }, 60000));
  Pump();
  EXPECT_EQ(counter_.posted[8], 1);
  EXPECT_EQ(counter_.posted[9], 0);
  EXPECT_GE(sim_.Counter("update_inits"), 1);
  const std::string received = sim_.Control("get upd.5");
  EXPECT_EQ(received.rfind("OK ", 0), 0u) << received;
  EXPECT_GT(received.size(), 3u);
  EXPECT_TRUE(fs::exists(fs::path(gProfile.GetCommonFolder()) / "MOH.dat"));
}

TEST_F(SoftwareUpdateSimTest, UnconvertibleWaveFailsWithoutTransfer) {
  const std::string wav = Home() + "/kaputt.wav";
  testsupport::WriteFileBytes(wav, "RIFF\x10\x00\x00\x00WAVEjunkjunkjunk");
  Open();
  SendMusicOnHold(wav);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && MeldungShown(9); }, 10000));
  EXPECT_EQ(counter_.posted[8], 0);
  EXPECT_EQ(sim_.Counter("update_inits"), 0);
}

}  // namespace
}  // namespace pages::testing
