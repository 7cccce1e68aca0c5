/*
 * Walks the running program through its screens, mostly by posting the messages its menu, bar and
 * links send, saves each screen as a PNG and prints three samples to PDF. RunTourProgram hooks the
 * welcome panel and the main dialog; from there RunTour opens, saves and closes the entries of
 * TourSteps in order. The entries depend on that order: the first loads the document and adds
 * sample data, and several leave their screen up for the next. Waits handle events for a bounded
 * number of rounds, so a screen that does not come is recorded and the walk goes on.
 */
#include "pages/tour.h"

#include <configdata/call_data_print.h>
#include <configdata/config_settings.h>
#include <configdata/hotdial_list.h>
#include <configdata/msn_table.h>
#include <platform/profile_store.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QPrinter>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "pages/anschluss_sub.h"
#include "pages/assistent.h"
#include "pages/assistent_steps.h"
#include "pages/dialog_driving.h"
#include "pages/dlg_anrufweiterschaltung.h"
#include "pages/dlg_anschluss.h"
#include "pages/dlg_aws_einstellen.h"
#include "pages/dlg_aws_einstellen_detail.h"
#include "pages/dlg_externe_sperrungen.h"
#include "pages/dlg_externe_sperrungen_detail.h"
#include "pages/dlg_gespraechsdaten.h"
#include "pages/dlg_kurzwahlen.h"
#include "pages/dlg_software.h"
#include "pages/dlg_verbindungsdaten.h"
#include "pages/dlg_weitere.h"
#include "pages/document_access.h"
#include "shell/config_app.h"
#include "shell/dialogs.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_progress.h"
#include "shell/dlg_willkommen.h"
#include "shell/eingabe.h"
#include "shell/k_flat_button.h"
#include "shell/printer.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

// 3000 rounds of 10 ms make about 30 s. An event ends a round early, so a busy queue uses the
// rounds up sooner.
constexpr int kWaitRounds = 3000;  // of at most 10 ms each

QWidget* PageOf(const TourDriver& d, unsigned page_id) {
  return PageAt(d.dlg, SlotOf(page_id));
}

// A page by the menu's way: its id posted with wParam 1.
QWidget* ShowPage(const TourDriver& d, unsigned page_id) {
  // Waits for the slot alone, not for commands the page starts on show. Use ShowSettled for a page
  // that reads from the device.
  d.Post(page_id, 1, 0);
  if (!d.WaitFor([&] { return d.Current() == SlotOf(page_id); })) return nullptr;
  return PageOf(d, page_id);
}

// The page once the commands its showing starts (a read from the device)
// have run; they may end on another page, so it is asked for again.
QWidget* ShowSettled(const TourDriver& d, unsigned page_id) {
  // Showing may start a command that brings up the progress page, so the wait asks for an idle
  // dialog and a slot other than progress. Its result is not needed: the slot test after it
  // decides. After three tries that end elsewhere the page counts as not shown.
  for (int i = 0; i < 3; ++i) {
    if (ShowPage(d, page_id) == nullptr) return nullptr;
    d.WaitFor([&] { return d.Idle() && d.Current() != shell::Eingabe::kSlotProgress; });
    if (d.Current() == SlotOf(page_id)) return PageOf(d, page_id);
  }
  return nullptr;
}

// Waits for idle as well as for the slot, so the next step does not start beside a running
// command. A timeout is not reported here; the next step's own open finds out.
void BackToOverview(const TourDriver& d) {
  d.Post(UM_REQUEST, PAGE_UEBERSICHT, 0);
  d.WaitFor([&] { return d.Idle() && d.Current() == SlotOf(PAGE_UEBERSICHT); });
}

// The bar's "Zurück" as the bar sends it.
void Back(const TourDriver& d) {
  // lParam stays 0 because 1046 there would mark the message as a request's answer, which
  // LeaveOnBack does not take as leaving.
  d.Post(BTN_ZURUECK, 1, 0);
}

// Null when there is no such page and also when the widget there is not a CPage.
CPage* Page(const TourDriver& d, unsigned page_id) {
  return dynamic_cast<CPage*>(PageOf(d, page_id));
}

// A sub-dialog of a page, opened by one of its links (posted as clicked).
QWidget* OpenSub(const TourDriver& d, unsigned page_id, unsigned link) {
  // The page is looked up before it is shown, which works because a page is created once and then
  // kept hidden. It must settle first: a command still running could move the dialog to another
  // page before the link is handled.
  CPage* page = Page(d, page_id);
  if (page == nullptr || ShowSettled(d, page_id) == nullptr) return nullptr;
  // Goes to the page itself, not to the main dialog as in Post, since link ids belong to the page
  // that owns them.
  page->PostMessage(link, 1, 0);
  if (!d.WaitFor([&] { return page->SubDialog() != nullptr && page->SubDialog()->isVisible(); }))
    return nullptr;
  return page->SubDialog();
}

// Items count from 0, so item 3 is the link kFirstItemId + 3. Port 1 is the default; the step for
// the second port names its page.
QWidget* PortSub(const TourDriver& d, int item, unsigned page_id = PAGE_ANSCHLUSS1) {
  return OpenSub(d, page_id, static_cast<unsigned>(DlgAnschluss::kFirstItemId + item));
}

