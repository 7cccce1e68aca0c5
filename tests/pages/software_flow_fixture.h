// The real main dialog online against quarn-sim, led to the software page of
// the more-features page, with the files of the update flows chosen through
// the scripted dialogs; records what the update posts on its way.
#pragma once

#include <devicelink/update_file.h>

#include <QAbstractButton>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "main_dialog_fixture.h"
#include "pages/dlg_software.h"
#include "pages/dlg_weitere.h"
#include "shell/dlg_option.h"
#include "shell/menu.h"
#include "testsupport/temp_home.h"

namespace pages::testing {

// What reaches the main dialog and the page container while an update runs:
// the message pages asked for by type, the transfer's progress reports with
// the page shown and the menu items open when each arrived, and its results.
class UpdateFlowRecorder : public QObject {
 public:
  explicit UpdateFlowRecorder(shell::Eingabe*& eingabe) : eingabe_(eingabe) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == shell::MessageEventType() && eingabe_ != nullptr) {
      const shell::Msg& m = static_cast<shell::MessageEvent*>(e)->msg();
      if (o == eingabe_ && m.message == PAGE_MELDUNG) ++meldungen[static_cast<int>(m.wParam)];
      if (o != eingabe_ && m.message == UM_UPDATE_PROGRESS) {
        progress.push_back(static_cast<int>(static_cast<shell::LPARAM>(m.wParam)));
        page_at_progress.push_back(eingabe_->GetCurrent());
        open_items_at_progress.push_back(menu != nullptr ? OpenItems(*menu) : -1);
      }
      if (o != eingabe_ && m.message == UM_UPDATE_RESULT)
        results.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    }
    return QObject::eventFilter(o, e);
  }
  // Menu items the user can choose.
  static int OpenItems(shell::Menu& menu) {
    int open = 0;
    for (int i = 0; i < shell::Menu::kItems; ++i) {
      const int state = menu.Item(i).GetState();
      if (state != shell::MenuItem::kDisabled && state != shell::MenuItem::kHidden) ++open;
    }
    return open;
  }
  void Clear() {
    meldungen.clear();
    progress.clear();
    page_at_progress.clear();
    open_items_at_progress.clear();
    results.clear();
  }

  std::map<int, int> meldungen;
  std::vector<int> progress;
  std::vector<int> page_at_progress;
  std::vector<int> open_items_at_progress;
  shell::Menu* menu = nullptr;
  std::vector<std::pair<int, int>> results;

 private:
  shell::Eingabe*& eingabe_;
};

class SoftwareFlowFixture : public MainDialogFixture {
 protected:
  static constexpr int kSlotWeitere = SlotOf(PAGE_WEITERE);
  static constexpr int kMeldungSuccess = 8;
  static constexpr int kMeldungFailure = 9;
  static constexpr int kMeldungInvalidFile = 10;
  // The device's version after a firmware update.
  static constexpr const char* kUpdatedVersion = "13.01.02";

  SoftwareFlowFixture() {
    // The device restarts at once after a block: the transfer's own waits
    // run in virtual time.
    sim_.args() = {"--update-restart-ms", "0", "--updated-version", kUpdatedVersion};
  }
  ~SoftwareFlowFixture() override {
    dlg_.reset();
    DlgWeitere::SetSubDialogMaker(DlgWeitere::kSoftware, nullptr);
  }

  // Online at the overview, recording.
  void OpenOnline() {
    Open(true);
    if (HasFatalFailure()) return;
    eingabe_ = &dlg_->GetEingabe();
    recorder_.menu = &dlg_->GetMenu();
    dlg_->installEventFilter(&recorder_);
    eingabe_->installEventFilter(&recorder_);
  }
  // The software page, reached from the more-features page.
  DlgSoftware* OpenSoftware() {
    Post(UM_REQUEST, PAGE_WEITERE, 0);
    // Online, the page first reads the device's controller blocks as a command.
    RunArmedCommand();
    if (!WaitFor([&] { return Idle() && Current() == kSlotWeitere; })) return nullptr;
    auto* weitere = dynamic_cast<DlgWeitere*>(Page(kSlotWeitere));
    if (weitere == nullptr) return nullptr;
    shell::PostToWindow(weitere, DlgWeitere::kFirstLink + DlgWeitere::kSoftware, 1, 0);
    Pump();
    return dynamic_cast<DlgSoftware*>(weitere->SubDialog());
  }
  // "Firmware", "Firmware installieren", `path` in the file dialog, "OK":
  // the main dialog's command starts.
  void InstallFirmware(const std::string& path) {
    DlgSoftware* soft = OpenSoftware();
    ASSERT_NE(soft, nullptr);
    shell::PostToWindow(soft, DlgSoftware::kFirstLink, 1, 0);
    Pump();
    auto* panel = dynamic_cast<shell::DlgOption*>(soft->SubDialog());
    ASSERT_NE(panel, nullptr);
    auto* install = Control<QAbstractButton>(panel, shell::DlgOption::kOption2Id);
    ASSERT_NE(install, nullptr);
    install->click();
    recorder_.Clear();
    dialogs_.ExpectFile(QString::fromStdString(path));
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
  }
  // "Wartemusik", `wav` in the file dialog, the radios `clicks` (control
  // ids) in the music-on-hold dialog, then its "OK".
  void SendMusicOnHold(const std::string& wav, const std::vector<int>& clicks = {}) {
    DlgSoftware* soft = OpenSoftware();
    ASSERT_NE(soft, nullptr);
    recorder_.Clear();
    dialogs_.ExpectFile(QString::fromStdString(wav));
    shell::PostToWindow(soft, DlgSoftware::kFirstLink + 2, 1, 0);
    Pump();
    QWidget* moh = soft->SubDialog();
    ASSERT_NE(dynamic_cast<DlgWartemusik*>(moh), nullptr);
    for (int id : clicks) {
      auto* radio = Control<QAbstractButton>(moh, id);
      ASSERT_NE(radio, nullptr) << id;
      radio->click();
    }
    Post(BTN_OK, 1, 0);
  }
  bool MeldungShown(int type) {
    shell::DlgMeldung* m = dlg_->GetEingabe().GetMeldung();
    return Current() == shell::Eingabe::kSlotMeldung && m != nullptr && m->GetType() == type;
  }
  // The transfer ended on the message page `type`, everything it posted delivered.
  bool EndsOn(int type) {
    const bool shown = WaitFor([&] { return Idle() && MeldungShown(type); });
    Pump();
    return shown;
  }
  static std::string Home() { return std::getenv("HOME"); }
  // A one-second 440 Hz tone at 8000 samples per second in HOME, made by
  // sox; empty when sox failed.
  static std::string SoxWave(const std::string& name) {
    const std::string wav = Home() + "/" + name;
    const std::string cmd = "sox -n -r 8000 -b 16 -c 1 '" + wav + "' synth 1 sine 440 2>&1";
    return std::system(cmd.c_str()) == 0 ? wav : std::string();
  }
  static bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
  static constexpr const char* kNoSox =
      "sox is not installed: no WAV file to send (scripts/deps.sh installs it)";

  shell::Eingabe* eingabe_ = nullptr;
  UpdateFlowRecorder recorder_{eingabe_};
};

}  // namespace pages::testing
