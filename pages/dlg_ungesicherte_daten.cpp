/*
 * Runs the last page shown before the program ends with unsaved changes: the radio buttons set
 * m_nChoice, and OK turns it into a request to the parent. For a file, the configuration is first
 * saved to its working file and then moved to the chosen path, before the page hides or posts
 * anything. After such a save the choice becomes CMD_DISCARD_EXIT, since nothing is left to save.
 * The modified mark of the settings is cleared when the changes have reached the chosen file or
 * are given up.
 */
#include "pages/dlg_ungesicherte_daten.h"

#include <configdata/config_settings.h>
#include <platform/atomic_file.h>
#include <resources/resources.h>

#include <QPainter>
#include <filesystem>
#include <system_error>

#include "shell/design.h"
#include "shell/dialogs.h"
#include "shell/file_dialog.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kTitleId = 1150;
constexpr int kTextId = 1104;
constexpr int kCaptionId = 1151;
constexpr int kPageText = 21045;
constexpr int kHelpFile = 20127;
constexpr int kHelpDevice = 20126;
constexpr int kHelpUnavailable = 20218;
constexpr int kHelpDiscard = 20145;
constexpr unsigned kFilterString = 10097;
constexpr unsigned kSaveFailedTitle = 21500;
constexpr unsigned kSaveFailedText = 21501;
constexpr unsigned kOfnHideReadOnly = 0x4;

// Missing settings count as offline, which bars saving to the device.
bool Online() {
  return gpSettings != nullptr && gpSettings->m_bOnline != 0;
}

}  // namespace

// A plain rename is tried first; any error from it, not just a move between file systems, leads to
// the copy.
bool MoveFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (!ec) return true;
  // Another file system: write the copy whole, then drop the original.
  std::string bytes;
  if (!platform::ReadWholeFile(from, bytes)) return false;
  if (!platform::WriteFileAtomic(to, bytes)) return false;
  // The copy is complete by now, so a failed removal still counts as success and merely leaves the
  // original behind.
  std::filesystem::remove(from, ec);
  return true;
}

DlgUngesicherteDaten::DlgUngesicherteDaten(QWidget* parent)
    : CPage(parent, PAGE_BEENDEN),
      m_Heading(this, kHeadingId),
      m_Title(this, kTitleId),
      m_Text(this, kTextId),
      m_Caption(this, kCaptionId),
      m_File(this, kFileId),
      m_Device(this, kDeviceId),
      m_Discard(this, kDiscardId) {
  // A virtual call in a constructor reaches this class's own version, so an override in a derived
  // class would not run here.
  OnInitDialog();
}

bool DlgUngesicherteDaten::OnInitDialog() {
  m_Heading.SetWindowText(QStringLiteral("Beenden"));
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 0, 3));
  m_Title.SetWindowText(QStringLiteral("Achtung: Ungesicherte Daten!"));
  m_Title.SetBold(true);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 3));
  m_Text.SetWindowText(
      QString::fromUtf8("Sie haben Änderungen in der Konfiguration vorgenommen. Diese "
                        "Änderungen wurden noch nicht gespeichert."));
  m_Text.MoveWindow(shell::Ltrb(32, 64, 392, 120));
  m_Caption.SetWindowText(QStringLiteral("Konfigurationsprogramm beenden und:"));
  m_Caption.SetBold(true);
  m_Caption.MoveWindow(shell::Ltrb(32, 128, 392, 146));
  SetUpRadio(m_File, QStringLiteral("Konfiguration in externe Datei speichern"), kHelpFile,
             shell::Ltrb(46, 152, 392, 171));
  SetUpRadio(m_Device, QStringLiteral("Konfiguration in die Tk-Anlage speichern"), kHelpDevice,
             shell::Ltrb(46, 177, 392, 196));
  SetUpRadio(m_Discard, QStringLiteral("Konfiguration verwerfen"), kHelpDiscard,
             shell::Ltrb(46, 202, 392, 221));
  QObject::connect(&m_File, &QAbstractButton::clicked, this, [this] { m_nChoice = CMD_SAVE_FILE; });
  QObject::connect(&m_Device, &QAbstractButton::clicked, this, [this] { m_nChoice = CMD_SAVE_DEVICE; });
  QObject::connect(&m_Discard, &QAbstractButton::clicked, this, [this] { m_nChoice = CMD_DISCARD_EXIT; });
  TickChoice();
  return true;
}