void ClosePortSub(const TourDriver& d) {
  Back(d);
  // Asks the container for the current page instead of naming one, so both port pages can use it.
  // With another page in front there is nothing to wait for.
  auto* page = dynamic_cast<DlgAnschluss*>(d.dlg.GetEingabe().GetCurrentPage());
  if (page != nullptr) d.WaitFor([&] { return page->OpenSub() == nullptr; });
}

// A message panel of the container, left by "Zurück".
QWidget* Message(const TourDriver& d, int type) {
  // The wait tests the slot alone, and tests it before it handles an event. The previous message
  // must therefore have been left: with one still showing, the wait would end before the new type
  // had arrived.
  d.dlg.GetEingabe().PostMessage(UM_MELDUNG, static_cast<shell::WPARAM>(type), 0);
  if (!d.WaitFor([&] { return d.Current() == shell::Eingabe::kSlotMeldung; })) return nullptr;
  return d.dlg.GetEingabe().GetMeldung();
}

// Two posts: the first carries the mode, the second the position. Progress(d, 5, 40) posts (1, 5)
// and (40, 0), then waits until the bar stands at 40. If the bar does not get there in time the
// page is still returned and saved as it stands.
QWidget* Progress(const TourDriver& d, int mode, int percent) {
  d.dlg.PostProgress(1, mode);
  d.dlg.PostProgress(percent, 0);
  if (!d.WaitFor([&] { return d.Current() == shell::Eingabe::kSlotProgress; })) return nullptr;
  d.WaitFor([&] { return d.dlg.GetEingabe().GetProgress()->GetPos() == percent; });
  return d.dlg.GetEingabe().GetProgress();
}

// -1 ends the progress. The page shown after that is not assumed, so the overview is asked for
// once the progress slot is left.
void EndProgress(const TourDriver& d) {
  d.dlg.PostProgress(-1, 0);
  d.WaitFor([&] { return d.Current() != shell::Eingabe::kSlotProgress; });
  BackToOverview(d);
}

// A slot shown directly, for pages that only a flow leads to.
QWidget* ShowSlot(const TourDriver& d, unsigned page_id) {
  // ShowPage is given the page id, while Current() answers with a slot; hence SlotOf in the test
  // but not in the call.
  d.dlg.GetEingabe().ShowPage(static_cast<int>(page_id));
  if (!d.WaitFor([&] { return d.Current() == SlotOf(page_id); })) return nullptr;
  return PageOf(d, page_id);
}

// Numbered like PortSub: the item is added to the page's first link id.
QWidget* WeitereSub(const TourDriver& d, int item) {
  return OpenSub(d, PAGE_WEITERE, DlgWeitere::kFirstLink + static_cast<unsigned>(item));
}

// One "Zurück" and a wait until the page has no sub-dialog left. For sub-dialogs with panels of
// their own inside, CloseWeitereAll goes level by level.
void CloseWeitereSub(const TourDriver& d) {
  CPage* page = Page(d, PAGE_WEITERE);
  Back(d);
  if (page != nullptr) d.WaitFor([&] { return page->SubDialog() == nullptr; });
}

