// The tour of Praxel's screens: the welcome dialog, then every page,
// sub-dialog and panel of a running main dialog, each saved as a PNG of the
// whole window with a text index (page id, name, what it shows). The main
// dialog is driven only by posted messages and controls found by object
// name, as the tests drive it.
//
// The screens are a table (TourSteps); a new page or sub-dialog is one more
// row. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace shell {
class CConfigApp;
class DlgHauptfenster;
class DlgWillkommen;
}  // namespace shell

namespace pages {

struct TourScreen {
  unsigned page_id = 0;
  std::string file;     // PNG file name
  std::string name;     // the screen's name
  std::string shows;    // what it shows
  int controls = 0;     // expected controls found visible
  bool blank = true;    // the screen's own area is one colour
  bool ok = false;      // saved, every expected control visible, not blank
  std::string missing;  // expected controls not found, bar buttons that overlap
};

// What the walk needs around the dialog.
struct TourDriver {
  shell::DlgHauptfenster& dlg;
  std::string folder;
  // Called while the walk waits (tests advance their timers here).
  std::function<void()> tick;
  // Handles events until `done`; false after about 30 seconds.
  bool WaitFor(const std::function<bool()>& done) const;
  // Posts to the main dialog and handles what follows.
  void Post(unsigned message, long long wParam, long long lParam) const;
  int Current() const;
  bool Idle() const;
};

// One screen: brings it up and returns the widget that is the screen's own
// area (null: the screen cannot be shown now, it is left out), then puts it
// away again.
struct TourStep {
  unsigned page_id;
  const char* file;
  const char* name;
  const char* shows;
  std::function<QWidget*(const TourDriver&)> open;
  std::vector<const char*> controls;  // object names, searched in the whole window
  std::function<void(const TourDriver&)> close;
  // A screen of a page set the program may not have registered: left out
  // of the index when it cannot be shown.
  bool optional = false;
};

// The screens of the main dialog, from the mode selection on; the walk
// expects the mode selection shown and a quarn-sim (or device) reachable.
std::vector<TourStep> TourSteps();

// Saves `widget` (whole window `window`) and checks its controls.
TourScreen SaveScreen(QWidget& window, QWidget& own, const std::string& folder, const TourStep& step);
TourScreen SaveWelcome(shell::DlgWillkommen& welcome, const std::string& folder);

// The printouts (configuration, speed dials, call data) as PDF files in
// `folder`, one entry each.
std::vector<TourScreen> TourPrintouts(const std::string& folder);

// Walks `steps`, then makes the printouts, and returns the screens saved
// (empty: folder not writable).
std::vector<TourScreen> RunTour(const TourDriver& driver, const std::vector<TourStep>& steps);
// "index.txt" in `folder`.
bool WriteTourIndex(const std::string& folder, const std::vector<TourScreen>& screens);

// The program's --tour: starts the application with the welcome dialog and
// the walk, ends it, writes the index. 0 when every screen is complete.
int RunTourProgram(shell::CConfigApp& app, const std::string& folder);

}  // namespace pages
