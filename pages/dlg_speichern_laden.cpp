/*
 * Offers six radios for saving, loading, printing and resetting, and sends the command of the
 * ticked one when "OK" arrives. m_nRadio remembers the choice, while GetCommand reads the buttons
 * themselves and leaves its result in m_nCommand. That member is -1 until a command has been
 * picked, and OnOK and OnCancel act only in that state. OnShown has to run at each showing: it
 * fits the radios to the online state and sets m_nCommand back to -1.
 */
#include "pages/dlg_speichern_laden.h"

#include <configdata/config_settings.h>

#include <QPainter>

#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kGroupIds[4] = {1007, 1010, 1013, 1015};
const char* const kGroupTexts[4] = {"Speichern der Konfiguration", "Laden der Konfiguration",
                                    "Drucken der Konfiguration", "Zurücksetzen der Konfiguration"};
// The index 0 to 5 is shared by kRadioTexts, kRadioHelp, kNeedsDevice, kRadioRow, kRadioIds and
// kCommands, so a new or moved choice has to change in all of them.
const char* const kRadioTexts[6] = {"Konfiguration in die Tk-Anlage speichern",
                                    "Konfiguration in externe Datei speichern",
                                    "Konfiguration aus der Tk-Anlage laden",
                                    "Konfiguration aus externer Datei laden",
                                    "Konfiguration drucken",
                                    "Konfiguration auf die Werkseinstellungen zurücksetzen"};
constexpr int kRadioHelp[6] = {20126, 20127, 20128, 20129, 20130, 20131};
constexpr int kPageText = 20009;
constexpr int kConfirmFactoryReset = 3;
// The radios that need the device.
constexpr bool kNeedsDevice[6] = {true, false, true, false, false, true};
// Rows of 25 pixels from the panel's top: heading, then each group's caption
// followed by its radios; a white line under every row but the captions.
constexpr int kGroupRow[4] = {1, 4, 7, 9};
constexpr int kRadioRow[6] = {2, 3, 5, 6, 8, 10};
// (The panel adds the last row itself.)
constexpr std::uint8_t kRowLines[] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0xFF};

// Row 2 starts 50 pixels below the panel's top, and its control takes the pixels from 55 to 73,
// which leaves room for the separating line.
QRect Row(int row, int indent) {
  const int top = gDesign.m_rcSavePanel.y() + 25 * row;
  return shell::Ltrb(gDesign.m_nPanelLeft + indent, top + 5, gDesign.m_nPanelLeft + gDesign.m_nPanelWidth - 2,
                     top + 23);
}

}  // namespace

DlgSpeichernLaden::DlgSpeichernLaden(QWidget* parent)
    : CPage(parent, PAGE_SPEICHERN_LADEN),
      m_Heading(this, kHeadingId),
      m_Group{shell::KStatic(this, kGroupIds[0]), shell::KStatic(this, kGroupIds[1]),
              shell::KStatic(this, kGroupIds[2]), shell::KStatic(this, kGroupIds[3])},
      m_Radio{shell::KCheckButton(this, kRadioIds[0]), shell::KCheckButton(this, kRadioIds[1]),
              shell::KCheckButton(this, kRadioIds[2]), shell::KCheckButton(this, kRadioIds[3]),
              shell::KCheckButton(this, kRadioIds[4]), shell::KCheckButton(this, kRadioIds[5])} {
  // With a device at hand, saving to a file is offered first.
  if (gpSettings != nullptr && gpSettings->m_bOnline != 0) m_nRadio = 1;
  // Comes after the preset, because it ticks the radio named by m_nRadio; when offline that is -1
  // and no radio is ticked.
  OnInitDialog();
}

bool DlgSpeichernLaden::OnInitDialog() {
  m_Heading.SetWindowText(QStringLiteral("Speichern && Laden"));
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 0, 3));
  for (int g = 0; g < 4; ++g) {
    shell::KStatic& s = m_Group[static_cast<std::size_t>(g)];
    s.SetWindowText(QString::fromUtf8(kGroupTexts[g]));
    s.SetBold(true);
    s.MoveWindow(Row(kGroupRow[g], 10));
  }
  for (int i = 0; i < 6; ++i) {
    shell::KCheckButton& r = m_Radio[static_cast<std::size_t>(i)];
    SetUpRadio(r, QString::fromUtf8(kRadioTexts[i]), kRadioHelp[i], Row(kRadioRow[i], 16));
    // clicked is not emitted by setChecked(), so m_nRadio follows the user's clicks only and is
    // set by hand elsewhere.
    QObject::connect(&r, &QAbstractButton::clicked, this, [this, i] { m_nRadio = i; });
  }
  if (m_nRadio >= 0) m_Radio[static_cast<std::size_t>(m_nRadio)].setChecked(true);
  return true;
}

