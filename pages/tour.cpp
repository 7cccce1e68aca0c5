#include "pages/tour.h"

#include <configdata/config_settings.h>
#include <configdata/msn_table.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QMetaObject>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "pages/anschluss_sub.h"
#include "pages/dlg_anrufweiterschaltung.h"
#include "pages/dlg_anschluss.h"
#include "pages/dlg_aws_einstellen.h"
#include "pages/dlg_aws_einstellen_detail.h"
#include "pages/dlg_externe_sperrungen.h"
#include "pages/dlg_externe_sperrungen_detail.h"
#include "pages/dlg_weitere.h"
#include "pages/document_access.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_progress.h"
#include "shell/dlg_willkommen.h"
#include "shell/eingabe.h"
#include "shell/k_flat_button.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kWaitRounds = 3000;  // of at most 10 ms each

int SlotOf(unsigned page_id) {
  return static_cast<int>(page_id - PAGE_FIRST);
}

QWidget* PageOf(const TourDriver& d, unsigned page_id) {
  return d.dlg.GetEingabe().GetPage(SlotOf(page_id));
}

// A page by the menu's way: its id posted with wParam 1.
QWidget* ShowPage(const TourDriver& d, unsigned page_id) {
  d.Post(page_id, 1, 0);
  if (!d.WaitFor([&] { return d.Current() == SlotOf(page_id); })) return nullptr;
  return PageOf(d, page_id);
}

// The page once the commands its showing starts (a read from the device)
// have run; they may end on another page, so it is asked for again.
QWidget* ShowSettled(const TourDriver& d, unsigned page_id) {
  for (int i = 0; i < 3; ++i) {
    if (ShowPage(d, page_id) == nullptr) return nullptr;
    d.WaitFor([&] { return d.Idle() && d.Current() != shell::Eingabe::kSlotProgress; });
    if (d.Current() == SlotOf(page_id)) return PageOf(d, page_id);
  }
  return nullptr;
}

void BackToOverview(const TourDriver& d) {
  d.Post(UM_REQUEST, PAGE_UEBERSICHT, 0);
  d.WaitFor([&] { return d.Idle() && d.Current() == SlotOf(PAGE_UEBERSICHT); });
}

// The bar's "Zurück" as the bar sends it.
void Back(const TourDriver& d) {
  d.Post(BTN_ZURUECK, 1, 0);
}

CPage* Page(const TourDriver& d, unsigned page_id) {
  return dynamic_cast<CPage*>(PageOf(d, page_id));
}

// A sub-dialog of a page, opened by one of its links (posted as clicked).
QWidget* OpenSub(const TourDriver& d, unsigned page_id, unsigned link) {
  CPage* page = Page(d, page_id);
  if (page == nullptr || ShowSettled(d, page_id) == nullptr) return nullptr;
  page->PostMessage(link, 1, 0);
  if (!d.WaitFor([&] { return page->SubDialog() != nullptr && page->SubDialog()->isVisible(); }))
    return nullptr;
  return page->SubDialog();
}

QWidget* PortSub(const TourDriver& d, int item, unsigned page_id = PAGE_ANSCHLUSS1) {
  return OpenSub(d, page_id, static_cast<unsigned>(DlgAnschluss::kFirstItemId + item));
}

void ClosePortSub(const TourDriver& d) {
  Back(d);
  auto* page = dynamic_cast<DlgAnschluss*>(d.dlg.GetEingabe().GetCurrentPage());
  if (page != nullptr) d.WaitFor([&] { return page->OpenSub() == nullptr; });
}

// A message panel of the container, left by "Zurück".
QWidget* Message(const TourDriver& d, int type) {
  d.dlg.GetEingabe().PostMessage(UM_MELDUNG, static_cast<shell::WPARAM>(type), 0);
  if (!d.WaitFor([&] { return d.Current() == shell::Eingabe::kSlotMeldung; })) return nullptr;
  return d.dlg.GetEingabe().GetMeldung();
}

QWidget* Progress(const TourDriver& d, int mode, int percent) {
  d.dlg.PostProgress(1, mode);
  d.dlg.PostProgress(percent, 0);
  if (!d.WaitFor([&] { return d.Current() == shell::Eingabe::kSlotProgress; })) return nullptr;
  d.WaitFor([&] { return d.dlg.GetEingabe().GetProgress()->GetPos() == percent; });
  return d.dlg.GetEingabe().GetProgress();
}

void EndProgress(const TourDriver& d) {
  d.dlg.PostProgress(-1, 0);
  d.WaitFor([&] { return d.Current() != shell::Eingabe::kSlotProgress; });
  BackToOverview(d);
}