// Handles events until `done`, for at most `rounds` rounds of 10 ms.
bool Settle(const TourDriver& d, const std::function<bool()>& done, int rounds) {
  // The timer is what wakes WaitForMoreEvents: without it an empty queue would block the loop, and
  // neither `done` nor the round limit would be looked at again.
  QTimer wake;
  wake.start(10);
  // `done` is tested before a round is spent, so a condition that already holds handles no events.
  // The test after the loop covers a change made in the last round.
  for (int i = 0; i < rounds && !done(); ++i) {
    if (d.tick) d.tick();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// The widget `get` gives once it is shown.
QWidget* Shown(const TourDriver& d, const std::function<QWidget*()>& get) {
  QWidget* w = nullptr;
  // `get` is asked again in each round, so it may answer null for a while, or open the widget
  // itself as CallDataSub does. `w` ends as the answer that passed the test.
  if (!d.WaitFor([&] {
        w = get();
        return w != nullptr && w->isVisible();
      }))
    return nullptr;
  return w;
}

template <class T>
T* WeitereSubAs(const TourDriver& d) {
  // Null when the page is not there, nothing is open, or the open sub-dialog is of another type,
  // so the result serves as a test and a cast in one.
  CPage* page = Page(d, PAGE_WEITERE);
  return page != nullptr ? dynamic_cast<T*>(page->SubDialog()) : nullptr;
}

// "Zurück" until the more-features page shows its own items again.
void CloseWeitereAll(const TourDriver& d) {
  CPage* page = Page(d, PAGE_WEITERE);
  if (page == nullptr) return;
  // One "Zurück" closes one level: a sub-dialog with a panel inside takes two passes, first the
  // panel, then the sub-dialog. Five passes bound the loop if something refuses to close.
  for (int i = 0; i < 5 && page->SubDialog() != nullptr; ++i) {
    QWidget* before = page->SubDialog();
    // The panel inside it that a "Zurück" closes first, if any (deleted then).
    QPointer<QWidget> inner;
    for (QWidget* w : before->findChildren<QWidget*>())
      if (w->isVisible() && dynamic_cast<shell::CPageDialog*>(w) != nullptr) inner = w;
    // Noted before the press because `inner` turns null when the panel is deleted. Without the
    // flag, a sub-dialog that had no panel would look like one whose panel has just gone, and the
    // wait would end at once.
    const bool has_inner = inner != nullptr;
    Back(d);
    Settle(
        d,
        [&] {
          // Done when either level went: the sub-dialog was closed or replaced, or the panel in it
          // was deleted or hidden. Idle is needed too, so the next "Zurück" does not meet a
          // command still running.
          return d.Idle() &&
                 (page->SubDialog() != before || (has_inner && (inner == nullptr || !inner->isVisible())));
        },
        300);
  }
}

// The speed dials' options or the single calls' options, by the bar's
// "Optionen" as the page takes it.
QWidget* OptionsOf(const TourDriver& d, QWidget* page, const std::function<QWidget*()>& options) {
  // A null page passes straight through, so callers can hand over a failed lookup unchecked;
  // `options` is not called then.
  if (page == nullptr) return nullptr;
  // PostMessage belongs to shell::CWnd, not to QWidget, hence the cast across. A page without that
  // base gets no message, and the wait below decides the result.
  if (auto* wnd = dynamic_cast<shell::CWnd*>(page)) wnd->PostMessage(BTN_OPTIONEN, 1, 0);
  return Shown(d, options);
}

// A sub-dialog of the call-data hub, by one of its links.
QWidget* CallDataSub(const TourDriver& d, unsigned link) {
  // Reuses the hub an earlier step left open and opens it when another sub-dialog or none is
  // there. WeitereSub waits on its own, so one round of this wait can contain a whole wait of that
  // one.
  auto* hub = dynamic_cast<DlgGespraechsdaten*>(Shown(d, [&]() -> QWidget* {
    if (WeitereSubAs<DlgGespraechsdaten>(d) == nullptr) WeitereSub(d, DlgWeitere::kCallData);
    return WeitereSubAs<DlgGespraechsdaten>(d);
  }));
  if (hub == nullptr) return nullptr;
  hub->PostMessage(link, 1, 0);
  return Shown(d, [hub] { return hub->SubDialog(); });
}

// A sub-dialog of the software page, by one of its links.
QWidget* SoftwareSub(const TourDriver& d, unsigned link) {
  // Goes through the more-features page each time, unlike CallDataSub, because the steps of the
  // software page close it again.
  auto* page = dynamic_cast<DlgSoftware*>(WeitereSub(d, DlgWeitere::kSoftware));
  if (page == nullptr) return nullptr;
  page->PostMessage(link, 1, 0);
  return Shown(d, [page] { return page->SubDialog(); });
}

Assistent* Wizard(const TourDriver& d) {
  return dynamic_cast<Assistent*>(PageOf(d, PAGE_ASSISTENT));
}

// Wizard step `step`, by "OK & Weiter" from the step before it (step 0:
// the menu's "Schritt für Schritt").
QWidget* WizardStep(const TourDriver& d, int step) {
  // Steps count from 0 while the screens' texts count from 1: step 4 is "Schritt 5 von 7".
  if (step == 0) {
    // No automatic MSN detection: the tour shows the steps, it does not
    // ask the exchange.
    if (gpSettings != nullptr) gpSettings->m_bWizardPending = 0;
    if (ShowPage(d, PAGE_ASSISTENT) == nullptr) return nullptr;
  } else {
    // One press per call, so the wizard must stand on the step before the wanted one. The entries
    // that use this have to run in order.
    d.Post(BTN_OK_WEITER, 1, 0);
  }
  Assistent* wizard = Wizard(d);
  if (wizard == nullptr) return nullptr;
  return Shown(d, [&]() -> QWidget* {
    // The step counts once the commands are done as well; an earlier grab could show it half
    // filled or behind a progress page.
    return d.Idle() && wizard->Current() == step ? wizard->CurrentStep() : nullptr;
  });
}

// A Telefax on port 1, so the wizard shows that port's fax step.
QWidget* WizardFaxStep(const TourDriver& d) {
  Assistent* wizard = Wizard(d);
  // Step(2) is the terminal type of port 1, "Schritt 3 von 7". The cast guards the call to Main,
  // which DlgEndgeraetU has and a plain widget has not.
  auto* terminal = wizard != nullptr ? dynamic_cast<DlgEndgeraetU*>(wizard->Step(2)) : nullptr;
  if (terminal == nullptr) return nullptr;
  // The choice must be made before WizardStep posts "OK & Weiter", since that press decides which
  // step follows.
  terminal->Main(2).click();
  return WizardStep(d, 3);
}

// A progress page that is never closed by its end alone (firmware, music).
QWidget* ProgressMode(const TourDriver& d, int mode) {
  // 50 % for these modes; the loading and saving screens have entries of their own at 40 % and 60
  // %.
  return Progress(d, mode, 50);
}

// Sample speed dials, in the list only while the program runs.
void SampleSpeedDials() {
  // A list whose first entry has a number is left as it is. That also makes a second call
  // harmless: the printout calls this again, finds entry 0 filled and changes nothing.
  if (gpHotDialList == nullptr || gpHotDialList->GetEntries()[0].szNumber[0] != '\0') return;
  gpHotDialList->SetEntry(0, "0301234567", "PRAXIS");
  gpHotDialList->SetEntry(1, "08954321", "");
  gpHotDialList->SetEntry(12, "110", "POLIZEI");
}

// The print dialog's choice "PDF file": every printout into `path`.
class PdfTarget final : public IPrintTarget {
 public:
  explicit PdfTarget(QString path) : path_(std::move(path)) {}
  // `dc` is set only when the printer could be attached; on failure the caller's pointer stays as
  // it was. Each call makes a new printer on the same path, so one target serves one printout.
  Choice Choose(const std::string&, std::unique_ptr<IPrintDc>& dc) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path_);
    auto page = std::make_unique<shell::CPrinterDc>(std::move(printer));
    if (!page->CanAttach()) return Choice::kAttachFailed;
    dc = std::move(page);
    return Choice::kPrinter;
  }

 private:
  QString path_;
};

