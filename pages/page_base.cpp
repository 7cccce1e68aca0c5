/*
 * Carries a page through its life: showing it loads the controls from the document, the first
 * change after that switches to edit mode, and Commit stores the controls and marks the document
 * as modified. Hiding it closes the sub-dialog, of which a page holds one at a time. Requests to
 * the rest of the program travel as messages posted to the parent. The free functions after the
 * class set up controls, fill format strings and filter number input.
 */
#include "pages/page_base.h"

#include <configdata/config_settings.h>
#include <configdata/number_filter.h>
#include <resources/resources.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>

#include "shell/hover_help.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/steuerung.h"

namespace pages {

using shell::LPARAM;
using shell::WPARAM;

CPage::CPage(QWidget* parent, unsigned page_id)
    : CPageDialog(parent, static_cast<int>(page_id)), m_nPageId(page_id) {
  // An explicitly hidden child stays hidden when its parent is shown, so a page appears only when
  // it is asked to.
  hide();
}

CPage::~CPage() {
  delete m_pSubDialog.data();
}

void CPage::OnShowWindow(bool show) {
  m_bShown = show;
  if (show) {
    m_bChanged = false;
    // Signals raised while the controls are filled must not count as changes; editTextChanged, for
    // one, also fires for texts set by code.
    m_bLoading = true;
    LoadFromDocument();
    m_bLoading = false;
  } else {
    CloseSubDialog();
  }
  OnShown(show);
}

void CPage::NoteChange() {
  // Only the first change after loading calls SetEditMode; Commit and the next showing arm it
  // again.
  if (m_bLoading || !m_bShown || m_bChanged) return;
  m_bChanged = true;
  SetEditMode();
}

void CPage::TrackChanges(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, this, [this] { NoteChange(); });
}

void CPage::TrackChanges(QAbstractButton* button) {
  QObject::connect(button, &QAbstractButton::clicked, this, [this] { NoteChange(); });
}

void CPage::TrackChanges(QComboBox* combo) {
  QObject::connect(combo, &QComboBox::activated, this, [this] { NoteChange(); });
  if (combo->isEditable()) {
    QObject::connect(combo, &QComboBox::editTextChanged, this, [this] { NoteChange(); });
  }
}

void CPage::Commit() {
  StoreToDocument();
  if (gpSettings != nullptr) gpSettings->SetModified(1);
  m_bChanged = false;
}

void CPage::Leave() {
  ShowWindow(false);
  PostToParent(UM_REQUEST, PAGE_UEBERSICHT, 0);
}

bool CPage::LeaveOnBack(const shell::Msg& msg) {
  if ((msg.message != BTN_ZURUECK && msg.message != BTN_ABBRECHEN) ||
      msg.lParam == static_cast<LPARAM>(UM_REQUEST))
    return false;
  Leave();
  return true;
}

void CPage::PostToParent(unsigned message, WPARAM wParam, LPARAM lParam) {
  shell::PostToWindow(parentWidget(), message, wParam, lParam);
}

void CPage::PostCommand(int command) {
  PostToParent(UM_REQUEST, UM_REQUEST, command);
}

void CPage::AdoptSubDialog(QWidget* dialog) {
  CloseSubDialog();
  m_pSubDialog = dialog;
  dialog->setParent(this);
}

void CPage::CloseSubDialog() {
  QWidget* dialog = m_pSubDialog.data();
  if (dialog == nullptr) return;
  // Cleared before the hiding, so a nested call finds nothing left to close.
  m_pSubDialog = nullptr;
  if (auto* t = dynamic_cast<shell::MessageTarget*>(dialog)) {
    t->ShowWindow(false);
  } else {
    dialog->hide();
  }
  // The sub-dialog may be reporting from inside its own handler.
  dialog->deleteLater();
}

void SetUpRadio(shell::KCheckButton& radio, const QString& text, int help_id, const QRect& rect) {
  radio.SetRadio(true);
  radio.SetColourIndex(4);
  radio.SetHelpId(help_id);
  radio.setText(text);
  radio.MoveWindow(rect);
}

void PlaceStatic(shell::KStatic& s, const QString& text, const QRect& r, bool bold) {
  s.SetWindowText(text);
  s.SetBold(bold);
  s.SetTransparent(true);
  s.MoveWindow(r);
}

bool OfferToRadios(std::initializer_list<shell::KCheckButton*> radios, const shell::Msg& msg) {
  bool taken = false;
  // The call stands before `|| taken`, so each radio gets the message even after another has taken
  // it.
  for (shell::KCheckButton* r : radios) taken = r->PreTranslateMessage(msg) || taken;
  return taken;
}

// Replaces printf-like placeholders with ready texts: "%02ld" with "5" gives "05". The conversion
// letter is skipped unread, a missing argument counts as empty text, and a placeholder cut off at
// the end of the format is dropped.
QString FormatString(unsigned id, std::initializer_list<QString> args) {
  const QString format = res::String(id);
  QString out;
  auto next = args.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    const bool zero = j < format.size() && format[j] == '0';
    int width = 0;
    while (j < format.size() && format[j].isDigit()) width = width * 10 + format[j++].digitValue();
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
    if (j >= format.size()) break;
    QString value = next != args.end() ? *next++ : QString();
    if (value.size() < width) value = value.rightJustified(width, zero ? QChar('0') : QChar(' '));
    out += value;
    i = j;
  }
  return out;
}

QString FormatString(unsigned id, std::initializer_list<long> args) {
  QStringList texts;
  for (long v : args) texts << QString::number(v);
  // An initializer_list cannot be built with a length known only at run time, hence one case per
  // count; arguments after the fourth are not used.
  switch (texts.size()) {
    case 0:
      return FormatString(id, std::initializer_list<QString>{});
    case 1:
      return FormatString(id, {texts[0]});
    case 2:
      return FormatString(id, {texts[0], texts[1]});
    case 3:
      return FormatString(id, {texts[0], texts[1], texts[2]});
    default:
      return FormatString(id, {texts[0], texts[1], texts[2], texts[3]});
  }
}

void AcceptDigitsOnly(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const QString digits = QString::fromStdString(FilterNumber(text.toStdString(), 0));
    if (digits == text) return;
    const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - digits.size());
    // setText does not raise textEdited, so the filter does not call itself. It moves the cursor,
    // which is therefore put back, less the number of characters dropped: from 3 with one
    // character dropped it goes to 2.
    edit->setText(digits);
    edit->setCursorPosition(std::max(0, cursor));
  });
}

}  // namespace pages
