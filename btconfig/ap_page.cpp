#include "btconfig/ap_page.h"

#include <QCoreApplication>

#include "btconfig/ap_wizard.h"
#include "btconfig/message_boxes.h"
#include "btconfig/win_message.h"

namespace r7 {
namespace {

ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}

}  // namespace

CApPage::CApPage(CApWizard* sheet, unsigned dialogId, const QString& tabText)
    : QWidget(nullptr), m_pSheet(sheet), m_nDialogId(dialogId), m_strTab(tabText) {
  setObjectName(QString::number(dialogId));
}

void CApPage::EnsureCreated() {
  if (m_bCreated) return;
  m_bCreated = true;
  OnInitDialog();
}

LRESULT CApPage::UpdatePage(WPARAM code, LPARAM value) {
  m_Received.push_back(code);
  return OnUpdatePage(code, value);
}

bool CApPage::OnApply() {
  SetModified(false);
  return true;
}

void CApPage::SetModified(bool modified) {
  m_bPageModified = modified;
  if (m_pSheet != nullptr) m_pSheet->PageModifiedChanged();
}

bool CApPage::event(QEvent* event) {
  if (event->type() == WinMessageEvent::EventType()) {
    auto* m = static_cast<WinMessageEvent*>(event);
    if (m->m_nMessage == WM_COMMAND) OnCommand(static_cast<unsigned>(m->m_wParam));
    return true;
  }
  return QWidget::event(event);
}

void SetModalRunner(ModalRunner runner) {
  Runner() = std::move(runner);
}

int RunModal(QDialog& dialog) {
  if (Runner()) return Runner()(dialog);
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void PostCommand(QWidget* target, unsigned command) {
  QCoreApplication::postEvent(target, new WinMessageEvent(WM_COMMAND, command, 0));
}

}  // namespace r7