// The dialogs of the walk: a file chosen is a WAV in the tour's folder,
// every message box is answered "OK", no print dialog is shown.
class TourDialogs final : public shell::IDialogs {
 public:
  explicit TourDialogs(std::string folder) : folder_(std::move(folder)) {}
  shell::FileDialogResult FileDialog(const shell::FileDialogRequest& request) override {
    shell::FileDialogResult result;
    // A request to open gets the path below; any other request is answered as cancelled, so the
    // walk does not write a file through a save dialog.
    result.ok = request.open;
    result.path = QString::fromStdString(folder_) + QStringLiteral("/Wartemusik.wav");
    result.filter_index = request.filter_index;
    return result;
  }
  int MessageBox(const shell::MessageBoxRequest&) override { return shell::IDOK; }
  shell::PrintChoice PrintDialog(const shell::PrintDialogRequest&, QPrinter&) override {
    return shell::PrintChoice::kCancelled;
  }

 private:
  std::string folder_;
};

// A device fresh from the factory has no MSNs; the walk shows the pages
// with two, in the document only (it is never saved).
void SampleData() {
  if (gpSettings == nullptr) return;
  EditMsnTable([](CMsnTable& table) {
    // An MSN in the first place means the device brought its own table, which then stays. The two
    // port names below are set in either case.
    if (!table.GetMsn(0).empty()) return;
    table.SetMsn("4711", 0);
    table.SetMsn("4712", 1);
    // SetAssign takes the port from 0, the place in that port's list from 0 and the MSN from 1,
    // whereas SetMsn counts MSNs from 0: the number stored at 0 is MSN 1 here.
    table.SetAssign(0, 0, 1);  // MSN 1 rings port 1
    table.SetAssign(1, 0, 2);  // MSN 2 rings port 2
    table.SetAssign(1, 1, 1);  // and MSN 1 too
  });
  gpSettings->m_General.m_strIntGvName[0] = "Flur";
  // The hex escape ends at `r`, which is no hex digit. A name that goes on with a digit or a to f
  // would need its literal split after the escape.
  gpSettings->m_General.m_strIntGvName[1] = "B\xFCro";  // Windows-1252, as the document holds it
}

bool HasVisible(QWidget& window, const char* name) {
  return ShownChildNamed(&window, QString::fromLatin1(name)) != nullptr;
}

// Visible bar buttons that share a place (each pair once).
std::string OverlappingButtons(QWidget& window) {
  std::string found;
  // A window without a bar, or with no visible buttons on it, gives the empty string, the same as
  // a bar without overlaps.
  QWidget* bar = ChildById(&window, shell::Steuerung::kControlId);
  if (bar == nullptr) return found;
  std::vector<QWidget*> shown;
  for (auto* b : bar->findChildren<shell::KFlatButton*>())
    if (b->isVisible()) shown.push_back(b);
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      // geometry() is relative to the parent, so this compares buttons placed on the same widget.
      // Touching edges do not count: a button covering x 0 to 49 and one starting at 50 share no
      // pixel.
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
  // Looks at one pixel in four. Up to three colours count as blank, so a white page with a
  // one-colour frame is blank and a fourth colour ends the scan. An image of no size runs no loop
  // and is blank too, which catches a failed grab.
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
  return Settle(*this, done, kWaitRounds);
}

