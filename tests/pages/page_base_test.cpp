// The behaviour every page shares: loading on show without counting as an
// edit, edit mode at the first change, storing only on commit, leaving
// without storing, one sub-dialog deleted later, and digits-only MSN edits.
#include "pages/page_base.h"

#include <QPointer>
#include <QTest>

#include "pages_fixture.h"
#include "shell/k_controls.h"

namespace pages::testing {
namespace {

// Drives CPage through a minimal page whose document is a plain string, so a test can tell what
// the edit shows from what was stored. Loading copies the string into the edit and counts the
// call; storing copies the text back. The tests show the page, type into it or call its handlers,
// then check the string, the global bar buttons, settings_ and the messages the main dialog
// traced.
class EditPage : public CPage {
 public:
  explicit EditPage(QWidget* parent) : CPage(parent, PAGE_WEITERE), m_Edit(this, 1153) {
    TrackChanges(&m_Edit);
  }
  shell::KEdit m_Edit;
  std::string document = "alt";
  int loads = 0;

 protected:
  void LoadFromDocument() override {
    ++loads;
    // This changes the tracked edit as well, yet the first test demands that IsChanged() stays
    // false after a load.
    m_Edit.setText(QString::fromStdString(document));
  }
  void StoreToDocument() override { document = m_Edit.text().toStdString(); }
};

class PageBaseTest : public PagesFixture {
 protected:
  PageBaseTest() : page_(new EditPage(container_)) {}
  EditPage* page_;
};

TEST_F(PageBaseTest, ShowLoadsWithoutStartingAnEdit) {
  page_->ShowWindow(true);
  EXPECT_EQ(page_->loads, 1);
  EXPECT_FALSE(page_->IsChanged());
  EXPECT_FALSE(gpBtnAbbrechen->IsShown());
  page_->ShowWindow(false);
  // Changed while the page is hidden, so only a second load can bring "neu" into the edit.
  page_->document = "neu";
  page_->ShowWindow(true);
  EXPECT_EQ(page_->loads, 2);
  EXPECT_EQ(page_->m_Edit.text(), "neu");
}

TEST_F(PageBaseTest, FirstChangeSwitchesToEditModeAndCommitStores) {
  page_->ShowWindow(true);
  page_->m_Edit.setFocus();
  QTest::keyClicks(&page_->m_Edit, "x");
  EXPECT_TRUE(page_->IsChanged());
  EXPECT_EQ(gpBtnOk->GetState(), shell::KFlatButton::kNormal);
  EXPECT_TRUE(gpBtnAbbrechen->IsShown());
  // Typing has reached the edit alone; the string and the modified flag move only with Commit().
  EXPECT_EQ(page_->document, "alt");
  EXPECT_EQ(settings_.IsModified(), 0);
  page_->Commit();
  EXPECT_EQ(page_->document, "altx");
  EXPECT_EQ(settings_.IsModified(), 1);
}

TEST_F(PageBaseTest, LeaveHidesWithoutStoringAndAsksForTheOverview) {
  page_->ShowWindow(true);
  QTest::keyClicks(&page_->m_Edit, "x");
  page_->Leave();
  // The request is posted, so the queue must run before the trace can hold it.
  Pump();
  EXPECT_FALSE(page_->IsVisibleFlag());
  EXPECT_EQ(page_->document, "alt");
  EXPECT_EQ(settings_.IsModified(), 0);
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
}

TEST_F(PageBaseTest, OneSubDialogAtATimeDeletedLater) {
  page_->ShowWindow(true);
  QPointer<QWidget> first = page_->OpenSubDialog(std::make_unique<QWidget>());
  QPointer<QWidget> second = page_->OpenSubDialog(std::make_unique<QWidget>());
  EXPECT_TRUE(first);  // deferred
  EXPECT_EQ(page_->SubDialog(), second.data());
  // Deferred deletions wait for the event loop; this forces them now, and the QPointer turns null
  // once its dialog is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  page_->CloseSubDialog();
  EXPECT_EQ(page_->SubDialog(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(second);
}

TEST_F(PageBaseTest, EnterAndEscapeActAsOkAndZurueck) {
  page_->ShowWindow(true);
  page_->OnOK();
  page_->OnCancel();
  Pump();
  EXPECT_TRUE(Posted("BTN_OK(0, 0)"));
  EXPECT_TRUE(Posted("BTN_ZURUECK(0, 0)"));
}

TEST_F(PageBaseTest, MsnEditKeepsDigitsOnly) {
  AcceptDigitsOnly(&page_->m_Edit);
  page_->ShowWindow(true);
  // The load put "alt" into the edit; without clearing, its letters would spoil the comparison.
  page_->m_Edit.clear();
  // Of these nine keys 0, 3, 0, 4 and 5 pass; the letter, the signs and the space are dropped.
  QTest::keyClicks(&page_->m_Edit, "0a3-0#4 5");
  EXPECT_EQ(page_->m_Edit.text(), "03045");
}

}  // namespace
}  // namespace pages::testing
