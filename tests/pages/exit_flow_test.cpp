// The program's own pages in the real main dialog: the mode page leads
// offline, and the exit with unsaved changes ends the program after each
// choice of the unsaved-data page as the command it posts says, or keeps it
// running when the file dialog is cancelled.
#include <filesystem>

#include "main_dialog_fixture.h"
#include "pages/dlg_ungesicherte_daten.h"

namespace pages::testing {
namespace {

constexpr int kSlotExit = static_cast<int>(PAGE_BEENDEN - PAGE_FIRST);

class ExitFlowTest : public MainDialogFixture {
 protected:
  // A change, then the bar's "Abbrechen" on the overview: the exit flow.
  DlgUngesicherteDaten* ExitWithChanges() {
    gpSettings->m_General.m_strIntGvName[0] = "Flur";
    gpSettings->SetModified(1);
    Post(BTN_ABBRECHEN, 1, 0);
    EXPECT_EQ(Current(), kSlotExit);
    return dynamic_cast<DlgUngesicherteDaten*>(Page(kSlotExit));
  }
  void Choose(DlgUngesicherteDaten* page, int id) {
    Control<QAbstractButton>(page, id)->click();
    Post(BTN_OK, 1, 0);
    RunArmedCommand();
  }
};

TEST_F(ExitFlowTest, DiscardEndsTheProgramWithNothingSaved) {
  Open(false);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  Choose(page, DlgUngesicherteDaten::kDiscardId);
  EXPECT_TRUE(dlg_->IsEnded());
  EXPECT_EQ(gpSettings->IsModified(), 0);
}

TEST_F(ExitFlowTest, SaveToFileWritesTheChosenFileAndEnds) {
  Open(false);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  const std::string chosen = std::string(getenv("HOME")) + "/gesichert.cfg";
  dialogs_.ExpectFile(QString::fromStdString(chosen));
  Choose(page, DlgUngesicherteDaten::kFileId);
  EXPECT_TRUE(dlg_->IsEnded());
  EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(ExitFlowTest, CancelledFileDialogKeepsTheProgramRunning) {
  Open(false);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  dialogs_.ExpectFileCancel();
  Choose(page, DlgUngesicherteDaten::kFileId);
  EXPECT_FALSE(dlg_->IsEnded());
  EXPECT_EQ(Current(), kSlotExit);
}

TEST_F(ExitFlowTest, SaveToDeviceRunsTheDeviceSaveThenEnds) {
  Open(true);
  DlgUngesicherteDaten* page = ExitWithChanges();
  ASSERT_NE(page, nullptr);
  const long writes = sim_.Counter("writes");
  Choose(page, DlgUngesicherteDaten::kDeviceId);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->IsEnded(); }, 30000));
  EXPECT_GT(sim_.Counter("writes"), writes);
}

}  // namespace
}  // namespace pages::testing