// Returns after five passes over the queue, enough for the message itself and for short chains of
// messages its handlers post. The result of anything longer has to be awaited with WaitFor.
void TourDriver::Post(unsigned message, long long wParam, long long lParam) const {
  dlg.PostMessage(message, static_cast<shell::WPARAM>(wParam), static_cast<shell::LPARAM>(lParam));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TourDriver::Current() const {
  return CurrentSlot(dlg);
}

bool TourDriver::Idle() const {
  return IsIdle(dlg);
}

// An entry with an empty close leaves its screen up, and the entry after it may build on that: 16
// opens the list that 17 takes its details from, 19 does so for 20, 21a for 21b, 21f for 21g, and
// the wizard's entries advance step by step. Adding, moving or dropping an entry has to keep these
// chains.
std::vector<TourStep> TourSteps() {
  using D = const TourDriver&;
  std::vector<TourStep> steps = {
      {PAGE_ONOFFLINE,
       "02-auswahl.png",
       "Auswahl der Konfigurationsart",
       "Online oder Offline, OK",
       [](D d) -> QWidget* {
         // Posts nothing: the main dialog is expected to arrive at this page by itself after the
         // start, so this must remain the first entry.
         if (!d.WaitFor([&] { return d.Current() == SlotOf(PAGE_ONOFFLINE); })) return nullptr;
         return PageOf(d, PAGE_ONOFFLINE);
       },
       {"1162", "1163", "1054"},
       [](D d) {
         // Online: the load from the device leads to the overview.
         if (auto* online = ChildNamed<QAbstractButton>(PageOf(d, PAGE_ONOFFLINE), "1162")) online->click();
         // The wait for an idle dialog on the overview marks the end of the load. SampleData
         // follows it because the load fills the same document and would replace samples put in
         // earlier.
         d.Post(BTN_OK, 1, 0);
         d.WaitFor([&] { return d.Idle() && d.Current() == SlotOf(PAGE_UEBERSICHT); });
         SampleData();
       }},
      {PAGE_PROGRESS,
       "03-fortschritt-laden.png",
       "Fortschritt",
       "Laden aus der Anlage bei 40 %",
       [](D d) { return Progress(d, 5, 40); },
       {"1006", "1150", "1165"},
       &EndProgress},
      {PAGE_PROGRESS,
       "04-fortschritt-speichern.png",
       "Fortschritt",
       "Speichern in die Anlage bei 60 %",
       [](D d) { return Progress(d, 3, 60); },
       {"1006", "1150", "1165"},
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
       "Anschluss 1: Anzeige der Rufnummern",
       "Ja/Nein-Auswahl (CLIP)",
       [](D d) { return PortSub(d, 3); },
       {"1162", "1163"},
       &ClosePortSub},
      {PAGE_ANSCHLUSS1,
       "12-anschluss1-option-zeit.png",
       "Anschluss 1: Ruhe vor dem Telefon",
       "Aus oder ein Zeitfenster mit Beginn und Ende",
       [](D d) { return PortSub(d, 11); },
       {"1162", "1163", "1166", "1167"},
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
         // The panel first, then the page under it.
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
         // Works on the list the entry before left open and does not open one itself; null when
         // another dialog or none is there.
         auto* list = dynamic_cast<DlgAwsEinstellen*>(Page(d, PAGE_ANRUFWEITERSCHALTUNG)->SubDialog());
         if (list == nullptr) return nullptr;
         // The same number opened the list from the page. Posted to the list, it is one of the
         // list's own links.
         list->PostMessage(1064, 1, 0);
         if (!d.WaitFor([&] { return list->Detail() != nullptr && list->Detail()->isVisible(); }))
           return nullptr;
         return list->Detail();
       },
       {"1040", "1041"},
       [](D d) {
         CPage* page = Page(d, PAGE_ANRUFWEITERSCHALTUNG);
         // The details and the list may each need a "Zurück"; the loop stops early when the first
         // press already closed both.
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
       {"1006", "1150", "1065", "1073", "1105", "1113", "1115", "1123"},
       {}},
      {PAGE_WEITERE,
       "20-sperrliste-detail.png",
       "Sperrliste bearbeiten",
       "Nummern und Ports einer Sperrliste",
       [](D d) -> QWidget* {
         // Needs the overview of the barring lists from the entry before, just as the forwarding
         // details need their list.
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
       {"1006", "1104", "1105", "1124", "1133", "1134", "1143"},
       &CloseWeitereSub},
      {PAGE_WEITERE,
       "21a-kurzwahl.png",
       "Kurzwahl",
       "Die 100 Kurzwahlen (drei Beispiele)",
       [](D d) {
         // The samples go in before the sub-dialog is opened, so it finds them when it fills its
         // list.
         SampleSpeedDials();
         return WeitereSub(d, DlgWeitere::kSpeedDial);
       },
       {"1155", "1060"},
       {}},
      {PAGE_WEITERE,
       "21b-kurzwahl-optionen.png",
       "Kurzwahl: Optionen",
       "Drucken, Export, Import, alle löschen",
       [](D d) {
         // `page` may be null here. OptionsOf returns before it calls the lambda, which would
         // otherwise use the null pointer.
         auto* page = WeitereSubAs<DlgKurzwahlen>(d);
         return OptionsOf(d, page, [page]() -> QWidget* { return page->Options(); });
       },
       {"1014", "1011", "1012", "1154", "1104", "1105", "1106"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21c-anruferliste.png",
       "Anruferliste",
       "Die Anrufer mit Zeitpunkt",
       [](D d) { return WeitereSub(d, DlgWeitere::kCallerList); },
       {"1155", "1061"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21d-gespraechsdaten.png",
       "Gesprächsdaten",
       "Monatsübersicht, Einzelgespräche, Tarifeinheit",
       [](D d) { return WeitereSub(d, DlgWeitere::kCallData); },
       {"1064", "1065", "1066"},
       {}},
      {PAGE_WEITERE,
       "21e-monatsuebersicht.png",
       "Gesprächsdaten: Monatsübersicht",
       "Tarifeinheiten je Monat und Anschluss",
       [](D d) { return CallDataSub(d, DlgGespraechsdaten::kFirstLink); },
       {"1168"},
       [](D d) {
         // Closes the summary but keeps the hub, which the next entry reuses through CallDataSub.
         Back(d);
         auto* hub = WeitereSubAs<DlgGespraechsdaten>(d);
         if (hub != nullptr)
           Settle(
               d, [hub] { return hub->SubDialog() == nullptr; }, 300);
       }},
      {PAGE_WEITERE,
       "21f-einzelgespraeche.png",
       "Gesprächsdaten: Einzelgespräche",
       "Die einzelnen Gespräche mit Gebühr",
       [](D d) { return CallDataSub(d, DlgGespraechsdaten::kFirstLink + 1); },
       {"1168", "1060"},
       {}},
      {PAGE_WEITERE,
       "21g-einzelgespraeche-optionen.png",
       "Gesprächsdaten: Optionen",
       "Drucken, Archivieren, alle löschen",
       [](D d) -> QWidget* {
         // Starts from the single calls the entry before left open in the hub; null if the hub or
         // that page has gone.
         auto* hub = WeitereSubAs<DlgGespraechsdaten>(d);
         auto* page = hub != nullptr ? dynamic_cast<DlgVerbindungsdaten*>(hub->SubDialog()) : nullptr;
         if (page == nullptr) return nullptr;
         return OptionsOf(d, page, [page]() -> QWidget* { return page->Options(); });
       },
       {"1014", "1008", "1154", "1013", "1007", "1015"},
       [](D d) {
         auto* hub = WeitereSubAs<DlgGespraechsdaten>(d);
         // Closes the options and then the list, and stops at the hub. Whether the options were
         // open is read before the press, because that settles which change ends the wait: without
         // it, a list with no options would pass as closed at once.
         for (int i = 0; i < 2 && hub != nullptr && hub->SubDialog() != nullptr; ++i) {
           QWidget* before = hub->SubDialog();
           auto* page = dynamic_cast<DlgVerbindungsdaten*>(before);
           const bool options = page != nullptr && page->Options() != nullptr;
           Back(d);
           // The order of the two tests matters: `page` is the same object as `before`, so once
           // SubDialog() answers differently the second test, which reads through `page`, is
           // skipped.
           Settle(
               d, [&] { return hub->SubDialog() != before || (options && page->Options() == nullptr); }, 300);
         }
       }},
      {PAGE_WEITERE,
       "21h-tarifeinheit.png",
       "Gesprächsdaten: Tarifeinheit",
       "Preis einer Tarifeinheit",
       [](D d) { return CallDataSub(d, DlgGespraechsdaten::kFirstLink + 2); },
       {"1153", "1104", "1105"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21i-besetzt-bei-besetzt.png",
       "Rufe abweisen bei besetzt",
       "Auswahlpanel Nein/Ja",
       [](D d) { return WeitereSub(d, DlgWeitere::kBusyOnBusy); },
       {"1006", "1150", "1162", "1163"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21j-software.png",
       "Softwareupdate",
       "Firmware der Anlage, Programmversion, Wartemusik",
       [](D d) { return WeitereSub(d, DlgWeitere::kSoftware); },
       {"1064", "1065", "1066", "1104", "1105"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21k-software-firmware.png",
       "Softwareupdate: Firmware",
       "Auswahl: Hinweis oder Update-Datei",
       [](D d) { return SoftwareSub(d, DlgSoftware::kFirstLink); },
       {"1006", "1150", "1162", "1163"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21l-software-programm.png",
       "Softwareupdate: Programm",
       "Hinweis auf die neue Programmversion",
       [](D d) { return SoftwareSub(d, DlgSoftware::kFirstLink + 1); },
       {"1150", "1104"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "21m-wartemusik.png",
       "Wartemusik",
       "Datei, Qualität und Pause der Wartemusik",
       [](D d) { return SoftwareSub(d, DlgSoftware::kFirstLink + 2); },
       {"1104", "1040", "1041", "1042", "1043"},
       &CloseWeitereAll},
      {PAGE_WEITERE,
       "22-call-through.png",
       "Call Through",
       "Anrufer und Ziel von Call Through",
       [](D d) { return WeitereSub(d, DlgWeitere::kCallThrough); },
       {"1171", "1172", "1173", "1174", "1177"},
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
      {PAGE_ASSISTENT,
       "26-assistent-1-einstieg.png",
       "Assistent: Einstieg",
       "Schritt 1 von 7",
       [](D d) { return WizardStep(d, 0); },
       {"1006", "1150", "1104", "1105", "1055", "1057"},
       {}},
      {PAGE_ASSISTENT,
       "26-assistent-2-msn.png",
       "Assistent: Rufnummern",
       "Schritt 2 von 7: die zehn MSNs",
       [](D d) { return WizardStep(d, 1); },
       {"1006", "1150", "1030", "1039", "1104", "1113", "1055", "1056"},
       {}},
      {PAGE_ASSISTENT,
       "26-assistent-3-endgeraet1.png",
       "Assistent: Endgerätetyp Anschluss 1",
       "Schritt 3 von 7",
       [](D d) { return WizardStep(d, 2); },
       {"1006", "1150", "1040", "1046", "1104", "1110", "1055"},
       {}},
      {PAGE_ASSISTENT,
       "26-assistent-4-fax1.png",
       "Assistent: Fax-Rufnummer Anschluss 1",
       "Schritt 4 von 7 (Telefax an Anschluss 1)",
       &WizardFaxStep,
       {"1006", "1150", "1040", "1055"},
       {}},
      {PAGE_ASSISTENT,
       "26-assistent-5-endgeraet2.png",
       "Assistent: Endgerätetyp Anschluss 2",
       "Schritt 5 von 7: N- und F-Buchse",
       [](D d) { return WizardStep(d, 4); },
       {"1006", "1150", "1041", "1050", "1056", "1055"},
       {}},
      {PAGE_ASSISTENT,
       "26-assistent-7-fertig.png",
       "Assistent: Fertig",
       "Schritt 7 von 7",
       [](D d) { return WizardStep(d, Assistent::kLastStep); },
       {"1006", "1150", "1054"},
       [](D d) {
         // Finishing the wizard may start commands, so the step ends on an idle dialog at the
         // overview and not on the first change of page.
         d.Post(BTN_OK, 1, 0);
         d.WaitFor([&] { return d.Idle() && d.Current() == SlotOf(PAGE_UEBERSICHT); });
       }},
  };
  // Every progress page a command or transfer shows.
  struct ProgressScreen {
    int mode;
    const char* file;
    const char* shows;
  };
  // Modes 3 and 5 are not listed, as they have their own entries above.
  static const ProgressScreen kProgress[] = {
      {4, "27-fortschritt-04.png", "Speichern in eine Datei"},
      {6, "27-fortschritt-06.png", "Laden aus einer Datei"},
      {8, "27-fortschritt-08.png", "Werkseinstellungen"},
      {10, "27-fortschritt-10.png", "Automatische MSN-Ermittlung"},
      {11, "27-fortschritt-11.png", "Firmware-Update"},
      {12, "27-fortschritt-12.png", "Wartemusik-Update"},
      {13, "27-fortschritt-13.png", "Update der Externen Berechtigungen"},
      {14, "27-fortschritt-14.png", "Externe Rufumleitungen lesen"},
      {15, "27-fortschritt-15.png", "Externe Rufumleitungen speichern"},
      {18, "27-fortschritt-18.png", "Externe Berechtigungen laden"},
  };
  for (const ProgressScreen& p : kProgress) {
    // Captured by value: the lambda runs long after this loop has ended.
    const int mode = p.mode;
    steps.push_back({PAGE_PROGRESS,
                     p.file,
                     "Fortschritt",
                     p.shows,
                     [mode](D d) { return ProgressMode(d, mode); },
                     {"1006", "1150", "1165"},
                     &EndProgress});
  }
  // Every message panel the container knows, left by "Zurück".
  static const char* const kMessageFiles[] = {"30-meldung-01.png", "31-meldung-02.png", "32-meldung-03.png",
                                              "33-meldung-04.png", "34-meldung-05.png", "35-meldung-06.png",
                                              "36-meldung-07.png", "37-meldung-08.png", "38-meldung-09.png",
                                              "39-meldung-10.png"};
  static const char* const kMessageShows[] = {
      "Art 1", "Art 2", "Art 3: Werkseinstellungen", "Art 4",         "Art 5",
      "Art 6", "Art 7", "Art 8: Ergebnis",           "Art 9: Fehler", "Art 10"};
  // Types start at 1 and the two tables at 0: type 1 takes "30-meldung-01.png" and type 10 the
  // last entry. A further type needs an entry in both tables along with the new bound.
  for (int type = 1; type <= 10; ++type) {
    steps.push_back({PAGE_MELDUNG,
                     kMessageFiles[type - 1],
                     "Meldung",
                     kMessageShows[type - 1],
                     [type](D d) { return Message(d, type); },
                     {"1006", "1150", "1104"},
                     [](D d) {
                       Back(d);
                       BackToOverview(d);
                     }});
  }
  return steps;
}

// `window` is what is saved and searched for controls; `own` is the screen's own widget inside it,
// or the same widget for the welcome panel.
TourScreen SaveScreen(QWidget& window, QWidget& own, const std::string& folder, const TourStep& step) {
  // Lets pending layout and paint events run, so the grab shows the finished screen.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  TourScreen screen;
  screen.page_id = step.page_id;
  screen.file = step.file;
  screen.name = step.name;
  screen.shows = step.shows;
  // With three controls listed and one not visible, `controls` becomes 2 and `missing` holds that
  // one's name; several names are parted by blanks.
  for (const char* name : step.controls) {
    if (HasVisible(window, name)) {
      ++screen.controls;
    } else {
      screen.missing += std::string(screen.missing.empty() ? "" : " ") + name;
    }
  }
  const std::string overlaps = OverlappingButtons(window);
  // Overlaps share the field with the absent controls, so an empty `missing` means that both
  // checks passed.
  if (!overlaps.empty()) screen.missing += std::string(screen.missing.empty() ? "" : " ") + overlaps;
  // Tests the screen's own widget, because the frame and bar of the main window would add colours
  // even around an empty page.
  screen.blank = IsBlank(own.grab().toImage());
  const bool saved = window.grab().save(QString::fromStdString(folder + "/" + step.file), "PNG");
  screen.ok = saved && screen.missing.empty() && !screen.blank;
  return screen;
}

TourScreen SaveWelcome(shell::DlgWillkommen& welcome, const std::string& folder) {
  // The welcome panel comes before the main dialog, so the folder has to be made here already;
  // RunTour makes it again for its own part.
  QDir().mkpath(QString::fromStdString(folder));
  // Open and close stay empty: the panel is already showing, and SaveScreen does not call them.
  const TourStep step{shell::DlgWillkommen::kTemplateId,
                      "01-willkommen.png",
                      "Willkommen",
                      "Begrüßungsbild, Version, Weiter",
                      {},
                      {"1055"},
                      {}};
  return SaveScreen(welcome, welcome, folder, step);
}

std::vector<TourScreen> TourPrintouts(const std::string& folder) {
  struct Printout {
    unsigned page_id;
    const char* file;
    const char* name;
    const char* shows;
    std::function<int(IPrintTarget&)> print;
  };
  const Printout printouts[] = {
      {PAGE_SPEICHERN_LADEN, "40-ausdruck-konfiguration.pdf", "Ausdruck", "Die Konfiguration der Anlage",
       [](IPrintTarget& t) {
         // Without settings the result is kPrintNothing, which is not kPrinted, so the printout is
         // recorded as failed.
         return gpSettings != nullptr ? gpSettings->PrintConfiguration(t) : kPrintNothing;
       }},
      {PAGE_WEITERE, "41-ausdruck-kurzwahl.pdf", "Ausdruck", "Die Kurzwahlen",
       [](IPrintTarget& t) {
         // Filled again in case the walk did not reach the speed-dial step; otherwise this changes
         // nothing.
         SampleSpeedDials();
         return gpHotDialList != nullptr ? gpHotDialList->Print(t) : kPrintNothing;
       }},
      {PAGE_WEITERE, "42-ausdruck-gespraechsdaten.pdf", "Ausdruck", "Gesprächsdaten (zwei Beispiele)",
       [](IPrintTarget& t) {
         // Fixed rows, so this printout does not depend on the records the device holds.
         const std::vector<CallDataRow> rows = {
             CallDataRow{"4711", "01.12.26 09:14", "00:03:12", "0301234567", "0,24"},
             CallDataRow{"4712", "02.12.26 17:40", "00:12:05", "08954321", "0,96"}};
         return PrintCallData(t, rows);
       }},
  };
  std::vector<TourScreen> screens;
  for (const Printout& p : printouts) {
    TourScreen screen;
    screen.page_id = p.page_id;
    screen.file = p.file;
    screen.name = p.name;
    screen.shows = p.shows;
    // There is no picture to test on a printout; the check of the file takes its place.
    screen.blank = false;
    const QString path = QString::fromStdString(folder + "/" + p.file);
    // A file from an earlier run would pass the check below even when nothing was printed this
    // time.
    QFile::remove(path);
    PdfTarget target(path);
    const int result = p.print(target);
    QFile pdf(path);
    // A PDF starts with these five characters, so an empty or broken file does not count. `ok`
    // needs this as well as the print call's own result.
    const bool written = pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
    screen.ok = result == kPrinted && written;
    if (!screen.ok) screen.missing = "(nicht gedruckt: " + std::to_string(result) + ")";
    screens.push_back(screen);
  }
  return screens;
}

std::vector<TourScreen> RunTour(const TourDriver& driver, const std::vector<TourStep>& steps) {
  // Without the folder no picture could be saved, so no step runs and the list stays empty.
  if (!QDir().mkpath(QString::fromStdString(driver.folder))) return {};
  std::vector<TourScreen> screens;
  TourDialogs dialogs(driver.folder);
  // From here on, file, message and print dialogs are answered by `dialogs`; a real one would stop
  // the walk until somebody closed it.
  shell::IDialogs* before = shell::IDialogs::SetCurrent(&dialogs);
  for (const TourStep& step : steps) {
    QWidget* own = step.open(driver);
    // An optional step that does not open leaves no record and so cannot spoil the result. Its
    // close still runs, to undo what its open may have started.
    if (own == nullptr && step.optional) {
      if (step.close) step.close(driver);
      continue;
    }
    if (own == nullptr) {
      std::fprintf(stderr, "tour: %s not shown\n", step.file);
      // Recorded like a saved screen, so the index names it and the run does not count as
      // complete.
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
    // Runs for a screen that was not shown too, so a half-opened page does not stand in the way of
    // the next step.
    if (step.close) step.close(driver);
  }
  // `dialogs` is a local object, so the former dialogs must be back before this function returns.
  shell::IDialogs::SetCurrent(before);
  // Printed after the walk, while the document still holds the sample data. PdfTarget answers the
  // print choice itself, so the replaced dialogs are not needed.
  for (TourScreen& s : TourPrintouts(driver.folder)) screens.push_back(std::move(s));
  return screens;
}

// Writes one line per screen with tabs between the fields: page id, file, name, content and the
// count of controls found, then LEER for a blank screen and FEHLT with the list of problems. If
// the file cannot be opened, the writes do nothing and the result is false.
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
  // Both hooks have to be set before InitInstance, which runs the program and calls them.
  // `screens` is read after it returns, when the walk is over.
  app.m_OnWelcome = [&](shell::DlgWillkommen& welcome) {
    screens.push_back(SaveWelcome(welcome, folder));
    // Leaves the welcome panel as its "Weiter" button would, so the start goes on to the main
    // dialog. Posted, not called, so the hook returns before the panel closes.
    welcome.PostMessage(BTN_OK_WEITER, 1, 0);
  };
  app.m_OnMainDialog = [&](shell::DlgHauptfenster& dlg) {
    // The wizard is one of the screens, not the start of the walk.
    gProfile.SetStringHKLM("User", "Wizard", "Done");
    TourDriver driver{dlg, folder, {}};
    for (TourScreen& s : RunTour(driver, TourSteps())) screens.push_back(std::move(s));
    // Nothing the walk touched is kept.
    if (gpSettings != nullptr) gpSettings->SetModified(0);
    // Ends the main dialog so that InitInstance can return and the index is written.
    dlg.EndDialog(0);
  };
  app.InitInstance();
  WriteTourIndex(folder, screens);
  // A run that saved nothing fails as well. Otherwise a single screen that is not ok makes the
  // exit code 1, though the index is written in both cases.
  bool ok = !screens.empty();
  for (const TourScreen& s : screens) ok = ok && s.ok;
  std::fprintf(stderr, "tour: %s/index.txt%s\n", folder.c_str(), ok ? "" : " (unvollständig)");
  return ok ? 0 : 1;
}

}  // namespace pages
