/*
 * Lets the user set visibility and ISDN use and opens the dialogs for the password and the
 * clients. Current settings are requested when the page is initialised and fill the controls when
 * kUpdateGlobalSettings arrives; edits go out in OnApply. The clients dialog waits for the address
 * table it asked for, and answers about the password are handed to the open password dialog.
 */
#include "btconfig/dlg_konfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "btconfig/ap_wizard.h"
#include "btconfig/dlg_clients.h"
#include "btconfig/dlg_kennwort.h"

namespace r7 {

CDlgKonfig::CDlgKonfig(CApWizard* sheet) : CApPage(sheet, 312, QStringLiteral("Einstellungen")) {
  auto* layout = new QVBoxLayout(this);
  AddPageHeader(this, layout, 151,
                QStringLiteral("Sie können das Verhalten des Access Points, bezüglich des Kennworts für die "
                               "Zugangskontrolle, das Verhalten bei der Einwahl über Bluetooth und die "
                               "akzeptierten Clients steuern."));
  auto* visible = new QGroupBox(QStringLiteral("Access Point für neue Clienten sichtbar"), this);
  auto* vl = new QVBoxLayout(visible);
  m_pVisibility = new QButtonGroup(this);
  const std::pair<int, const char*> radios[] = {
      {1014, "&Immer"}, {1015, "Innerhalb der nächsten 15 &Minuten"}, {1022, "&Nein"}};
  // Button ids follow the order of the array: 0 always, 1 for 15 minutes, 2 no. OnUpdatePage and
  // OnApply rely on these numbers, so the order must not change alone.
  int choice = 0;
  for (auto [id, text] : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), visible);
    radio->setObjectName(QString::number(id));
    m_pVisibility->addButton(radio, choice++);
    vl->addWidget(radio);
    // clicked comes from the user and not from setChecked, so FillControls does not mark the page
    // as modified.
    connect(radio, &QRadioButton::clicked, this, [this] { OnModified(); });
  }
  layout->addWidget(visible);
  auto* isdn = new QGroupBox(QStringLiteral("ISDN"), this);
  auto* il = new QVBoxLayout(isdn);
  m_pIsdn = new QCheckBox(QStringLiteral("I&SDN-Nutzung möglich"), isdn);
  m_pIsdn->setObjectName(QStringLiteral("1016"));
  il->addWidget(m_pIsdn);
  connect(m_pIsdn, &QCheckBox::clicked, this, [this] { OnModified(); });
  layout->addWidget(isdn);
  auto* buttons = new QHBoxLayout;
  auto* password = new QPushButton(QStringLiteral("&Kennwort ändern"), this);
  password->setObjectName(QStringLiteral("1029"));
  auto* clients = new QPushButton(QStringLiteral("&Clients ändern"), this);
  clients->setObjectName(QStringLiteral("1006"));
  buttons->addStretch(1);
  buttons->addWidget(password);
  buttons->addWidget(clients);
  layout->addLayout(buttons);
  layout->addStretch(1);
  connect(password, &QPushButton::clicked, this, [this] { OnChangePassword(); });
  connect(clients, &QPushButton::clicked, this, [this] { OnChangeClients(); });
}

void CDlgKonfig::OnInitDialog() {
  if (Sheet()->m_pAccessPoint) Sheet()->m_pAccessPoint->BtRequestGlobalSettings();
}

void CDlgKonfig::ReadControls() {
  m_nVisibility = m_pVisibility->checkedId();
  m_bIsdn = m_pIsdn->isChecked();
}

void CDlgKonfig::FillControls() {
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
  // buttons are set one by one.
  m_pVisibility->setExclusive(false);
  for (QAbstractButton* b : m_pVisibility->buttons()) b->setChecked(m_pVisibility->id(b) == m_nVisibility);
  m_pVisibility->setExclusive(true);
  m_pIsdn->setChecked(m_bIsdn);
}

