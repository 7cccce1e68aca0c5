// Routing of posted messages and input through the pre-translate chain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <string>
#include <vector>

#include "shell/shell_ids.h"
#include "shell/wnd.h"

namespace shell {
namespace {

using Trace = std::vector<std::string>;

// A window that records every hook call and consumes the messages it is told to.
template <class Base>
class Recorder : public Base {
 public:
  // The trace is held by pointer, so several windows can write to one vector and the order of the
  // calls across them is kept. Both the vector and the name must outlive the window.
  Recorder(const char* name, Trace* trace, QWidget* parent, int id)
      : Base(parent, id), name_(name), trace_(trace) {}

  // The entry is written before the check for consumption, so a swallowed message still shows up
  // at the hook that stopped it, and the walk ends there.
  bool PreTranslateMessage(const Msg& m) override {
    if (m.message == WM_MOUSEMOVE) return false;  // offscreen moves are noise here
    trace_->push_back(std::string(name_) + ".pre " + FormatMessage(m));
    if (m.message == consume_) return true;
    return Base::PreTranslateMessage(m);
  }
  LRESULT WindowProc(const Msg& m) override {
    trace_->push_back(std::string(name_) + ".proc " + FormatMessage(m));
    // Adding 7 marks the result as having passed through this override: a base result of 0 comes
    // back to the sender as 7.
    return Base::WindowProc(m) + 7;
  }
  void Consume(unsigned message) { consume_ = message; }

 protected:
  const char* name_;
  Trace* trace_;

 private:
  unsigned consume_ = 0;
};

class RecordingDialog : public Recorder<CDialog> {
 public:
  using Recorder<CDialog>::Recorder;
  // The base OnOK is not called, so the page stays as it is and the trace entry is the sole
  // effect.
  void OnOK() override { trace_->push_back(std::string(name_) + ".OnOK"); }
};

// The shell's shape: main dialog, page container, page, a plain control.
class RoutingTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the page goes before the container and the
  // container before the main dialog. In another order a Qt parent would delete a child that is
  // itself a member. The label and the line edit are plain heap objects owned by the page.
  RoutingTest()
      : main_("main", &trace_, nullptr, 239),
        container_("container", &trace_, &main_, 1003),
        page_("page", &trace_, &container_, PAGE_UEBERSICHT),
        label_(new QLabel("x", &page_)),
        edit_(new QLineEdit(&page_)) {
    main_.MoveWindow(Ltrb(0, 0, 793, 553));
    container_.MoveWindow(Ltrb(171, 45, 603, 528));
    page_.MoveWindow(Ltrb(0, 0, 432, 483));
    label_->setGeometry(10, 10, 100, 20);
    edit_->setGeometry(10, 40, 100, 20);
    main_.show();
    // Showing the windows causes messages of its own. They are processed and the trace emptied
    // here, so a test's expected trace starts with its own first message.
    QApplication::processEvents();
    trace_.clear();
  }

  static void Pump() { PumpMessages(); }

