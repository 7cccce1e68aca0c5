// The tour of R7's screens: every tab and both dialogs, each saved as a PNG
// with a text index, against whatever access point CAPI reaches.
// UI thread only.
#pragma once

#include <string>
#include <vector>

namespace r7 {

class CApWizard;
class CBtConfigApp;

struct TourScreen {
  std::string file;     // PNG file name
  std::string title;    // what it shows
  int controls = 0;     // visible controls with an object name
  bool ok = false;      // every expected control is visible
  std::string missing;  // expected controls not found
};

// Walks the screens of a running, connected sheet; saves into `folder`
// (created) and writes "index.txt". Empty on failure to write.
std::vector<TourScreen> RunTour(CApWizard& sheet, const std::string& folder);
// The program's --tour: runs the app with the walk as its sheet runner.
int RunTourProgram(CBtConfigApp& app, const std::string& folder);

}  // namespace r7
