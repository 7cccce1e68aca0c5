// The save-and-load, exit, mode-selection and remote pages: which command
// each choice posts, the choices that need the device while offline, the
// exit page's own save to a file, and one command per mode choice.
#include <QTest>
#include <filesystem>

#include "pages/dlg_on_offline.h"
#include "pages/dlg_remote.h"
#include "pages/dlg_speichern_laden.h"
#include "pages/dlg_ungesicherte_daten.h"
#include "pages_fixture.h"
#include "shell/dlg_meldung.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/temp_home.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;

// Drives four dialog pages in the same way: a test prepares settings_, shows a page, clicks its
// controls and a bar button, then looks for lines such as UM_REQUEST(1046, 7) among the messages
// posted. Each fixture class narrows the shared page lookup to one dialog type. The online flag is
// set before Show, because the tests expect the radios to match it once the page is up. File and
// message dialogs are answered by scripted replies, so nothing waits for a user.
class SaveLoadTest : public PagesFixture {
 protected:
  DlgSpeichernLaden* Page() { return PagesFixture::Page<DlgSpeichernLaden>(PAGE_SPEICHERN_LADEN); }
};

TEST_F(SaveLoadTest, OfflineTheDeviceChoicesAreGreyedAndTheOthersWork) {
  settings_.m_bOnline = 0;
  Show(PAGE_SPEICHERN_LADEN);
  // Radios 0, 2 and 5 need the device; 1, 3 and 4 stay usable, and radio 4 is then seen to post
  // command 7.
  const bool enabled[6] = {false, true, false, true, true, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Page()->Radio(i).isEnabled(), enabled[i]) << i;
  Render(Page(), "speichern_laden_offline");
  Page()->Radio(4).click();
  Bar(BTN_OK);
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 7)"));
}

TEST_F(SaveLoadTest, EachRadioPostsItsCommand) {
  settings_.m_bOnline = 1;
  Show(PAGE_SPEICHERN_LADEN);
  // Stops before radio 5, the factory reset, which asks first instead of posting its command.
  for (int i = 0; i < 5; ++i) {
    // Without clearing, a line left from an earlier pass could satisfy the check for this one.
    main_.trace.clear();
    Page()->Radio(i).click();
    Bar(BTN_OK);
    EXPECT_TRUE(Posted("UM_REQUEST(1046, " + std::to_string(DlgSpeichernLaden::kCommands[i]) + ")")) << i;
  }
}

TEST_F(SaveLoadTest, AChoiceMadeOnlineDoesNotActOnceItsRadioIsDisabled) {
  settings_.m_bOnline = 1;
  Show(PAGE_SPEICHERN_LADEN);
  // Chosen while online, then the page is left and shown again offline. OK must now post -1
  // instead of this radio's command 3.
  Page()->Radio(0).click();
  Show(PAGE_UEBERSICHT);
  settings_.m_bOnline = 0;
  Show(PAGE_SPEICHERN_LADEN);
  Bar(BTN_OK);
  EXPECT_TRUE(Posted("UM_REQUEST(1046, -1)"));
  EXPECT_FALSE(Posted("UM_REQUEST(1046, 3)"));
}

TEST_F(SaveLoadTest, FactoryResetAsksFirst) {
  settings_.m_bOnline = 1;
  Show(PAGE_SPEICHERN_LADEN);
  Page()->Radio(5).click();
  Bar(BTN_OK);
  EXPECT_FALSE(Posted("UM_REQUEST(1046, 8)"));
  // The question takes the container's message slot, and command 8 is held back while it is up.
  EXPECT_EQ(container_->GetCurrent(), shell::Eingabe::kSlotMeldung);
  EXPECT_EQ(container_->GetMeldung()->GetType(), 3);
}

TEST_F(SaveLoadTest, ZurueckReturnsToTheOverview) {
  Show(PAGE_SPEICHERN_LADEN);
  Bar(BTN_ZURUECK);
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
  EXPECT_FALSE(Page()->IsVisibleFlag());
}

class ExitPageTest : public PagesFixture {
 protected:
  ExitPageTest() {
    // The environment is taken as a copy, so it has to be set back for the changed folder to
    // count.
    SystemEnvironment env = settings_.Environment();
    env.strUserDataFolder = home_.root().string() + "/";
    settings_.SetEnvironment(env);
    // Both paths lie in the temporary home, so saving and moving touch no real user data.
    settings_.m_Files.m_strConfiguration = (home_.root() / "work.cfg").string();
    // Starting at 1 lets the tests tell a discard or finished file save, which ends at 0, from a
    // cancelled or failed one, which stays at 1.
    settings_.SetModified(1);
  }
  DlgUngesicherteDaten* Page() { return PagesFixture::Page<DlgUngesicherteDaten>(PAGE_BEENDEN); }
  shell::KCheckButton* Radio(int id) { return Find<shell::KCheckButton>(Page(), id); }