  // Declared ahead of the windows that write to it, so it still exists while they are destroyed.
  Trace trace_;
  Recorder<CDialog> main_;
  Recorder<CWnd> container_;
  RecordingDialog page_;
  QLabel* label_;
  QLineEdit* edit_;
};

TEST_F(RoutingTest, PostedMessageWalksUpThenReachesTheTarget) {
  page_.PostMessage(BTN_OK, 1, 0);
  EXPECT_TRUE(trace_.empty()) << "delivered only by the event loop";
  Pump();
  // The three hooks run from the target outwards to the top window, and the target's own
  // WindowProc comes last, once no hook has returned true.
  EXPECT_EQ(trace_, (Trace{"page.pre BTN_OK(1, 0)", "container.pre BTN_OK(1, 0)", "main.pre BTN_OK(1, 0)",
                           "page.proc BTN_OK(1, 0)"}));
}

TEST_F(RoutingTest, FirstConsumerStopsTheWalk) {
  container_.Consume(UM_REQUEST);
  page_.PostMessage(UM_REQUEST, UM_REQUEST, CMD_SAVE_DEVICE);
  Pump();
  // The container's hook returns true, so neither the main dialog's hook nor the page's WindowProc
  // appears.
  EXPECT_EQ(trace_, (Trace{"page.pre UM_REQUEST(1046, 3)", "container.pre UM_REQUEST(1046, 3)"}));
}

TEST_F(RoutingTest, UnlistedMessageToTheMainDialogReachesNoPage) {
  EXPECT_FALSE(IsListedMessage(1100));
  main_.PostMessage(1100, 1, 0);
  Pump();
  // The number has no listed name, so the trace shows it in decimal.
  EXPECT_EQ(trace_, (Trace{"main.pre 1100(1, 0)", "main.proc 1100(1, 0)"}));
}

TEST_F(RoutingTest, OptionResultAndOptionButtonShareANumber) {
  // The bar's button goes to the main dialog with wParam 1; the option panel
  // reports to its owner page with the button it ended with.
  main_.PostMessage(BTN_OPTIONEN, 1, 0);
  page_.PostMessage(UM_OPTION_RESULT, BTN_OK, 2);
  Pump();
  // Posting order is kept between two targets: the main dialog's message is finished before the
  // page's begins its walk. The two kinds are told apart by wParam, 1 for the bar's button against
  // a button's id such as 1054.
  EXPECT_EQ(trace_, (Trace{"main.pre BTN_OPTIONEN(1, 0)", "main.proc BTN_OPTIONEN(1, 0)",
                           "page.pre UM_OPTION_RESULT(1054, 2)", "container.pre UM_OPTION_RESULT(1054, 2)",
                           "main.pre UM_OPTION_RESULT(1054, 2)", "page.proc UM_OPTION_RESULT(1054, 2)"}));
  EXPECT_FALSE(IsOptionResult(Msg{BTN_OPTIONEN, 1, 0, {}}));
  EXPECT_TRUE(IsOptionResult(Msg{UM_OPTION_RESULT, BTN_ABBRECHEN, 0, {}}));
}

TEST_F(RoutingTest, SendMessageOnTheUiThreadSkipsTheHooks) {
  // No Pump is needed, as the call runs WindowProc directly and returns its result: 0 from the
  // base plus the 7 added by Recorder.
  EXPECT_EQ(page_.SendMessage(UM_RELAYOUT, 0, 0), 7);
  EXPECT_EQ(trace_, (Trace{"page.proc UM_RELAYOUT(0, 0)"}));
}

TEST_F(RoutingTest, MouseInputOnAPlainControlMeetsEachHookOnce) {
  // Consuming the press alone shows both cases in one trace: the press stops at the page, the
  // release walks on to the main dialog. No proc entry follows, since the target is a plain QLabel
  // and not a Recorder.
  page_.Consume(WM_LBUTTONDOWN);
  QTest::mousePress(label_, Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseRelease(label_, Qt::LeftButton, {}, QPoint(5, 6));
  const std::string at = "(1, " + std::to_string(MakeLParam(5, 6)) + ")";
  const std::string up = "(0, " + std::to_string(MakeLParam(5, 6)) + ")";
  EXPECT_EQ(trace_, (Trace{"page.pre WM_LBUTTONDOWN" + at, "page.pre WM_LBUTTONUP" + up,
                           "container.pre WM_LBUTTONUP" + up, "main.pre WM_LBUTTONUP" + up}));
}

TEST_F(RoutingTest, MousePositionIsInScreenCoordinates) {
  QPoint seen;
  struct Probe : CWnd {
    using CWnd::CWnd;
    QPoint* out = nullptr;
    bool PreTranslateMessage(const Msg& m) override {
      if (m.message == WM_LBUTTONDOWN) *out = m.pt;
      return m.message == WM_LBUTTONDOWN;
    }
  } probe(&page_, 1161);
  // The hook writes through this pointer without a check, so it has to be set before the first
  // press.
  probe.out = &seen;
  probe.MoveWindow(Ltrb(50, 100, 150, 120));
  probe.show();
  QTest::mouseClick(&probe, Qt::LeftButton, {}, QPoint(3, 4));
  EXPECT_EQ(seen, probe.mapToGlobal(QPoint(3, 4)));
  EXPECT_EQ(probe.GetWindowRect().topLeft(), page_.mapToGlobal(QPoint(50, 100)));
  EXPECT_EQ(page_.GetDlgItem(1161), &probe);
}

TEST_F(RoutingTest, EnterInAControlReachesTheDialogsOk) {
  edit_->setFocus();
  QTest::keyClick(edit_, Qt::Key_Return);
  // Further entries may follow, so just the first two are compared. OnOK comes directly after the
  // page's own hook entry, which shows that the page handles Return before the container is asked.
  ASSERT_GE(trace_.size(), 2u);
  EXPECT_EQ(trace_[0], "page.pre WM_KEYDOWN(13, 1)");
  EXPECT_EQ(trace_[1], "page.OnOK");
}

TEST_F(RoutingTest, ConsumedKeyNeverReachesTheControl) {
  page_.Consume(WM_KEYDOWN);
  edit_->setFocus();
  QTest::keyClicks(edit_, "ab");
  // QLineEdit inserts text on the key press, so swallowing WM_KEYDOWN is enough to keep it empty.
  EXPECT_EQ(edit_->text(), "");
}

TEST_F(RoutingTest, FocusLossReachesTheWindowAndAPostedOneTheHooks) {
  struct Editor : CWndT<QLineEdit> {
    using CWndT<QLineEdit>::CWndT;
    Trace* trace = nullptr;
    LRESULT WindowProc(const Msg& m) override {
      trace->push_back("editor.proc " + FormatMessage(m));
      return 0;
    }
  };
  auto* editor = new Editor(&page_, 1200);
  // WindowProc uses the pointer unchecked, and showing or focusing the editor can already call it.
  editor->trace = &trace_;
  editor->show();
  editor->setFocus();
  QApplication::processEvents();
  edit_->setFocus();
  QApplication::processEvents();
  // A real focus change goes straight to WindowProc, so no hook entry appears, unlike the posted
  // message below.
  EXPECT_EQ(trace_, (Trace{"editor.proc WM_SETFOCUS(0, 0)", "editor.proc WM_KILLFOCUS(0, 0)"}));
  trace_.clear();
  editor->PostMessage(WM_KILLFOCUS);
  Pump();
  EXPECT_EQ(trace_, (Trace{"page.pre WM_KILLFOCUS(0, 0)", "container.pre WM_KILLFOCUS(0, 0)",
                           "main.pre WM_KILLFOCUS(0, 0)", "editor.proc WM_KILLFOCUS(0, 0)"}));
}

TEST_F(RoutingTest, ShowWindowNotifiesOnlyOnAChange) {
  struct Page : CDialog {
    using CDialog::CDialog;
    std::vector<bool> shown;
    void OnShowWindow(bool s) override { shown.push_back(s); }
  } page(&container_, PAGE_WEITERE);
  EXPECT_FALSE(page.ShowWindow(false)) << "a page is created hidden";
  EXPECT_TRUE(page.shown.empty());
  EXPECT_FALSE(page.ShowWindow(true));
  // The return value is the visibility before the call: false for the first show, true for this
  // repeated one, which adds nothing to the recorded list.
  EXPECT_TRUE(page.ShowWindow(true));
  page.ShowWindow(false);
  page.ShowWindow(false);
  EXPECT_EQ(page.shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(page.objectName(), "1037");
}

// Under AddressSanitizer a window touched after its own deferred delete fails here.
TEST_F(RoutingTest, WindowDeletedLaterIsNotTouchedAfterwards) {
  QPointer<QWidget> window = new CDialog(&container_, PAGE_WEITERE);
  window->deleteLater();
  // deleteLater only queues an event. Sending the deferred deletes by hand destroys the window
  // here without running an event loop, and QPointer then turns null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace shell
