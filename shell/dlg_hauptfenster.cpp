/*
 * Lays out the main window's areas and decides where each message goes: to a command, a page, the
 * menu, the bar or the exit. A requested command is stored, waits for a short one-shot timer and
 * then goes to RunCommand, which may hand it to a worker. Exit requests all end in TryExit, which
 * closes the dialog only when nothing is running and the document has no unsaved changes. Workers
 * report back through posted messages and marshalled calls, so this routing stays on the UI
 * thread.
 */
#include "shell/dlg_hauptfenster.h"

#include <configdata/config_settings.h>
#include <platform/clock.h>
#include <platform/output.h>
#include <platform/profile_store.h>

#include <QCloseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <string>

#include "resources/resources.h"
#include "shell/design.h"
#include "shell/gui_resources.h"
#include "shell/hover_help.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

namespace shell {
namespace {

// Messages below this are the system's.
constexpr unsigned WM_USER = 0x0400;

// No document counts as unmodified, so the exit is not held up by a missing one.
bool Modified() {
  return gpSettings != nullptr && gpSettings->IsModified() != 0;
}

void Sleep(int ms) {
  platform::Clock::Default().Sleep(std::chrono::milliseconds(ms));
}

}  // namespace

QString DlgHauptfenster::TitleFor(int mode) {
  QString name = QString::fromLatin1(kDefaultDeviceName);
  name.remove(QLatin1Char('\\'));
  if (mode == 5) return QStringLiteral("Carrex-") + name + QStringLiteral(" - Konfiguration Online");
  if (mode == 9) return QStringLiteral("Carrex-") + name + QStringLiteral(" - Konfiguration Offline");
  return name;
}

void DlgHauptfenster::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::white);
  dc.setPen(gDesign.m_penAccent);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size. For a design width
  // of 100 the reduced width is 99 and the line covers pixels 0 to 99.
  dc.drawRect(QRect(0, 0, gDesign.m_nDesignWidth, gDesign.m_nDesignHeight).adjusted(0, 0, -1, -1));
  // The menu's place is not left empty while the menu is hidden.
  if (m_Menu.isHidden()) gGuiResources.m_picMainBackground.Render(dc, gDesign.m_rcMenu);
}

void DlgHauptfenster::moveEvent(QMoveEvent* e) {
  CDialog::moveEvent(e);
  m_rcWindow = GetWindowRect();
  m_Menu.Relayout(m_Menu.GetWindowRect());
  m_Eingabe.RelayoutAll();
  m_Steuerung.Relayout();
}

void DlgHauptfenster::closeEvent(QCloseEvent* e) {
  // The event is still accepted here, so Qt closes the ended dialog. Before that the close is
  // ignored and becomes a posted PAGE_BEENDEN, and the window stays until TryExit ends it.
  if (IsEnded()) return;
  e->ignore();
  OnCancel();
}

bool DlgHauptfenster::OnInitDialog() {
  MoveWindow(gDesign.m_rcClient);
  m_Banner.MoveWindow(gDesign.m_rcBanner);
  m_Menu.MoveWindow(gDesign.m_rcMenu);
  m_Eingabe.MoveWindow(gDesign.m_rcPage);
  m_Steuerung.MoveWindow(gDesign.m_rcBar);
  m_InfoFenster.MoveWindow(gDesign.m_rcInfo);
  if (QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // Centre minus half the window gives the top left corner: a 1920x1080 area at the origin has
    // its centre at 959,539, an 800x600 window at 399,299, so it moves to 560,240.
    move(area.center() - rect().center());
  }
  // Taken after the centring, so the stored rectangles match the final position.
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  m_Banner.StoreRect();
  m_Menu.Create();
  m_Eingabe.CreatePages();
  m_Steuerung.Create();
  // The menu starts hidden; the request for PAGE_UEBERSICHT shows it later. Until then paintEvent
  // fills its place.
  ShowParts(true, false, true, true, true);
  // Runs only after the timer: RunCommand then posts PAGE_ONOFFLINE, and PreTranslateMessage shows
  // that page and locks the menu.
  StartCommand(CMD_SHOW_MODE_SELECTION);
  m_Steuerung.ShowButtons(false, true, false, false, false, false, true);
  m_Menu.Lock(0);
  SetTitleMode(0);
  platform::TraceLog("DlgHauptfenster::OnInitDialog");
  return true;
}

void DlgHauptfenster::OnOK() {
  m_Eingabe.PostMessage(BTN_OK, 1, 0);
}

void DlgHauptfenster::OnCancel() {
  // wParam 1 matters when there are unsaved changes: RouteToContainer passes on only messages that
  // carry it.
  PostMessage(PAGE_BEENDEN, 1, 0);
}

void DlgHauptfenster::ShowParts(bool banner, bool menu, bool container, bool bar, bool info) {
  RunOnUi(this, [=, this] {
    m_Banner.ShowWindow(banner);
    m_Menu.ShowWindow(menu);
    m_Eingabe.ShowWindow(container);
    m_Steuerung.ShowWindow(bar);
    m_InfoFenster.ShowWindow(info);
    // The repaint is needed because paintEvent draws the menu's place only while the menu is
    // hidden.
    update();
  });
}

