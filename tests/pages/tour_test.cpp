// The tour of every screen in the real main dialog against quarn-sim: each
// screen comes up with its controls and is not blank, and the index lists
// them all.
#include "pages/tour.h"

#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "main_dialog_fixture.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_willkommen.h"

namespace pages::testing {
namespace {

using std::chrono::milliseconds;

// The fixture's program and quarn-sim, started here with the welcome
// dialog first, as the tour shows it.
class TourTest : public MainDialogFixture {
 protected:
  static std::string Folder() {
    const char* dir = std::getenv("PAGES_RENDER_DIR");
    return dir != nullptr ? std::string(dir) + "/tour" : std::string(std::getenv("HOME")) + "/tour";
  }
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
  InstallProgramPages(app_);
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