  // Members are built before the constructor body runs, which already needs the root of this
  // folder.
  testsupport::TempHome home_;
  testsupport::ScriptedDialogs dialogs_;
};

TEST_F(ExitPageTest, DiscardClearsTheModifiedFlagAndExits) {
  Show(PAGE_BEENDEN);
  Render(Page(), "ungesicherte_daten");
  Radio(DlgUngesicherteDaten::kDiscardId)->click();
  Bar(BTN_OK);
  // The second number tells the exits apart: 2 when nothing is left to save, 3 when the device
  // save has to come first.
  EXPECT_TRUE(Posted("UM_REQUEST(1039, 2)"));
  EXPECT_EQ(settings_.IsModified(), 0);
}

TEST_F(ExitPageTest, SaveToDeviceExitsThroughTheDeviceSave) {
  settings_.m_bOnline = 1;
  Show(PAGE_BEENDEN);
  Radio(DlgUngesicherteDaten::kDeviceId)->click();
  Bar(BTN_OK);
  EXPECT_TRUE(Posted("UM_REQUEST(1039, 3)"));
  EXPECT_EQ(settings_.IsModified(), 1);  // the worker saves, then the program ends
}

TEST_F(ExitPageTest, SaveToFileMovesTheWorkingFileAndExitsWithNothingLeft) {
  Show(PAGE_BEENDEN);
  EXPECT_TRUE(Radio(DlgUngesicherteDaten::kFileId)->isChecked());  // the initial choice
  const fs::path chosen = home_.root() / "meine.cfg";
  // The answer must be queued before OK is pressed, since that press opens the file dialog.
  dialogs_.ExpectFile(QString::fromStdString(chosen.string()));
  Bar(BTN_OK);
  EXPECT_TRUE(Posted("UM_REQUEST(1039, 2)"));
  EXPECT_TRUE(fs::exists(chosen));
  // The working file has to be gone as well: this is a move, and a copy would leave it behind.
  EXPECT_FALSE(fs::exists(home_.root() / "work.cfg"));
  EXPECT_EQ(settings_.IsModified(), 0);
  ASSERT_EQ(dialogs_.file_requests().size(), 1u);
  // False marks a request for a save dialog, not an open dialog.
  EXPECT_FALSE(dialogs_.file_requests()[0].open);
  EXPECT_EQ(dialogs_.file_requests()[0].default_ext, "cfg");
}

TEST_F(ExitPageTest, CancelledFileDialogKeepsTheProgramOnThePage) {
  Show(PAGE_BEENDEN);
  dialogs_.ExpectFileCancel();
  Bar(BTN_OK);
  EXPECT_TRUE(Page()->IsVisibleFlag());
  EXPECT_FALSE(Posted("UM_REQUEST(1039, 4)"));
  EXPECT_EQ(settings_.IsModified(), 1);
}

TEST_F(ExitPageTest, FailedMoveIsReportedAndTheProgramDoesNotEnd) {
  Show(PAGE_BEENDEN);
  // The folder "fehlt" is never created, so the move has no valid target. The path answers the
  // file dialog, and the queued IDOK answers the error box that follows.
  dialogs_.ExpectFile(QString::fromStdString((home_.root() / "fehlt" / "x.cfg").string()));
  dialogs_.ExpectMessageBox(shell::IDOK);
  Bar(BTN_OK);
  EXPECT_TRUE(Page()->IsVisibleFlag());
  EXPECT_FALSE(Posted("UM_REQUEST(1039, 4)"));
  EXPECT_FALSE(Posted("UM_REQUEST(1039, 2)"));
  EXPECT_EQ(settings_.IsModified(), 1);
  ASSERT_EQ(dialogs_.message_boxes().size(), 1u);
  // The error text must name the file the user chose.
  EXPECT_TRUE(dialogs_.message_boxes()[0].text.contains("x.cfg"));
}

TEST_F(ExitPageTest, OfflineTheDeviceChoiceIsUnavailableAndNotInForce) {
  settings_.m_bOnline = 1;
  Show(PAGE_BEENDEN);
  Radio(DlgUngesicherteDaten::kDeviceId)->click();
  Show(PAGE_UEBERSICHT);
  settings_.m_bOnline = 0;
  Show(PAGE_BEENDEN);
  EXPECT_FALSE(Radio(DlgUngesicherteDaten::kDeviceId)->isEnabled());
  // The device choice made online is not kept: the page falls back to the file choice. OK
  // therefore opens the file dialog, which is why a cancel is queued next.
  EXPECT_TRUE(Radio(DlgUngesicherteDaten::kFileId)->isChecked());
  dialogs_.ExpectFileCancel();
  Bar(BTN_OK);
  EXPECT_FALSE(Posted("UM_REQUEST(1039, 3)"));
}

TEST_F(ExitPageTest, AbbrechenKeepsTheProgramRunning) {
  Show(PAGE_BEENDEN);
  Bar(BTN_ABBRECHEN);
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
  EXPECT_EQ(settings_.IsModified(), 1);
}

