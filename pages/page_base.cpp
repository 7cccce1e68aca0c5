#include "pages/page_base.h"

#include <configdata/config_settings.h>
#include <configdata/number_filter.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "shell/hover_help.h"
#include "shell/k_controls.h"
#include "shell/steuerung.h"

namespace pages {

using shell::LPARAM;
using shell::WPARAM;

CPage::CPage(QWidget* parent, unsigned page_id)
    : CPageDialog(parent, static_cast<int>(page_id)), m_nPageId(page_id) {
  hide();
}

CPage::~CPage() {
  delete m_pSubDialog.data();
}

void CPage::OnShowWindow(bool show) {
  m_bShown = show;
  if (show) {
    m_bChanged = false;
    m_bLoading = true;
    LoadFromDocument();
    m_bLoading = false;
  } else {
    CloseSubDialog();
  }
  OnShown(show);
}

void CPage::NoteChange() {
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

bool OfferToRadios(std::initializer_list<shell::KCheckButton*> radios, const shell::Msg& msg) {
  bool taken = false;
  for (shell::KCheckButton* r : radios) taken = r->PreTranslateMessage(msg) || taken;
  return taken;
}

void AcceptDigitsOnly(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const QString digits = QString::fromStdString(FilterNumber(text.toStdString(), 0));
    if (digits == text) return;
    const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - digits.size());
    edit->setText(digits);
    edit->setCursorPosition(std::max(0, cursor));
  });
}

}  // namespace pages
