/*
 * Turns the choice between two radio buttons into one posted command. "OK" only records the choice
 * and hides the page; OnShown(false) then stops the hint timer, locks the bar and posts the
 * command, so a hide without "OK" before it posts nothing. Independently, a timer started at
 * creation turns on the picture that paintEvent draws. A pending layout change waits as a flag in
 * gPageRelayout until the next mouse or relayout message.
 */
#include "pages/dlg_on_offline.h"

#include <configdata/config_settings.h>

#include <QPainter>

#include "shell/design.h"
#include "shell/eingabe.h"
#include "shell/gui_resources.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kTitleId = 1150;
constexpr int kHelpOnline = 21014;
constexpr int kHelpOffline = 21015;
constexpr int kPageText = 20120;
constexpr int kTextLoading = 20050;
constexpr int kTextWizard = 20001;
constexpr int kSlot = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);
constexpr QPoint kHintAt{227, 356};

// Without settings the link counts as not remote, so the page then offers the plain online mode.
bool RemoteLink() {
  return gpSettings != nullptr && gpSettings->m_General.IsRemoteLink();
}

}  // namespace

DlgOnOffline::DlgOnOffline(QWidget* parent)
    : CPage(parent, PAGE_ONOFFLINE),
      m_Heading(this, kHeadingId),
      m_Title(this, kTitleId),
      m_Online(this, kOnlineId),
      m_Offline(this, kOfflineId) {
  // A virtual call in a constructor runs this class's version, never a further override; the
  // controls it sets up are already constructed here.
  OnInitDialog();
}

DlgOnOffline::~DlgOnOffline() {
  KillTimer(TIMER_HINT);
}

bool DlgOnOffline::OnInitDialog() {
  m_Heading.SetWindowText(QStringLiteral("Tk-Anlage - Einstieg in die Konfiguration"));
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 0, 3));
  m_Title.SetWindowText(QStringLiteral("Auswahl der Konfigurationsart"));
  m_Title.SetBold(true);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 3));
  QString online = QStringLiteral("Konfiguration Online starten");
  if (RemoteLink()) online.replace(QStringLiteral("Online"), QStringLiteral("Remote"));
  SetUpRadio(m_Online, online, kHelpOnline, gLayout.m_rcLine[0]);
  SetUpRadio(m_Offline, QStringLiteral("Konfiguration Offline starten"), kHelpOffline, gLayout.m_rcLine[1]);
  m_Online.setChecked(true);
  SetTimer(TIMER_HINT, kHintMs);
  return true;
}

void DlgOnOffline::OnTimer(unsigned id) {
  if (id != TIMER_HINT) return;
  // The first tick ends the timer, and m_bHintShown is not reset, so later paints keep drawing the
  // hint.
  KillTimer(TIMER_HINT);
  m_bHintShown = true;
  update();
}

void DlgOnOffline::Relayout() {
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  gPageRelayout[kSlot] = 0;
}

void DlgOnOffline::OnShown(bool show) {
  // The test of gpBtnOk covers gpBtnBeenden too, so the two must exist together.
  if (gpBtnOk != nullptr) {
    gpBtnOk->Show(show);
    gpBtnBeenden->Show(show);
  }
  if (show) {
    Relayout();
    if (gpBtnOk != nullptr) gpBtnOk->Enable();
    // "OK & Weiter", shown when the main dialog starts, has OK's place.
    if (gpBtnOkWeiter != nullptr) gpBtnOkWeiter->Show(false);
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageText);
    update();
    return;
  }
  // Only OnInitDialog starts the timer, so leaving the page before the first tick means that the
  // hint does not appear on a later show either.
  KillTimer(TIMER_HINT);
  const bool online = m_Online.isChecked();
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(online ? kTextLoading : kTextWizard);
  if (gpBtnOk != nullptr) {
    gpBtnOk->Disable();
    gpBtnOkWeiter->Show(false);
  }
  if (!m_bChosen) return;
  // One command per choice: a later hide (the page shown again by the main
  // dialog and left) must not repeat the load or the mode switch.
  m_bChosen = false;
  int command = CMD_OFFLINE;
  // The link is asked again here: radio 0 gives CMD_SHOW_REMOTE with a remote link and
  // CMD_LOAD_DEVICE without one, while radio 1 stays CMD_OFFLINE either way.
  if (m_nRadio == 0) command = RemoteLink() ? CMD_SHOW_REMOTE : CMD_LOAD_DEVICE;
  PostCommand(command);
}

bool DlgOnOffline::OfferMouse(const shell::Msg& msg) {
  if (gPageRelayout[kSlot] != 0) Relayout();
  if (OfferToRadios({&m_Online, &m_Offline}, msg)) return true;
  // Reached when neither radio button took the message, so a help text left from one of them does
  // not stay.
  if (gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
  return false;
}

bool DlgOnOffline::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
    case BTN_OK_WEITER:
      // Both members must be set before the hide, because OnShown(false) reads them to pick the
      // command.
      m_nRadio = m_Offline.isChecked() ? 1 : 0;
      m_bChosen = true;
      ShowWindow(false);
      return true;
    case BTN_ABBRECHEN:
      PostToParent(PAGE_BEENDEN, 1, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_BEENDEN:
    case UM_MELDUNG_ANSWER:
    case UM_INFOTEXT:
    case UM_REQUEST:
      PostToParent(msg.message, msg.wParam, msg.lParam);
      return true;
    case PAGE_PROGRESS:
      return true;
    case UM_RELAYOUT:
      if (gPageRelayout[kSlot] != 0) Relayout();
      return true;
    case shell::WM_MOUSEMOVE:
      OfferMouse(msg);
      // A move still goes on to the base class whatever OfferMouse returned, whereas a hover ends
      // here.
      break;
    case shell::WM_MOUSEHOVER:
      OfferMouse(msg);
      return true;
    default:
      break;
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgOnOffline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, 4);
  if (m_bHintShown) gGuiResources.DrawHint(p, kHintAt.x(), kHintAt.y());
}

}  // namespace pages