class ModePageTest : public PagesFixture {
 protected:
  DlgOnOffline* Page() { return PagesFixture::Page<DlgOnOffline>(PAGE_ONOFFLINE); }
  // Counts equal lines, because Posted only tells whether a line occurred and would miss a
  // duplicate.
  int CountPosted(const std::string& line) const {
    return static_cast<int>(std::count(main_.trace.begin(), main_.trace.end(), line));
  }
};

TEST_F(ModePageTest, OkPostsTheChosenCommandOnce) {
  Show(PAGE_ONOFFLINE);
  Render(Page(), "on_offline");
  Bar(BTN_OK);
  EXPECT_EQ(CountPosted("UM_REQUEST(1046, 5)"), 1);
  // Shown again later and left: no second load.
  container_->ShowPage(PAGE_ONOFFLINE);
  Pump();
  container_->ShowPage(PAGE_UEBERSICHT);
  Pump();
  // The trace was not cleared, so a total still at 1 shows that the second showing posted nothing.
  EXPECT_EQ(CountPosted("UM_REQUEST(1046, 5)"), 1);
}

TEST_F(ModePageTest, OfflineChoicePostsTheOfflineCommand) {
  Show(PAGE_ONOFFLINE);
  Page()->Offline().click();
  Bar(BTN_OK);
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 9)"));
  EXPECT_EQ(info_->GetTextId(), 20001);
}

TEST_F(ModePageTest, RemoteLinkOffersRemoteAndLeadsToTheNumberPage) {
  settings_.m_General.SetRemoteLink(true);
  // Built by hand after the link is set, so that its label can follow the setting. OK is posted
  // straight to this page, not through the bar.
  auto* page = new DlgOnOffline(container_);
  EXPECT_EQ(page->Online().text(), "Konfiguration Remote starten");
  page->ShowWindow(true);
  page->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 17)"));
}

TEST_F(ModePageTest, HintAppearsFiveSecondsAfterCreation) {
  // One millisecond short of the limit, then exactly on it: 4999 + 1 = 5000. The page has not been
  // shown yet, so the time runs from creation, not from Show.
  timers_.Advance(std::chrono::milliseconds(4999));
  Pump();
  EXPECT_FALSE(Page()->IsHintShown());
  timers_.Advance(std::chrono::milliseconds(1));
  Pump();
  EXPECT_TRUE(Page()->IsHintShown());
  Show(PAGE_ONOFFLINE);
  Render(Page(), "on_offline_hint");
}

TEST_F(ModePageTest, AbbrechenStartsTheExitFlow) {
  Show(PAGE_ONOFFLINE);
  Bar(BTN_ABBRECHEN);
  EXPECT_TRUE(Posted("BTN_BEENDEN(0, 0)"));
}

class RemotePageTest : public PagesFixture {
 protected:
  DlgRemote* Page() { return PagesFixture::Page<DlgRemote>(PAGE_REMOTE); }
};

TEST_F(RemotePageTest, OkStoresTheNumberAndConnects) {
  Show(PAGE_REMOTE);
  Render(Page(), "remote");
  QTest::keyClicks(&Page()->Number(), "0301234");
  Bar(BTN_OK);
  EXPECT_EQ(settings_.m_General.GetRemoteZiel(), "0301234");
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 5)"));
  EXPECT_FALSE(Page()->IsVisibleFlag());
}

TEST_F(RemotePageTest, UnchangedNumberKeepsTheRemotePin) {
  // Stores number and PIN together. OK with the same number keeps "9876"; after a change to
  // "0405555" the PIN must be empty, as it belonged to the old number.
  settings_.m_General.SetRemoteTarget("0301234", "9876");
  Show(PAGE_REMOTE);
  EXPECT_EQ(Page()->Number().text(), "0301234");
  Bar(BTN_OK);
  EXPECT_EQ(settings_.m_General.m_strRemotePin, "9876");
  Show(PAGE_REMOTE);
  Page()->Number().setText("0405555");
  Bar(BTN_OK);
  EXPECT_EQ(settings_.m_General.GetRemoteZiel(), "0405555");
  EXPECT_EQ(settings_.m_General.m_strRemotePin, "");
}

TEST_F(RemotePageTest, ZurueckReturnsToTheModePageEnterIsOkEscapeNothing) {
  Show(PAGE_REMOTE);
  // Cancelling must leave the page up, while OnOK posts the same command as the OK button.
  Page()->OnCancel();
  Pump();
  EXPECT_TRUE(Page()->IsVisibleFlag());
  Page()->OnOK();
  Pump();
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 5)"));
  // OK hides the page, so it has to be shown again before the back button can be tried.
  Show(PAGE_REMOTE);
  Bar(BTN_ZURUECK);
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 1040)"));
}

}  // namespace
}  // namespace pages::testing