void DlgSpeichernLaden::OnShown(bool show) {
  if (gpBtnOk != nullptr) {
    gpBtnOk->Show(show);
    // Relies on gpBtnZurueck existing whenever gpBtnOk does.
    gpBtnZurueck->Show(show);
    if (show) {
      gpBtnOk->Enable();
    } else {
      gpBtnOk->Disable();
    }
  }
  if (!show) return;
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageText);
  const bool online = gpSettings != nullptr && gpSettings->m_bOnline != 0;
  for (int i = 0; i < 6; ++i) {
    shell::KCheckButton& r = m_Radio[static_cast<std::size_t>(i)];
    // Offline this leaves radios 1, 3 and 4: saving to a file, loading from a file and printing.
    const bool enabled = online || !kNeedsDevice[i];
    r.setEnabled(enabled);
    // A choice made while online does not stay in force once its radio is
    // disabled: it is taken back.
    if (!enabled && m_nRadio == i) {
      // Qt does not let the ticked button of an exclusive set be unticked, so exclusivity is
      // lifted for this one call.
      r.setAutoExclusive(false);
      r.setChecked(false);
      r.setAutoExclusive(true);
      m_nRadio = -1;
    }
  }
  // Lets OnOK and OnCancel post again after an earlier command.
  m_nCommand = -1;
  update();
}

// A radio that is ticked but disabled counts as no choice. With radio 1 ticked the result is
// CMD_SAVE_FILE.
int DlgSpeichernLaden::GetCommand() {
  m_nCommand = -1;
  for (int i = 0; i < 6; ++i) {
    const shell::KCheckButton& r = m_Radio[static_cast<std::size_t>(i)];
    if (r.isChecked() && r.isEnabled()) m_nCommand = kCommands[i];
  }
  return m_nCommand;
}

bool DlgSpeichernLaden::OfferMouse(const shell::Msg& msg) {
  bool taken = false;
  // The call stands to the left of ||, so each radio sees the message even after another has taken
  // it; the one the mouse has left needs it too.
  for (shell::KCheckButton& r : m_Radio) taken = r.PreTranslateMessage(msg) || taken;
  return taken;
}

bool DlgSpeichernLaden::PreTranslateMessage(const shell::Msg& msg) {
  const bool over_radio = OfferMouse(msg);
  switch (msg.message) {
    case BTN_OK:
      // GetCommand also fills m_nCommand, which the other branch sends. The reset is not sent from
      // here: the page hides and has its parent ask first.
      if (GetCommand() == CMD_FACTORY_RESET) {
        ShowWindow(false);
        PostToParent(UM_MELDUNG, kConfirmFactoryReset, 0);
      } else {
        PostCommand(m_nCommand);
      }
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      if (LeaveOnBack(msg)) return true;
      break;
    case shell::WM_MOUSEMOVE:
      // Done only away from the radios, since it would otherwise wipe out the help of the radio
      // under the mouse.
      if (!over_radio && gpInfoFenster != nullptr) gpInfoFenster->RestoreDefault();
      break;
    default:
      break;
  }
  return CPage::PreTranslateMessage(msg);
}

// Once "OK" has picked a command, a further Enter posts nothing until the page is shown again.
void DlgSpeichernLaden::OnOK() {
  if (m_nCommand == -1) PostMessage(BTN_OK, 0, 0);
}

void DlgSpeichernLaden::OnCancel() {
  if (m_nCommand == -1) PostMessage(BTN_ZURUECK, 0, 0);
}

void DlgSpeichernLaden::paintEvent(QPaintEvent*) {
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  QPainter p(this);
  p.fillRect(m_rcClient, shell::look::Background());
  gDesign.DrawSeparatedPanel(p, kRowLines, 4, gDesign.m_rcSavePanel.y());
}

}  // namespace pages