void DlgHauptfenster::SetTitleMode(int mode) {
  RunOnUi(this, [this, mode] { setWindowTitle(TitleFor(mode)); });
}

// The page id is in msg.message; wParam tells what to do with it: 0 highlights, 1 selects and -1
// restores the info panel's default.
void DlgHauptfenster::SyncMenu(const Msg& msg) {
  const auto w = static_cast<int>(msg.wParam);
  if (w == 0) {
    m_Menu.Highlight(static_cast<int>(msg.message));
  } else if (w == 1) {
    SelectMenuItem(static_cast<int>(msg.message));
  } else if (msg.wParam == static_cast<WPARAM>(-1)) {
    m_InfoFenster.RestoreDefault();
  }
}

void DlgHauptfenster::SelectMenuItem(int page_id) {
  if (page_id == static_cast<int>(PAGE_ASSISTENT)) {
    m_Menu.Lock(page_id);
  } else {
    m_Menu.Select(page_id);
  }
}

// True means the wizard's page is on its way and the caller must not show another one. Offline,
// without a profile or with any stored value, nothing is started.
bool DlgHauptfenster::CheckFirstRunWizard() {
  if (gpSettings == nullptr || gpSettings->m_bOnline == 0) return false;
  CAppProfile* profile = GetProfile();
  if (profile == nullptr) return false;
  std::string value;
  profile->GetStringHKLM("User", "Wizard", value);
  if (!value.empty()) return false;
  // Written before the page opens, so a wizard that is left halfway is not started again by this
  // check.
  profile->SetStringHKLM("User", "Wizard", "Done");
  m_Eingabe.PostMessage(PAGE_ASSISTENT, 1, 0);
  return true;
}

bool DlgHauptfenster::TryExit() {
  // A running command or transfer is waited for: the request comes again.
  if (IsBusy()) {
    Sleep(50);
    // Posting again instead of looping lets other messages be handled between the tries, among
    // them the calls a worker may be waiting for. A two-second transfer takes about 40 rounds.
    PostMessage(PAGE_BEENDEN, 1, 0);
    return false;
  }
  if (Modified()) {
    Sleep(10);
    return false;
  }
  EndDialog(1);
  return true;
}

// True means the message is used up. False sends it on to the menu, the bar and the base class.
bool DlgHauptfenster::RouteToContainer(const Msg& msg) {
  const unsigned m = msg.message;
  if (msg.wParam != 1 || m < PAGE_ASSISTENT || m > BTN_LOESCHEN) return false;
  // Used up without changing the page.
  if (m == PAGE_ASSISTENT && msg.lParam == static_cast<LPARAM>(BTN_OK)) return true;
  if (m >= PAGE_ASSISTENT && m <= PAGE_BEENDEN) {
    // The container gets the message before the menu's selection follows it.
    m_Eingabe.PreTranslateMessage(msg);
    SyncMenu(msg);
    return true;
  }
  switch (m) {
    case BTN_OK:
    case BTN_OK_WEITER:
    case BTN_OPTIONEN:
    case BTN_LOESCHEN:
      m_Eingabe.PreTranslateMessage(msg);
      update();
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      m_Eingabe.PreTranslateMessage(msg);
      return true;
    case BTN_ASSISTENT_BEENDEN:
      // The button pointers are global and may be null while no such button exists.
      if (gpBtnAssistentBeenden != nullptr) gpBtnAssistentBeenden->SetVisible(false);
      if (gpBtnOkWeiter != nullptr) gpBtnOkWeiter->SetVisible(false);
      m_Menu.Select(-1);
      m_Eingabe.ShowPage(PAGE_UEBERSICHT);
      return true;
    case BTN_HILFE:
      m_Menu.Select(-1);
      m_Eingabe.ShowPage(PAGE_UEBERSICHT);
      return true;
    default:
      return false;
  }
}