// A slot shown directly, for pages that only a flow leads to.
QWidget* ShowSlot(const TourDriver& d, unsigned page_id) {
  d.dlg.GetEingabe().ShowPage(static_cast<int>(page_id));
  if (!d.WaitFor([&] { return d.Current() == SlotOf(page_id); })) return nullptr;
  return PageOf(d, page_id);
}

QWidget* WeitereSub(const TourDriver& d, int item) {
  return OpenSub(d, PAGE_WEITERE, DlgWeitere::kFirstLink + static_cast<unsigned>(item));
}

void CloseWeitereSub(const TourDriver& d) {
  CPage* page = Page(d, PAGE_WEITERE);
  Back(d);
  if (page != nullptr) d.WaitFor([&] { return page->SubDialog() == nullptr; });
}

// A device fresh from the factory has no MSNs; the walk shows the pages
// with two, in the document only (it is never saved).
void SampleData() {
  if (gpSettings == nullptr) return;
  EditMsnTable([](CMsnTable& table) {
    if (!table.GetMsn(0).empty()) return;
    table.SetMsn("4711", 0);
    table.SetMsn("4712", 1);
    table.SetAssign(0, 0, 1);  // MSN 1 rings port 1
    table.SetAssign(1, 0, 2);  // MSN 2 rings port 2
    table.SetAssign(1, 1, 1);  // and MSN 1 too
  });
  gpSettings->m_General.m_strIntGvName[0] = "Flur";
  gpSettings->m_General.m_strIntGvName[1] = "Büro";
}

bool HasVisible(QWidget& window, const char* name) {
  for (QWidget* w : window.findChildren<QWidget*>(QString::fromLatin1(name)))
    if (w->isVisible()) return true;
  return false;
}

// Visible bar buttons that share a place (each pair once).
std::string OverlappingButtons(QWidget& window) {
  std::string found;
  auto* bar = window.findChild<QWidget*>(QString::number(shell::Steuerung::kControlId));
  if (bar == nullptr) return found;
  std::vector<QWidget*> shown;
  for (auto* b : bar->findChildren<shell::KFlatButton*>())
    if (b->isVisible()) shown.push_back(b);
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->geometry().intersects(shown[j]->geometry()))
        found += std::string(found.empty() ? "" : " ") +
                 "ueberlappt:" + shown[i]->objectName().toStdString() + "/" +
                 shown[j]->objectName().toStdString();
    }
  }
  return found;
}

// One colour (or almost: a frame on white) is a blank screen.
bool IsBlank(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      colours.insert(image.pixel(x, y));
      if (colours.size() > 3) return false;
    }
  }
  return true;
}

}  // namespace

