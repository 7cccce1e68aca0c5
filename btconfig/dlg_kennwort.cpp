/*
 * Changes the password in steps driven by the device's answers. OnOK sends the old password and
 * moves to state 1; the settings page passes the answers on, OnOldPasswordOk sends the new
 * password and moves to state 2, and OnPasswordChanged closes the dialog. A refusal returns to
 * state 0 and puts the focus on the field to correct.
 */
#include "btconfig/dlg_kennwort.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cwctype>

#include "btconfig/ap_page.h"
#include "btconfig/ap_wizard.h"
#include "btconfig/bt_config_app.h"
#include "btconfig/message_boxes.h"
#include "btconfig/r7_strings.h"
#include "btconfig/tray_notice.h"

namespace r7 {

constexpr int kMaxPasswordChars = 16;

CAlnumEdit::CAlnumEdit(QWidget* parent) : QLineEdit(parent) {
  setEchoMode(QLineEdit::Password);
  setMaxLength(kMaxPasswordChars);
}

// The codes are Ctrl+C, backspace, Ctrl+V, Ctrl+X and Ctrl+Z. What counts as a letter follows the
// C locale, which InitInstance sets for Czech.
bool CAlnumEdit::Accepts(char32_t c) {
  if (c == 3 || c == 8 || c == 22 || c == 24 || c == 26) return true;
  return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

void CAlnumEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool typed = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  if (typed) {
    for (char32_t c : text.toUcs4()) {
      // Codes below 0x20 pass, so Enter (0x0D) still works while "-" (0x2D) beeps. One refused
      // character drops the whole key event.
      if (c >= 0x20 && !Accepts(c)) {
        QApplication::beep();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

CDlgKennwort::CDlgKennwort(QWidget* parent, CApWizard* sheet) : QDialog(parent), m_pSheet(sheet) {
  setObjectName(QStringLiteral("309"));
  setWindowTitle(QStringLiteral("Kennwort eingeben"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_pOld = new CAlnumEdit(this);
  m_pOld->setObjectName(QStringLiteral("1026"));
  m_pNew = new CAlnumEdit(this);
  m_pNew->setObjectName(QStringLiteral("1024"));
  m_pRepeat = new CAlnumEdit(this);
  m_pRepeat->setObjectName(QStringLiteral("1025"));
  form->addRow(QStringLiteral("Altes Kennwort"), m_pOld);
  form->addRow(QStringLiteral("Neues Kennwort"), m_pNew);
  form->addRow(QStringLiteral("Neues Kennwort wiederholen"), m_pRepeat);
  layout->addLayout(form);
  DialogButtons buttons = AddDialogButtons(this, layout);
  connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(buttons.help, &QPushButton::clicked, this,
          [this] { m_pSheet->App().WinHelp(kHelpResourceBase + 309, kHelpContext); });
  setMinimumWidth(360);
}

// Covers a cancel while an answer is awaited, when the new password is still held.
CDlgKennwort::~CDlgKennwort() {
  WipePasswords();
}

void CDlgKennwort::WipePasswords() {
  Wipe(m_strOldPassword);
  Wipe(m_strNewPassword);
  Wipe(m_strRepeatPassword);
}

void CDlgKennwort::ReadControls() {
  WipePasswords();
  m_strOldPassword = PasswordBytes(m_pOld->text());
  m_strNewPassword = PasswordBytes(m_pNew->text());
  m_strRepeatPassword = PasswordBytes(m_pRepeat->text());
}

void CDlgKennwort::SelectAndFocus(QLineEdit* edit) {
  edit->selectAll();
  edit->setFocus();
}

// The old password is wiped as soon as it is handed over; the new one and its repeat must stay for
// OnOldPasswordOk.
void CDlgKennwort::OnOK() {
  if (m_nState != 0 || !m_pSheet->m_pAccessPoint) return;
  ReadControls();
  const WORD put = m_pSheet->m_pAccessPoint->BtRequestCheckPin(m_strOldPassword);
  Wipe(m_strOldPassword);
  if (put == 0) m_nState = 1;  // else: still waiting for input, OK may be pressed again
}

void CDlgKennwort::OnOldPasswordWrong() {
  m_nState = 0;
  WipePasswords();
  ShowErrorBox(IDS_OLD_PASSWORD_WRONG);
  SelectAndFocus(m_pOld);
}

void CDlgKennwort::OnOldPasswordOk() {
  // Ignores an answer that no longer matches a pending check.
  if (m_nState != 1) return;
  m_nState = 0;
  if (m_strNewPassword != m_strRepeatPassword) {
    WipePasswords();
    ShowErrorBox(IDS_CONFIRM_MISMATCH);
    SelectAndFocus(m_pNew);
    return;
  }
  // If sending fails the state stays 0, so OK can be pressed again; the strings are wiped either
  // way and read afresh then.
  if (m_pSheet->m_pAccessPoint && m_pSheet->m_pAccessPoint->BtSetPin(m_strNewPassword) == 0) m_nState = 2;
  WipePasswords();
}

// The strings were already wiped in OnOldPasswordOk; only the field's text is left, selected so
// that typing replaces it.
void CDlgKennwort::OnNewPasswordRejected() {
  m_nState = 0;
  ShowErrorBox(IDS_NEW_PASSWORD_INVALID);
  SelectAndFocus(m_pNew);
}

void CDlgKennwort::OnPasswordChanged() {
  if (m_nState != 2) return;
  m_nState = 0;
  m_pOld->clear();
  m_pNew->clear();
  m_pRepeat->clear();
  // Ends the modal loop but does not destroy the dialog, so m_pSheet may still be used below.
  accept();
  // Emptying the list under "only listed clients" would lock every client
  // out, the state the clients dialog refuses: the list then stays.
  if (m_pSheet->m_ApData.m_bAcceptAll != 0 && m_pSheet->m_pAccessPoint)
    m_pSheet->m_pAccessPoint->BtSetAddressTable(CBtBDAddressTable());
  SendTrayNotice(kTrayNoticePasswordChanged, {});
  ShowInfoBox(IDS_PASSWORD_CHANGED);
}

}  // namespace r7
