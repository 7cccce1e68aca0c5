// The software page reached from the more-features page: its links, the
// firmware panel and the music-on-hold dialog, and what they ask of the
// main dialog.
#include "pages/dlg_software.h"

#include <configdata/config_settings.h>

#include <QTest>

#include "pages/dlg_weitere.h"
#include "pages/pages_software.h"
#include "pages_ii_fixture.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_option.h"
#include "testsupport/qt/scripted_dialogs.h"

namespace pages::testing {
namespace {

// Opens the software page through the more-features page and follows the bar down the nested
// dialogs. Press posts to page_, and the message takes effect in the innermost open dialog; the
// software page's own links are posted straight to Soft(). Results are read from the file paths in
// settings_ and from the requests the main dialog received. The pages must be registered before
// DlgWeitere is asked for one.
class DlgSoftwareTest : public PagesIIFixture {
 protected:
  DlgSoftwareTest() {
    RegisterPagesSoftware();
    page_ = new DlgWeitere(container_);
    page_->MoveWindow(container_->rect());
    page_->ShowWindow(true);
    Pump();
    Press(DlgWeitere::kFirstLink + DlgWeitere::kSoftware);
    // Drops what opening the page itself caused, so later checks see only requests made by the
    // test.
    main_.trace.clear();
  }
  ~DlgSoftwareTest() override {
    delete page_;
    // The maker is set on the class, not on page_, so it would outlast this test. It is taken back
    // after the page is deleted.
    DlgWeitere::SetSubDialogMaker(DlgWeitere::kSoftware, nullptr);
  }
  void Press(unsigned message) {
    shell::PostToWindow(page_, message, 1, 0);
    Pump();
  }
  // Looked up afresh on each call, since the sub-dialog changes; gives null once the software page
  // is closed.
  DlgSoftware* Soft() { return dynamic_cast<DlgSoftware*>(page_->SubDialog()); }
  DlgWartemusik* OpenMoh(const QString& wav) {
    // Queued before the link is posted, because the file dialog comes up while Pump handles it.
    // The music-on-hold dialog opens only after a file was chosen.
    dialogs_.ExpectFile(wav);
    shell::PostToWindow(Soft(), DlgSoftware::kFirstLink + 2, 1, 0);
    Pump();
    return dynamic_cast<DlgWartemusik*>(Soft()->SubDialog());
  }