LRESULT CDlgKonfig::OnUpdatePage(WPARAM code, LPARAM value) {
  switch (code) {
    case kUpdateAddressTable:
      // One dialog per request: an answer nobody waits for opens nothing.
      if (m_bClientsRequested && !m_bShowPosted && !m_bClientsOpen) {
        // The dialog is opened by a posted command, so its modal loop does not run inside this
        // update. Until then the flag keeps another press or answer from opening a second one.
        m_bShowPosted = true;
        PostCommand(this, ID_SHOW_CLIENTS);
      }
      m_bClientsRequested = false;
      break;
    case kUpdateGlobalSettings: {
      ReadControls();
      const WORD v = Sheet()->m_ApData.m_wVisibility;
      // 0 selects "Nein" and 0xFFFF "Immer"; every other value, such as 900, selects the 15
      // minutes.
      m_nVisibility = v == 0 ? 2 : v == 0xFFFF ? 0 : 1;
      m_bIsdn = Sheet()->m_ApData.m_bIsdnAllowed != 0;
      FillControls();
      break;
    }
    case kUpdateCheckPin:
      // Without an open dialog the answer is dropped. A value other than 0 means the password was
      // refused.
      if (m_pPasswordDlg != nullptr) {
        if (value != 0) {
          m_pPasswordDlg->OnOldPasswordWrong();
        } else {
          m_pPasswordDlg->OnOldPasswordOk();
        }
      }
      break;
    case kUpdateSetPin:
      if (m_pPasswordDlg != nullptr) {
        if (value != 0) {
          m_pPasswordDlg->OnNewPasswordRejected();
        } else {
          m_pPasswordDlg->OnPasswordChanged();
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

void CDlgKonfig::OnCommand(unsigned command) {
  if (command == ID_SHOW_CLIENTS) OnShowClients();
}

void CDlgKonfig::OnChangePassword() {
  if (m_pPasswordDlg != nullptr) return;
  CDlgKennwort dialog(this, Sheet());
  // Points at a local object, so it is set only while the dialog runs and cleared right after;
  // OnUpdatePage tests it before each use.
  m_pPasswordDlg = &dialog;
  RunModal(dialog);
  m_pPasswordDlg = nullptr;
}

void CDlgKonfig::OnChangeClients() {
  // A second press while the table is on its way asks nothing more.
  if (m_bClientsRequested || m_bShowPosted || m_bClientsOpen) return;
  // Set only if the request went out (0), so after a failure the button can be pressed again at
  // once.
  m_bClientsRequested = Sheet()->RequestAddressTable() == 0;
}

void CDlgKonfig::OnSetActive() {
  // An answer that never came does not keep the button dead.
  m_bClientsRequested = false;
}

// m_bClientsOpen covers the whole modal run, so a table that arrives meanwhile opens no second
// dialog. The posted flag is cleared first, since this command has now been handled.
void CDlgKonfig::OnShowClients() {
  m_bShowPosted = false;
  if (m_bClientsOpen) return;
  m_bClientsOpen = true;
  CDlgClients dialog(this, Sheet());
  RunModal(dialog);
  m_bClientsOpen = false;
}

void CDlgKonfig::OnModified() {
  m_bModified = true;
  SetModified(true);
}

// Writes the choices into the sheet's data before sending, and only after an edit. The 15 minutes
// become 900 seconds, which OnUpdatePage maps back to the same button. If no button is checked,
// m_nVisibility is -1, none of the three tests applies and the stored visibility is kept.
bool CDlgKonfig::OnApply() {
  ReadControls();
  if (m_bModified) {
    CAccessPointData& data = Sheet()->m_ApData;
    if (m_nVisibility == 0) data.m_wVisibility = 0xFFFF;
    if (m_nVisibility == 1) data.m_wVisibility = 900;
    if (m_nVisibility == 2) data.m_wVisibility = 0;
    data.m_bIsdnAllowed = m_bIsdn ? 1 : 0;
    Sheet()->SendGlobalSettings();
    m_bModified = false;
  }
  return CApPage::OnApply();
}

}  // namespace r7
