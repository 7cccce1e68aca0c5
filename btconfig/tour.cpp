/*
 * Drives the real sheet without a user: RunTourProgram installs a box shower and a sheet runner,
 * then starts the app, whose runner calls RunTour once data has arrived. RunTour selects each
 * page, waits for its content and saves it, then clicks two buttons on the settings page to catch
 * their dialogs through the modal runner. All waiting pumps the event loop, so the program keeps
 * working meanwhile. The process exit code reports whether all pictures were complete.
 */
#include "btconfig/tour.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>
#include <functional>

#include "btconfig/ap_page.h"
#include "btconfig/ap_wizard.h"
#include "btconfig/bt_config_app.h"
#include "btconfig/message_boxes.h"

namespace r7 {
namespace {

// Handles events until `done`, waiting for events at most about 15 seconds.
bool WaitFor(const std::function<bool()>& done) {
  // The tick wakes the loop every 25 ms even when nothing else happens; 600 rounds of it make 15
  // seconds. Other events also use up rounds, so a busy program waits for less.
  QTimer tick;
  tick.start(25);
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// Handling an event can post further ones, such as layout and paint requests, so one pass might
// grab a half-drawn window.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Saves the widget and checks that each named control is visible in it.
TourScreen Save(QWidget& widget, const std::string& folder, const std::string& file, const std::string& title,
                std::initializer_list<const char*> controls) {
  Settle();
  TourScreen screen;
  screen.file = file;
  screen.title = title;
  for (const char* name : controls) {
    QWidget* control = widget.findChild<QWidget*>(QString::fromLatin1(name));
    if (control != nullptr && control->isVisible()) {
      ++screen.controls;
    } else {
      // Collects the names separated by blanks, for example "1013 1030", for the index.
      screen.missing += std::string(screen.missing.empty() ? "" : " ") + name;
    }
  }
  const bool saved = widget.grab().save(QString::fromStdString(folder + "/" + file), "PNG");
  screen.ok = saved && screen.missing.empty();
  return screen;
}

// The tour answers any box with OK or No and notes it.
class TourBoxes final : public MessageBoxShower {
 public:
  int Show(QWidget*, BoxIcon, bool yesNo, const QString& text, unsigned id) override {
    std::fprintf(stderr, "tour: message %u: %s\n", id, text.toLocal8Bit().constData());
    // Answering No declines whatever a question offers, so the tour does not confirm a change.
    return yesNo ? IDNO : IDOK;
  }
};

}  // namespace

std::vector<TourScreen> RunTour(CApWizard& sheet, const std::string& folder) {
  if (!QDir().mkpath(QString::fromStdString(folder))) return {};
  std::vector<TourScreen> screens;
  sheet.SetActivePage(0);
  auto* tree = sheet.findChild<QTreeWidget*>(QStringLiteral("1013"));
  // The result is ignored: after a timeout the page is still saved as it stands.
  WaitFor([&] {
    return tree != nullptr && tree->topLevelItemCount() > 0 && sheet.m_ApData.m_nFirmwareVersion != 0;
  });
  screens.push_back(Save(sheet, folder, "r7-1-access-point.png", "Registerkarte Access Point",
                         {"1005", "1003", "1013", "1", "2", "12321", "57670"}));

  sheet.SetActivePage(1);
  // The page counts as loaded once one of its three radio buttons is checked.
  WaitFor([&] {
    for (const char* id : {"1014", "1015", "1022"}) {
      auto* radio = sheet.findChild<QRadioButton*>(QString::fromLatin1(id));
      if (radio != nullptr && radio->isChecked()) return true;
    }
    return false;
  });
  screens.push_back(Save(sheet, folder, "r7-2-einstellungen.png", "Registerkarte Einstellungen",
                         {"1014", "1015", "1022", "1016", "1029", "1006"}));

  sheet.SetActivePage(2);
  auto* list = sheet.findChild<QTreeWidget*>(QStringLiteral("1035"));
  WaitFor([&] { return list != nullptr && list->topLevelItemCount() > 0; });
  screens.push_back(
      Save(sheet, folder, "r7-3-verbindungen.png", "Registerkarte Verbindungen", {"1035", "1030"}));

  sheet.SetActivePage(3);
  screens.push_back(Save(sheet, folder, "r7-4-info.png", "Registerkarte Info", {"1020"}));

  // Both dialogs of the settings page, saved while they run and then cancelled.
  sheet.SetActivePage(1);
  bool clientsShown = false;
  // Takes the place of the modal loop: the dialog is shown, saved and rejected before the runner
  // returns. The runner refers to local variables here, so it must be removed before this function
  // ends.
  SetModalRunner([&](QDialog& dialog) {
    dialog.show();
    if (dialog.objectName() == QStringLiteral("309")) {
      screens.push_back(Save(dialog, folder, "r7-5-kennwort.png", "Dialog Kennwort eingeben",
                             {"1026", "1024", "1025", "1", "2", "57670"}));
    } else {
      // Any dialog other than 309 is taken for the client list.
      clientsShown = true;
      screens.push_back(Save(dialog, folder, "r7-6-clients.png", "Dialog Akzeptierte Clients",
                             {"1045", "1046", "1006", "1", "2", "1007", "57670"}));
    }
    dialog.reject();
    return IDCANCEL;
  });
  if (auto* button = sheet.findChild<QPushButton*>(QStringLiteral("1029"))) button->click();
  if (auto* button = sheet.findChild<QPushButton*>(QStringLiteral("1006"))) button->click();
  // Keeps the runner installed until the client dialog has passed through it or the time is up.
  WaitFor([&] { return clientsShown; });
  SetModalRunner({});
  sheet.SetActivePage(0);

  std::ofstream index(folder + "/index.txt");
  for (const TourScreen& s : screens) {
    index << s.file << "\t" << s.title << "\t" << s.controls << " Steuerelemente"
          << (s.ok ? "" : "\tFEHLT: " + s.missing) << "\n";
  }
  return screens;
}

int RunTourProgram(CBtConfigApp& app, const std::string& folder) {
  TourBoxes boxes;
  SetMessageBoxShower(&boxes);
  bool ok = false;
  app.SetSheetRunner([&](CApWizard& sheet) {
    sheet.show();
    // Also ends when the sheet has already closed with a result, in which case there is nothing to
    // walk through.
    WaitFor([&] { return sheet.m_ApData.m_nFirmwareVersion != 0 || sheet.Result() >= 0; });
    if (sheet.Result() < 0) {
      std::vector<TourScreen> screens = RunTour(sheet, folder);
      // Four tabs and two dialogs; a dialog that never opened leaves the count short, and an
      // uncreatable folder leaves it at 0.
      ok = screens.size() == 6;
      for (const TourScreen& s : screens) ok = ok && s.ok;
      sheet.done(0);
    }
    return 0;
  });
  app.InitInstance();
  // The shower lives on this stack frame, so it is uninstalled before returning.
  SetMessageBoxShower(nullptr);
  std::fprintf(stderr, "tour: %s/index.txt%s\n", folder.c_str(), ok ? "" : " (unvollständig)");
  return ok ? 0 : 1;
}

}  // namespace r7