  testsupport::ScriptedDialogs dialogs_;
  DlgWeitere* page_;
};

TEST_F(DlgSoftwareTest, ShowsTheVersionsAndTheShortenedWavePath) {
  ASSERT_NE(Soft(), nullptr);
  EXPECT_TRUE(Soft()->isVisible());
  EXPECT_EQ(DlgSoftware::ShortPath("/a/b.wav"), ".../a/b.wav");
  // Three dots and the last 30 characters are kept: this path has 39, so the first 9, "/home/use",
  // go. The 8-character path above gets the dots too, while an empty one stays empty.
  EXPECT_EQ(DlgSoftware::ShortPath("/home/user/Musik/Warteschleife/lang.wav"),
            "...r/Musik/Warteschleife/lang.wav");
  EXPECT_EQ(DlgSoftware::ShortPath(""), "");
  // Taken before the cancelled file dialog, to show that cancelling changes neither the stored
  // path nor the text on the page.
  const std::string wave = settings_.m_Files.m_strWave[0];
  const QString shown = Soft()->Value(2).GetWindowText();
  dialogs_.ExpectFileCancel();
  shell::PostToWindow(Soft(), DlgSoftware::kFirstLink + 2, 1, 0);
  Pump();
  EXPECT_EQ(Soft()->SubDialog(), nullptr);
  EXPECT_EQ(settings_.m_Files.m_strWave[0], wave);
  EXPECT_EQ(Soft()->Value(2).GetWindowText(), shown);
  ASSERT_EQ(dialogs_.file_requests().size(), 1u);
  EXPECT_EQ(dialogs_.file_requests()[0].filter, "Wave (*.wav)|*.wav||");
}

// Both radios of each pair, and the code the main dialog receives.
TEST_F(DlgSoftwareTest, TheChoicesGiveTheMusicOnHoldCodes) {
  struct Case {
    int quality_id, pause_id, code;
  };
  // The code is 2 for no pause plus 1 for better quality: better without pause gives 2 + 1 = 3,
  // normal with pause 0.
  const Case cases[] = {{0, 0, 3},  // no click: better quality, no pause
                        {DlgWartemusik::kNormalId, DlgWartemusik::kNoPauseId, 2},
                        {DlgWartemusik::kBetterId, DlgWartemusik::kPauseId, 1},
                        {DlgWartemusik::kNormalId, DlgWartemusik::kPauseId, 0}};
  for (const Case& c : cases) {
    // Otherwise a request left by an earlier case could satisfy the check.
    main_.trace.clear();
    DlgWartemusik* moh = OpenMoh("/tmp/musik.wav");
    ASSERT_NE(moh, nullptr);
    EXPECT_TRUE(moh->isVisible());
    // An id of 0 means no click, which leaves that pair at its preset.
    for (int id : {c.quality_id, c.pause_id})
      if (id != 0) Find<QAbstractButton>(moh, id)->click();
    Press(BTN_OK);
    EXPECT_TRUE(Posted("UM_REQUEST(1049, " + std::to_string(c.code) + ")")) << c.code;
    EXPECT_EQ(Soft()->SubDialog(), nullptr);
    EXPECT_EQ(settings_.m_Files.m_strWave[0], "/tmp/musik.wav");
    EXPECT_EQ(Soft()->Value(2).GetWindowText(), ".../tmp/musik.wav");
  }
}

// "Zurück" in the music-on-hold dialog returns to the item list, and the
// bar's next "Zurück" leaves the software page (no hidden dialog keeps it).
TEST_F(DlgSoftwareTest, BackFromMusicOnHoldReturnsToTheItems) {
  DlgWartemusik* moh = OpenMoh("/tmp/musik.wav");
  ASSERT_NE(moh, nullptr);
  Press(BTN_ZURUECK);
  EXPECT_EQ(Soft()->SubDialog(), nullptr);
  EXPECT_FALSE(Soft()->ItemsHidden());
  // 3 is the code the untouched presets would send, so its absence shows that Back asked for
  // nothing.
  EXPECT_FALSE(Posted("UM_REQUEST(1049, 3)"));
  // With the inner dialog gone, this press reaches the software page and closes it.
  Press(BTN_ZURUECK);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_FALSE(page_->ItemsHidden());
}

TEST_F(DlgSoftwareTest, FirmwarePanelInstallsOrShowsTheDownloadHint) {
  ASSERT_NE(Soft(), nullptr);
  shell::PostToWindow(Soft(), DlgSoftware::kFirstLink, 1, 0);
  Pump();
  auto* panel = dynamic_cast<shell::DlgOption*>(Soft()->SubDialog());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Soft()->ItemsHidden());
  // Install, file dialog cancelled: back at the items, nothing asked.
  Find<QAbstractButton>(panel, shell::DlgOption::kOption2Id)->click();
  dialogs_.ExpectFileCancel();
  Press(BTN_OK);
  EXPECT_EQ(Soft()->SubDialog(), nullptr);
  EXPECT_FALSE(Soft()->ItemsHidden());
  EXPECT_FALSE(Posted("UM_REQUEST(1046, 11)"));
  // Install with a file: the command goes to the main dialog.
  shell::PostToWindow(Soft(), DlgSoftware::kFirstLink, 1, 0);
  Pump();
  // The first panel closed with the cancelled file dialog, so the pointer must be fetched again
  // before it is used.
  panel = dynamic_cast<shell::DlgOption*>(Soft()->SubDialog());
  ASSERT_NE(panel, nullptr);
  Find<QAbstractButton>(panel, shell::DlgOption::kOption2Id)->click();
  dialogs_.ExpectFile("/tmp/fw.dat");
  Press(BTN_OK);
  // The same request was absent after the cancelled attempt and the trace was not cleared since,
  // so it comes from this install.
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 11)"));
  EXPECT_EQ(settings_.m_Files.m_strUpdateFile, "/tmp/fw.dat");
  EXPECT_EQ(dialogs_.file_requests().back().filter, "Update (*.dat)|*.dat||");
  // Download: the hint, ended by the bar.
  shell::PostToWindow(Soft(), DlgSoftware::kFirstLink, 1, 0);
  Pump();
  // No radio is clicked this time, so OK takes the panel's preset choice, the download.
  Press(BTN_OK);
  auto* hint = dynamic_cast<shell::DlgMeldung*>(Soft()->SubDialog());
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->GetType(), 7);
  // The hint is the innermost dialog now, so Back closes only that and the items return.
  Press(BTN_ZURUECK);
  EXPECT_EQ(Soft()->SubDialog(), nullptr);
  EXPECT_FALSE(Soft()->ItemsHidden());
}

TEST_F(DlgSoftwareTest, RendersItemsAndMusicOnHold) {
  settings_.m_Version.m_strVersion = "12.18.85.";
  // The version was changed after the page was built, so the items are shown again before
  // rendering.
  Soft()->ShowItems(true);
  Pump();
  Render(Soft(), "software_items");
  DlgWartemusik* moh = OpenMoh("/home/praxel/Musik/Warteschleife.wav");
  ASSERT_NE(moh, nullptr);
  Pump();
  Render(moh, "software_moh");
}

}  // namespace
}  // namespace pages::testing
