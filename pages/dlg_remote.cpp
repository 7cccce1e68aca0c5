/*
 * Edits the number stored as the remote target and moves on to the device load or back to the mode
 * selection. The base class's load and store hooks carry the text between document and field. "OK"
 * stores, posts the load command and hides; going back hides without storing, so the document
 * keeps its number.
 */
#include "pages/dlg_remote.h"

#include <configdata/config_settings.h>

#include <QPainter>

#include "pages/document_access.h"
#include "shell/design.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kTitleId = 1150;
constexpr int kLabelId = 1104;

}  // namespace

DlgRemote::DlgRemote(QWidget* parent)
    : CPage(parent, PAGE_REMOTE),
      m_Heading(this, kHeadingId),
      m_Title(this, kTitleId),
      m_Label(this, kLabelId),
      m_Number(this, kNumberId) {
  OnInitDialog();
}

bool DlgRemote::OnInitDialog() {
  m_Heading.SetWindowText(QStringLiteral("Tk-Anlage / Verbindungsaufbau"));
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 0, 3));
  m_Title.SetWindowText(QStringLiteral("Verbindungsaufbau"));
  m_Title.SetBold(true);
  m_Title.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 0, 3));
  m_Label.SetWindowText(QStringLiteral("Rufnummer der Tk-Anlage"));
  m_Label.MoveWindow(gLayout.m_rcLabel[0]);
  m_Number.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_Number.MoveWindow(gLayout.m_rcValue[0].adjusted(0, -2, 0, 2));
  m_Number.InitBorder(0);
  // textEdited fires for typing only, so the setText in LoadFromDocument does not touch the
  // button.
  QObject::connect(&m_Number, &QLineEdit::textEdited, this, [] {
    if (gpBtnOk != nullptr) gpBtnOk->Enable();
  });
  return true;
}

void DlgRemote::LoadFromDocument() {
  // Without settings the field keeps the text it has.
  if (gpSettings != nullptr) m_Number.setText(DocText(gpSettings->m_General.GetRemoteZiel()));
}

void DlgRemote::StoreToDocument() {
  if (gpSettings == nullptr) return;
  CGeneralSection& g = gpSettings->m_General;
  // Converted first, so that the comparison below is made between two texts in the document's
  // form.
  const std::string number = ToDocText(m_Number.text());
  // The PIN belongs to the number it was set for: it stays while the number
  // does, and only a new number starts without one.
  if (number != g.GetRemoteZiel()) g.SetRemoteTarget(number, "");
}

void DlgRemote::OnShown(bool show) {
  if (gpBtnOk != nullptr) {
    // The one test of gpBtnOk stands for all three buttons, which therefore have to exist
    // together.
    gpBtnOk->Show(show);
    gpBtnZurueck->Show(show);
    gpBtnBeenden->Show(show);
  }
  if (gpSteuerung != nullptr) gpSteuerung->update();
  if (!show) return;
  m_Number.setFocus();
  if (gpBtnOk != nullptr) gpBtnOk->Enable();
  update();
}

bool DlgRemote::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
    case BTN_OK_WEITER:
      // The number must be in the document before the load command runs, since that command
      // carries no number itself.
      StoreToDocument();
      PostCommand(CMD_LOAD_DEVICE);
      ShowWindow(false);
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostCommand(CMD_SHOW_MODE_SELECTION);
      return true;
    case PAGE_BEENDEN:
    case BTN_BEENDEN:
      // The message number itself serves as the command, so both ways of ending arrive at the
      // receiver as distinct commands.
      PostCommand(static_cast<int>(msg.message));
      return true;
    default:
      break;
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgRemote::paintEvent(QPaintEvent*) {
  m_rcWindow = GetWindowRect();
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawPagePanel(p, 3);
}

}  // namespace pages