bool TourDriver::WaitFor(const std::function<bool()>& done) const {
  QTimer wake;
  wake.start(10);
  for (int i = 0; i < kWaitRounds; ++i) {
    if (done()) return true;
    if (tick) tick();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

void TourDriver::Post(unsigned message, long long wParam, long long lParam) const {
  dlg.PostMessage(message, static_cast<shell::WPARAM>(wParam), static_cast<shell::LPARAM>(lParam));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TourDriver::Current() const {
  return dlg.GetEingabe().GetCurrent();
}

bool TourDriver::Idle() const {
  return !dlg.IsBusy() && !dlg.IsCommandArmed();
}

std::vector<TourStep> TourSteps() {
  using D = const TourDriver&;
  std::vector<TourStep> steps = {
      {PAGE_ONOFFLINE,
       "02-auswahl.png",
       "Auswahl der Konfigurationsart",
       "Online oder Offline, OK",
       [](D d) -> QWidget* {
         if (!d.WaitFor([&] { return d.Current() == SlotOf(PAGE_ONOFFLINE); })) return nullptr;
         return PageOf(d, PAGE_ONOFFLINE);
       },
       {"1162", "1163", "1054"},
       [](D d) {
         // Online: the load from the device leads to the overview.
         if (auto* online = PageOf(d, PAGE_ONOFFLINE)->findChild<QAbstractButton*>("1162")) online->click();
         d.Post(BTN_OK, 1, 0);
         d.WaitFor([&] { return d.Idle() && d.Current() == SlotOf(PAGE_UEBERSICHT); });
         SampleData();
       }},
      {PAGE_PROGRESS,
       "03-fortschritt-laden.png",
       "Fortschritt",
       "Laden aus der Anlage bei 40 %",
       [](D d) { return Progress(d, 5, 40); },
       {"1165"},
       &EndProgress},
      {PAGE_PROGRESS,
       "04-fortschritt-speichern.png",
       "Fortschritt",
       "Speichern in die Anlage bei 60 %",
       [](D d) { return Progress(d, 3, 60); },
       {"1165"},
       &EndProgress},
      {PAGE_UEBERSICHT,
       "05-uebersicht.png",
       "Übersicht",
       "Anlage, Anschlüsse und MSNs nach dem Laden",
       [](D d) { return ShowPage(d, PAGE_UEBERSICHT); },
       {"1100", "1101"},
       {}},
      {PAGE_ANRUFZUORDNUNG,
       "06-isdn-zuordnung.png",
       "ISDN-Anrufzuordnung",
       "MSNs, Namen, Zuordnung zu den Ports",
       [](D d) { return ShowPage(d, PAGE_ANRUFZUORDNUNG); },
       {"1030", "1100", "1040"},
       &BackToOverview},
      {PAGE_ANSCHLUSS1,
       "07-anschluss1.png",
       "Anschluss 1",
       "Zusammenfassung des ersten Ports",
       [](D d) { return ShowPage(d, PAGE_ANSCHLUSS1); },
       {"1064", "1017"},
       {}},
      {PAGE_ANSCHLUSS1,
       "08-anschluss1-msn-eingang.png",
       "Anschluss 1: ankommende MSNs",
       "MSNs, die klingeln",
       [](D d) { return PortSub(d, 0); },
       {"1040"},
       &ClosePortSub},
      {PAGE_ANSCHLUSS1,
       "09-anschluss1-msn-abgang.png",
       "Anschluss 1: abgehende MSN",
       "MSN und Rufnummernanzeige",
       [](D d) { return PortSub(d, 1); },
       {"1169", "1162", "1163"},
       &ClosePortSub},
      {PAGE_ANSCHLUSS1,
       "10-anschluss1-bezeichnung.png",
       "Anschluss 1: Bezeichnung",
       "Name des Ports",
       [](D d) { return PortSub(d, 2); },
       {"1020"},
       &ClosePortSub},
      {PAGE_ANSCHLUSS1,
       "11-anschluss1-option.png",
       "Anschluss 1: Leistungsmerkmal",
       "Ja/Nein-Auswahl",
       [](D d) { return PortSub(d, 3); },
       {"1162", "1163"},
       &ClosePortSub},
      {PAGE_ANSCHLUSS1,
       "12-anschluss1-option-zeit.png",
       "Anschluss 1: Leistungsmerkmal mit Zeitfenster",
       "Auswahl mit Beginn und Ende",
       [](D d) { return PortSub(d, 4); },
       {"1162", "1163"},
       &ClosePortSub},
      {PAGE_ANSCHLUSS2,
       "13-anschluss2.png",
       "Anschluss 2",
       "Zusammenfassung des zweiten Ports (zwei Buchsen)",
       [](D d) { return ShowPage(d, PAGE_ANSCHLUSS2); },
       {"1064", "1017"},
       {}},
      {PAGE_ANSCHLUSS2,
       "14-anschluss2-endgeraet.png",
       "Anschluss 2: Endgerätetyp",
       "Typ für Haupt- und Zweitgerät",
       [](D d) { return PortSub(d, 6, PAGE_ANSCHLUSS2); },
       {"1041", "1050"},
       [](D d) {
         ClosePortSub(d);
         BackToOverview(d);
       }},
      {PAGE_ANRUFWEITERSCHALTUNG,
       "15-anrufweiterschaltung.png",
       "Anrufweiterschaltung",
       "Stand der Weiterschaltungen (nach dem Lesen der Vermittlungsstelle)",
       [](D d) { return ShowSettled(d, PAGE_ANRUFWEITERSCHALTUNG); },
       {"1064", "1065"},
       {}},
      {PAGE_ANRUFWEITERSCHALTUNG,
       "16-aws-liste.png",
       "Anrufweiterschaltung einstellen",
       "Liste der MSNs",
       [](D d) { return OpenSub(d, PAGE_ANRUFWEITERSCHALTUNG, 1064); },
       {"1064"},
       {}},
      {PAGE_ANRUFWEITERSCHALTUNG,
       "17-aws-detail.png",
       "Anrufweiterschaltung: Details",
       "Art und Ziel für eine MSN",
       [](D d) -> QWidget* {
         auto* list = dynamic_cast<DlgAwsEinstellen*>(Page(d, PAGE_ANRUFWEITERSCHALTUNG)->SubDialog());
         if (list == nullptr) return nullptr;
         list->PostMessage(1064, 1, 0);
         if (!d.WaitFor([&] { return list->Detail() != nullptr && list->Detail()->isVisible(); }))
           return nullptr;
         return list->Detail();
       },
       {"1040", "1041"},
       [](D d) {
         CPage* page = Page(d, PAGE_ANRUFWEITERSCHALTUNG);
         for (int i = 0; i < 2 && page->SubDialog() != nullptr; ++i) {
           Back(d);
           d.WaitFor([&] { return d.Idle(); });
         }
         BackToOverview(d);
       }},
      {PAGE_WEITERE,
       "18-weitere.png",
       "Weitere Leistungsmerkmale",
       "Die Merkmale mit ihren Zusammenfassungen",
       [](D d) { return ShowSettled(d, PAGE_WEITERE); },
       {"1064", "1065", "1071"},
       {}},
      {PAGE_WEITERE,
       "19-sperrlisten.png",
       "Sperrlisten",
       "Übersicht der neun Sperrlisten",
       [](D d) { return WeitereSub(d, DlgWeitere::kBarring); },
       {},
       {}},
      {PAGE_WEITERE,
       "20-sperrliste-detail.png",
       "Sperrliste bearbeiten",
       "Nummern und Ports einer Sperrliste",
       [](D d) -> QWidget* {
         auto* over = dynamic_cast<DlgExterneSperrungen*>(Page(d, PAGE_WEITERE)->SubDialog());
         if (over == nullptr) return nullptr;
         over->PostMessage(1066, 1, 0);
         if (!d.WaitFor([&] { return over->Detail() != nullptr && over->Detail()->isVisible(); }))
           return nullptr;
         return over->Detail();
       },
       {"1040", "1041", "1124"},
       [](D d) {
         CPage* page = Page(d, PAGE_WEITERE);
         for (int i = 0; i < 2 && page->SubDialog() != nullptr; ++i) CloseWeitereSub(d);
       }},
      {PAGE_WEITERE,
       "21-notrufnummern.png",
       "Notrufnummern",
       "Die Notrufnummern der Anlage",
       [](D d) { return WeitereSub(d, DlgWeitere::kEmergency); },
       {},
       &CloseWeitereSub},
      {PAGE_WEITERE,
       "21a-kurzwahl.png",
       "Kurzwahl",
       "Die Kurzwahlen",
       [](D d) { return WeitereSub(d, DlgWeitere::kSpeedDial); },
       {},
       &CloseWeitereSub,
       true},
      {PAGE_WEITERE,
       "21b-anruferliste.png",
       "Anruferliste",
       "Die Anrufer",
       [](D d) { return WeitereSub(d, DlgWeitere::kCallerList); },
       {},
       &CloseWeitereSub,
       true},
      {PAGE_WEITERE,
       "21c-gespraechsdaten.png",
       "Gesprächsdaten",
       "Die Gesprächsdaten",
       [](D d) { return WeitereSub(d, DlgWeitere::kCallData); },
       {},
       &CloseWeitereSub,
       true},
      {PAGE_WEITERE,
       "22-call-through.png",
       "Call Through",
       "Anrufer und Ziel von Call Through",
       [](D d) { return WeitereSub(d, DlgWeitere::kCallThrough); },
       {"1172"},
       [](D d) {
         CloseWeitereSub(d);
         BackToOverview(d);
       }},
      {PAGE_SPEICHERN_LADEN,
       "23-speichern-laden.png",
       "Speichern und Laden",
       "Die sechs Wege für die Konfiguration",
       [](D d) { return ShowPage(d, PAGE_SPEICHERN_LADEN); },
       {"1008", "1009", "1011", "1012", "1014", "1016"},
       &BackToOverview},
      {PAGE_BEENDEN,
       "24-ungesicherte-daten.png",
       "Ungesicherte Daten",
       "Datei, Anlage oder Verwerfen",
       [](D d) { return ShowSlot(d, PAGE_BEENDEN); },
       {"1162", "1163", "1164"},
       &BackToOverview},
      {PAGE_REMOTE,
       "25-fernkonfiguration.png",
       "Fernkonfiguration",
       "Rufnummer der entfernten Anlage",
       [](D d) { return ShowSlot(d, PAGE_REMOTE); },
       {"1153"},
       &BackToOverview},
  };
  // Every message panel the container knows, left by "Zurück".
  static const char* const kMessageFiles[] = {"30-meldung-01.png", "31-meldung-02.png", "32-meldung-03.png",
                                              "33-meldung-04.png", "34-meldung-05.png", "35-meldung-06.png",
                                              "36-meldung-07.png", "37-meldung-08.png", "38-meldung-09.png",
                                              "39-meldung-10.png"};
  static const char* const kMessageShows[] = {
      "Art 1", "Art 2", "Art 3: Werkseinstellungen", "Art 4",         "Art 5",
      "Art 6", "Art 7", "Art 8: Ergebnis",           "Art 9: Fehler", "Art 10"};
  for (int type = 1; type <= 10; ++type) {
    steps.push_back({PAGE_MELDUNG,
                     kMessageFiles[type - 1],
                     "Meldung",
                     kMessageShows[type - 1],
                     [type](D d) { return Message(d, type); },
                     {"1150", "1104"},
                     [](D d) {
                       Back(d);
                       BackToOverview(d);
                     }});
  }
  return steps;
}

TourScreen SaveScreen(QWidget& window, QWidget& own, const std::string& folder, const TourStep& step) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  TourScreen screen;
  screen.page_id = step.page_id;
  screen.file = step.file;
  screen.name = step.name;
  screen.shows = step.shows;
  for (const char* name : step.controls) {
    if (HasVisible(window, name)) {
      ++screen.controls;
    } else {
      screen.missing += std::string(screen.missing.empty() ? "" : " ") + name;
    }
  }
  const std::string overlaps = OverlappingButtons(window);
  if (!overlaps.empty()) screen.missing += std::string(screen.missing.empty() ? "" : " ") + overlaps;
  screen.blank = IsBlank(own.grab().toImage());
  const bool saved = window.grab().save(QString::fromStdString(folder + "/" + step.file), "PNG");
  screen.ok = saved && screen.missing.empty() && !screen.blank;
  return screen;
}

TourScreen SaveWelcome(shell::DlgWillkommen& welcome, const std::string& folder) {
  QDir().mkpath(QString::fromStdString(folder));
  const TourStep step{shell::DlgWillkommen::kTemplateId,
                      "01-willkommen.png",
                      "Willkommen",
                      "Begrüßungsbild, Version, Weiter",
                      {},
                      {"1055"},
                      {}};
  return SaveScreen(welcome, welcome, folder, step);
}

std::vector<TourScreen> RunTour(const TourDriver& driver, const std::vector<TourStep>& steps) {
  if (!QDir().mkpath(QString::fromStdString(driver.folder))) return {};
  std::vector<TourScreen> screens;
  for (const TourStep& step : steps) {
    QWidget* own = step.open(driver);
    if (own == nullptr && step.optional) {
      if (step.close) step.close(driver);
      continue;
    }
    if (own == nullptr) {
      std::fprintf(stderr, "tour: %s not shown\n", step.file);
      TourScreen missed;
      missed.page_id = step.page_id;
      missed.file = step.file;
      missed.name = step.name;
      missed.shows = step.shows;
      missed.missing = "(nicht angezeigt)";
      screens.push_back(missed);
    } else {
      screens.push_back(SaveScreen(driver.dlg, *own, driver.folder, step));
    }
    if (step.close) step.close(driver);
  }
  return screens;
}

bool WriteTourIndex(const std::string& folder, const std::vector<TourScreen>& screens) {
  std::ofstream index(folder + "/index.txt");
  for (const TourScreen& s : screens) {
    index << s.page_id << "\t" << s.file << "\t" << s.name << "\t" << s.shows << "\t" << s.controls
          << " Steuerelemente" << (s.blank ? "\tLEER" : "")
          << (s.missing.empty() ? "" : "\tFEHLT: " + s.missing) << "\n";
  }
  return static_cast<bool>(index);
}

int RunTourProgram(shell::CConfigApp& app, const std::string& folder) {
  std::vector<TourScreen> screens;
  app.m_OnWelcome = [&](shell::DlgWillkommen& welcome) {
    screens.push_back(SaveWelcome(welcome, folder));
    welcome.PostMessage(BTN_OK_WEITER, 1, 0);
  };
  app.m_OnMainDialog = [&](shell::DlgHauptfenster& dlg) {
    TourDriver driver{dlg, folder, {}};
    for (TourScreen& s : RunTour(driver, TourSteps())) screens.push_back(std::move(s));
    // Nothing the walk touched is kept.
    if (gpSettings != nullptr) gpSettings->SetModified(0);
    dlg.EndDialog(0);
  };
  app.InitInstance();
  WriteTourIndex(folder, screens);
  bool ok = !screens.empty();
  for (const TourScreen& s : screens) ok = ok && s.ok;
  std::fprintf(stderr, "tour: %s/index.txt%s\n", folder.c_str(), ok ? "" : " (unvollständig)");
  return ok ? 0 : 1;
}

}  // namespace pages
