// The file dialog's extension rule and its answers through the dialog script.
#include "shell/file_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "testsupport/qt/scripted_dialogs.h"

namespace {

// Label and pattern alternate between the bars, and a double bar ends the list. Patterns are
// counted from 1, so index 1 means *.cfg.
constexpr const char* kCfgFilter = "Konfiguration|*.cfg||";

// The rule is a static function, so the cases run without opening a dialog. In these rows a
// three-letter extension is replaced and the four-letter json is kept with .cfg added behind it.
// In the last row index 2 picks the second pattern, so m.mp3 becomes m.txt.
TEST(FileDialogTest, ChosenTypeExtensionIsForcedOntoTheName) {
  struct Case {
    const char* chosen;
    const char* filter;
    int index;
    const char* expected;
  };
  for (const Case& c : {
           Case{"/home/u/a.txt", kCfgFilter, 1, "/home/u/a.cfg"},  // an extension of that kind: replaced
           Case{"/home/u/a.cfg", kCfgFilter, 1, "/home/u/a.cfg"},  //
           Case{"/home/u/a.CFG", kCfgFilter, 1, "/home/u/a.cfg"},  //
           Case{"/home/u/a.json", kCfgFilter, 1, "/home/u/a.json.cfg"},  // not of that kind: appended
           Case{"/home/u/a", kCfgFilter, 1, "/home/u/a.cfg"},            //
           Case{"/home/u/ab", kCfgFilter, 1, "/home/u/ab.cfg"},          //
           Case{"/home/u/a.", kCfgFilter, 1, "/home/u/a.cfg"},           //
           Case{"/home/u.v/name", kCfgFilter, 1, "/home/u.v/name.cfg"},  // the folder's dot is no extension
           Case{"/home/u/a.txt", kCfgFilter, 0, "/home/u/a.txt"},        // filter index 0: as typed
           Case{"/home/u/a.txt", kCfgFilter, 2, "/home/u/a.txt"},        // no such pattern
           Case{"/home/u/a.txt", "Alle|*.*||", 1, "/home/u/a.txt"},      // no plain extension
           Case{"/home/u/m.mp3", "Wave (*.wav)|*.wav|Text|*.txt||", 2, "/home/u/m.txt"},
       }) {
    EXPECT_EQ(CFileDialogEx::ApplyTypeExtension(c.chosen, c.filter, c.index), c.expected)
        << c.chosen << " with " << c.filter << " #" << c.index;
  }
}

TEST(FileDialogTest, ConfirmedDialogReturnsOkWithTheForcedPath) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.ExpectFile("/tmp/x/neu.json");
  CFileDialogEx dlg(false, "cfg", "praxel.cfg", shell::OFN_HIDEREADONLY | shell::OFN_OVERWRITEPROMPT,
                    kCfgFilter);
  EXPECT_EQ(dlg.DoModal(), shell::IDOK);
  // The script answers with the name as typed; the extension rule is applied afterwards, and the
  // file name and extension are taken from the resulting path.
  EXPECT_EQ(dlg.GetPathName(), "/tmp/x/neu.json.cfg");
  EXPECT_EQ(dlg.GetFileName(), "neu.json.cfg");
  EXPECT_EQ(dlg.GetFileExt(), "cfg");
  // The request is read by index below, so there must be exactly one.
  ASSERT_EQ(dialogs.file_requests().size(), 1u);
  const shell::FileDialogRequest& asked = dialogs.file_requests()[0];
  // The false given to the constructor makes this a save dialog.
  EXPECT_FALSE(asked.open);
  EXPECT_EQ(asked.default_ext, "cfg");
  EXPECT_EQ(asked.file_name, "praxel.cfg");
  EXPECT_EQ(asked.filter, kCfgFilter);
}

// The same object is opened twice. The cancelled second run must leave the path of the first, so a
// caller has to go by the return value and not by the path.
TEST(FileDialogTest, CancelReturnsTwoAndLeavesThePath) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.ExpectFile("/tmp/first.cfg");
  dialogs.ExpectFileCancel();
  CFileDialogEx dlg(true, "cfg", "", shell::OFN_HIDEREADONLY, kCfgFilter);
  ASSERT_EQ(dlg.DoModal(), shell::IDOK);
  EXPECT_EQ(dlg.DoModal(), shell::IDCANCEL);
  EXPECT_EQ(dlg.GetPathName(), "/tmp/first.cfg");
}

// DoModal on the worker waits until the UI thread has run the dialog. That thread has to keep
// delivering posted events meanwhile; joining the worker first would leave each waiting for the
// other.
TEST(FileDialogThreadTest, WorkerThreadsDialogRunsOnTheUiThread) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.ExpectFile("/tmp/w.txt");
  std::atomic<int> result{0};
  QString path;
  std::thread worker([&] {
    CFileDialogEx dlg(false, "cfg", "", 0, kCfgFilter);
    const int r = dlg.DoModal();
    path = dlg.GetPathName();
    // Stored last, because a value other than 0 is the sign for the waiting loop that the worker
    // is done and the path is written.
    result = r;
  });
  while (result.load() == 0) QCoreApplication::sendPostedEvents(nullptr, 0);
  worker.join();
  EXPECT_EQ(result.load(), shell::IDOK);
  EXPECT_EQ(path, "/tmp/w.cfg");
}

}  // namespace