// Carries m_nChoice over to the buttons after code has changed it. Any value other than discard or
// device ticks the file button.
void DlgUngesicherteDaten::TickChoice() {
  switch (m_nChoice) {
    case CMD_DISCARD_EXIT:
      m_Discard.setChecked(true);
      break;
    case CMD_SAVE_DEVICE:
      m_Device.setChecked(true);
      break;
    default:
      m_File.setChecked(true);
      break;
  }
}

void DlgUngesicherteDaten::OnShown(bool show) {
  // This test stands for the whole bar: the other buttons are used without a test of their own, so
  // they must exist whenever gpBtnOk does.
  if (gpBtnOk != nullptr) {
    gpBtnOk->Show(show);
    gpBtnAbbrechen->Show(show);
    if (show) {
      gpBtnZurueck->Show(false);
      gpBtnOk->Enable();
      gpBtnAbbrechen->Enable();
    } else {
      gpBtnOk->Disable();
    }
  }
  if (!show) return;
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageText);
  // The connection can change between two shows, so the device button and its help are set anew on
  // each show.
  const bool online = Online();
  m_Device.SetHelpId(online ? kHelpDevice : kHelpUnavailable);
  m_Device.setEnabled(online);
  // A save to the device chosen while online is not in force offline.
  if (!online && m_nChoice == CMD_SAVE_DEVICE) m_nChoice = CMD_SAVE_FILE;
  TickChoice();
  update();
}

void DlgUngesicherteDaten::ReportSaveFailure(const std::string& path) {
  shell::MessageBox(this, res::String(kSaveFailedText).arg(shell::PathText(path)),
                    res::String(kSaveFailedTitle), shell::MB_OK | shell::MB_ICONEXCLAMATION);
}

bool DlgUngesicherteDaten::SaveToFile() {
  if (m_nChoice != CMD_SAVE_FILE) return true;
  CFileDialogEx dialog(false, QStringLiteral("cfg"), QString(), kOfnHideReadOnly, res::String(kFilterString),
                       this);
  // A cancelled file dialog leaves the choice and the page as they were, so the user can choose
  // again.
  if (dialog.DoModal() != shell::IDOK) return false;
  const std::string chosen = shell::ToPath(dialog.GetPathName());
  if (gpSettings == nullptr) return false;
  // The working file first, then moved to the chosen name; either failing
  // leaves the changes unsaved there and the program running.
  if (!gpSettings->Save()) {
    ReportSaveFailure(chosen);
    return false;
  }
  if (!MoveFile(gpSettings->m_Files.m_strConfiguration, chosen)) {
    // The chosen file does not hold the changes: they still count as unsaved.
    gpSettings->SetModified(1);
    ReportSaveFailure(chosen);
    return false;
  }
  gpSettings->SetModified(0);
  // OK carries on with this new value and posts CMD_DISCARD_EXIT, so the file just written is not
  // followed by a request to save again.
  m_nChoice = CMD_DISCARD_EXIT;
  TickChoice();
  return true;
}

bool DlgUngesicherteDaten::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      // On false the page stays open and nothing is posted; the message still counts as handled.
      if (SaveToFile()) {
        ShowWindow(false);
        // Reached for a discard picked by the user and after a file save. A save to the device
        // keeps the mark, as nothing has been transferred yet.
        if (m_nChoice == CMD_DISCARD_EXIT && gpSettings != nullptr) gpSettings->SetModified(0);
        PostToParent(UM_REQUEST, PAGE_BEENDEN, static_cast<shell::LPARAM>(m_nChoice));
      }
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      if (LeaveOnBack(msg)) return true;
      break;
    default:
      break;
  }
  if (::IsMouseMessage(msg.message)) {
    // A move that none of the three buttons takes puts the default help text back, so the help of
    // the last button does not linger.
    if (!OfferToRadios({&m_File, &m_Device, &m_Discard}, msg) && msg.message == shell::WM_MOUSEMOVE &&
        gpInfoFenster != nullptr)
      gpInfoFenster->RestoreDefault();
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgUngesicherteDaten::paintEvent(QPaintEvent*) {
  m_rcWindow = GetWindowRect();
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  // The frame ends at 233, 12 pixels below the last radio button (221); a further row needs a
  // taller frame.
  gDesign.DrawFramedRect(
      p, shell::Ltrb(gDesign.m_nPanelLeft, 11, gDesign.m_nPanelLeft + gDesign.m_nPanelWidth, 233), 4);
}

}  // namespace pages
