// The tour of every screen in the real main dialog against quarn-sim: each
// screen comes up with its controls and is not blank, and the index lists
// them all.
#include "pages/tour.h"

#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/program_hooks.h"
#include "pages/wizard_page.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_willkommen.h"
#include "shell/praxel_pages.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

using std::chrono::milliseconds;

class TourTest : public ::testing::Test {
 protected:
  TourTest() : scoped_clock_(clock_), scoped_timers_(timers_) { setenv("PRAXEL_SECRET_BACKEND", "file", 1); }
  ~TourTest() override {
    dlg_.reset();
    app_.ExitInstance();
    unsetenv("PRAXEL_SECRET_BACKEND");
  }
  static std::string Folder() {
    const char* dir = std::getenv("PAGES_RENDER_DIR");
    return dir != nullptr ? std::string(dir) + "/tour" : std::string(std::getenv("HOME")) + "/tour";
  }
  static void Pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
  }

  platform::VirtualClock clock_{milliseconds(1000)};
  platform::ScopedClock scoped_clock_;
  shell::ManualTimerService timers_;
  shell::ScopedTimerService scoped_timers_;
  testsupport::QuarnSim sim_;
  testsupport::ScriptedDialogs dialogs_;
  shell::CConfigApp app_;
  std::unique_ptr<shell::DlgHauptfenster> dlg_;
};

TEST_F(TourTest, EveryScreenShowsItsControlsAndIsNotBlank) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  ASSERT_TRUE(app_.CreateObjects(false));
  shell::CConfigApp::LoadInterfaceResources();
  const std::string folder = Folder();
  std::vector<TourScreen> screens;
  {
    shell::DlgWillkommen welcome;
    welcome.Create();
    welcome.show();
    Pump();
    screens.push_back(SaveWelcome(welcome, folder));
  }
  app_.LoadDataFiles();
  gProfile.SetStringHKLM("User", "Wizard", "Done");
  // The program's pages and hooks, as main() sets them.
  app_.SetPageFactory(WizardFactory(PagesIFactory(PagesIIFactory(shell::PraxelPageFactory()))));
  app_.SetMainDialogHook(InstallProgramHooks);
  dlg_ = app_.NewMainDialog();
  dlg_->Create();
  dlg_->show();
  Pump();
  TourDriver driver{*dlg_, folder, [this] { timers_.Advance(milliseconds(50)); }};
  const std::vector<TourStep> steps = TourSteps();
  for (TourScreen& s : RunTour(driver, steps)) screens.push_back(std::move(s));

  // Each screen names the controls it is checked by.
  for (const TourStep& s : steps) EXPECT_FALSE(s.controls.empty()) << s.file;
  // The welcome, every step and the three printouts.
  constexpr size_t kPrintouts = 3;
  ASSERT_EQ(screens.size(), steps.size() + 1 + kPrintouts);
  for (const TourScreen& s : screens) {
    SCOPED_TRACE(s.file);
    EXPECT_TRUE(s.missing.empty()) << s.missing;
    EXPECT_FALSE(s.blank);
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + s.file));
    if (s.file.ends_with(".pdf")) {
      EXPECT_GT(std::filesystem::file_size(folder + "/" + s.file), 1000u);
    }
  }
  ASSERT_TRUE(WriteTourIndex(folder, screens));
  std::ifstream index(folder + "/index.txt");
  size_t lines = 0;
  for (std::string line; std::getline(index, line);) ++lines;
  EXPECT_EQ(lines, screens.size());
}

}  // namespace
}  // namespace pages::testing