// Works in stages: the switch takes the shell's own requests, then some system messages are
// swallowed, and the rest is offered to the container, the menu, the bar and the base class until
// one returns true.
bool DlgHauptfenster::PreTranslateMessage(const Msg& msg) {
  const unsigned m = msg.message;
  const auto w = static_cast<int>(msg.wParam);
  bool to_default_row = false;
  switch (m) {
    // wParam names the request and lParam carries its argument, such as a command code or a text
    // id.
    case UM_REQUEST:
      switch (w) {
        case static_cast<int>(PAGE_UEBERSICHT):
          m_Menu.ShowWindow(true);
          m_Menu.Select(-1);
          // When the wizard is due its page is already posted, so the overview, its text and its
          // button row are left out.
          if (!CheckFirstRunWizard()) {
            m_InfoFenster.SetText(20001);
            m_Eingabe.ShowPage(PAGE_UEBERSICHT);
            m_Steuerung.ShowButtons(false, false, false, false, false, false, false);
          }
          update();
          break;
        case static_cast<int>(PAGE_ANRUFWEITERSCHALTUNG):
        case static_cast<int>(PAGE_WEITERE):
          m_Eingabe.ShowPage(w);
          break;
        case static_cast<int>(PAGE_BEENDEN):
          // Set before the command starts, because SaveToDevice reads it at its end to decide
          // whether to post the exit.
          m_bExitAfter = 1;
          StartCommand(static_cast<int>(msg.lParam));
          break;
        case static_cast<int>(UM_INFOTEXT):
          m_InfoFenster.ShowText(static_cast<int>(msg.lParam), 0);
          break;
        case static_cast<int>(UM_REQUEST):
          // Marked at once, so an exit request that arrives before the timer fires already finds
          // unsaved changes.
          if (msg.lParam == CMD_SAVE_DEVICE && gpSettings != nullptr) gpSettings->SetModified(1);
          StartCommand(static_cast<int>(msg.lParam));
          break;
        case 1049:
          StartMohUpdate(static_cast<int>(msg.lParam));
          break;
        default:
          break;
      }
      return true;
    case BTN_BEENDEN:
      // While a worker runs the document is its own: wait for it first.
      if (IsBusy() || !Modified()) return TryExit();
      to_default_row = true;
      break;
    case UM_MSN_DETECT_STEP:
      // Each detection step gets its own worker. StartWorker posts this message again after a step
      // for as long as m_nMsnStep is not 0.
      StartWorker(&DlgHauptfenster::MsnDetectionStep);
      return true;
    case UM_UPDATE_RESULT:
      OnUpdateDone(w, static_cast<int>(msg.lParam));
      return true;
    case UM_UPDATE_PROGRESS:
      OnUpdateProgress(w);
      return true;
    case UM_INFOTEXT:
      if (msg.wParam == UM_INFOTEXT) m_InfoFenster.SetText(static_cast<int>(msg.lParam));
      return true;
    case PAGE_ONOFFLINE:
      m_Eingabe.ShowPage(PAGE_ONOFFLINE);
      m_Menu.Lock(PAGE_BEENDEN);
      return true;
    case PAGE_REMOTE:
      // While online the request is used up without effect.
      if (gpSettings != nullptr && gpSettings->m_bOnline) return true;
      m_Eingabe.ShowPage(PAGE_REMOTE);
      m_Menu.Lock(PAGE_BEENDEN);
      return true;
    case PAGE_BEENDEN:
      if (IsBusy() || !Modified()) return TryExit();
      // Idle with unsaved changes: the message goes on to RouteToContainer instead of ending the
      // dialog.
      to_default_row = true;
      break;
    default:
      break;
  }
  if (!to_default_row && m < PAGE_BEENDEN) {
    // Keeps Escape from reaching the base class, where QDialog would take it as a cancel.
    if ((m == WM_KEYDOWN || m == WM_KEYUP) && msg.wParam == VK_ESCAPE) return true;
    if (m == 1 || m == 2) return true;
  }
  if (m >= WM_USER && RouteToContainer(msg)) return true;
  if (m_Menu.PreTranslateMessage(msg)) return true;
  if (m_Steuerung.PreTranslateMessage(msg)) return true;
  return CDialog::PreTranslateMessage(msg);
}

LRESULT DlgHauptfenster::WindowProc(const Msg& msg) {
  LRESULT result = 0;
  if (HandleUiCall(msg, &result)) return result;
  return CDialog::WindowProc(msg);
}

void DlgHauptfenster::OnTimer(unsigned id) {
  if (id != TIMER_COMMAND) {
    CDialog::OnTimer(id);
    return;
  }
  // Stopped before the command runs, because printing opens a modal dialog with its own event
  // loop, in which a live timer would fire the command again.
  KillTimer(TIMER_COMMAND);
  m_nCommandTimer = 0;
  RunCommand(m_nCommand);
}

// There is one slot: a second request before the timer fires replaces the first. Whether the
// dialog is busy is checked in RunCommand, not here.
void DlgHauptfenster::StartCommand(int code) {
  m_nCommand = code;
  m_nCommandTimer = SetTimer(TIMER_COMMAND, kCommandDelayMs);
}

void DlgHauptfenster::PostProgress(int percent, int mode) {
  // The cast through the signed type keeps -1, the end mark, readable as -1 after conversion back
  // to int. Posting means a worker does not wait for the page to draw.
  m_Eingabe.PostMessage(PAGE_PROGRESS, static_cast<WPARAM>(static_cast<LPARAM>(percent)), mode);
}

void DlgHauptfenster::EnableWizardButtons(bool enable) {
  for (KFlatButton* b : {gpBtnZurueck, gpBtnOkWeiter, gpBtnAssistentBeenden}) {
    if (b == nullptr) continue;
    if (enable) {
      b->Enable();
    } else {
      b->Disable();
    }
  }
}

}  // namespace shell
