/*
 * Implements what the sheet's pages share, and the helpers for their dialogs. A page keeps its own
 * modified flag and tells the sheet about each change, so that the sheet can recompute its Apply
 * button. Update codes arrive by direct call through UpdatePage, while commands posted with
 * PostCommand come back later through event() and end in OnCommand. RunModal asks the installed
 * runner first and falls back to Qt's own modal loop.
 */
#include "btconfig/ap_page.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "btconfig/ap_wizard.h"
#include "btconfig/message_boxes.h"
#include "btconfig/pictures.h"
#include "btconfig/win_message.h"
#include "platform/codepage.h"

namespace r7 {
namespace {

// The static is built on first use, so a runner can be installed even while other globals are
// still being initialised.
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
  // Set before the call, so that a nested EnsureCreated from OnInitDialog does not initialise the
  // page a second time.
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
    // Other messages of this event type are consumed without any effect.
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
  // The event must come from new: the queue takes ownership and deletes it after delivery.
  QCoreApplication::postEvent(target, new WinMessageEvent(WM_COMMAND, command, 0));
}

void AddPageHeader(QWidget* page, QBoxLayout* layout, unsigned bitmapId, const QString& text) {
  auto* row = new QHBoxLayout;
  auto* picture = new QLabel(page);
  picture->setPixmap(Bitmap(bitmapId));
  picture->setAlignment(Qt::AlignTop);
  picture->setObjectName(QStringLiteral("bitmap%1").arg(bitmapId));
  auto* label = new QLabel(text, page);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(picture);
  row->addSpacing(8);
  row->addWidget(label, 1);
  layout->addLayout(row);
}

DialogButtons AddDialogButtons(QWidget* dialog, QBoxLayout* layout) {
  DialogButtons b{};
  b.box = new QDialogButtonBox(dialog);
  b.ok = b.box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  b.ok->setObjectName(QStringLiteral("1"));
  b.ok->setDefault(true);
  b.cancel = b.box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
  b.cancel->setObjectName(QStringLiteral("2"));
  b.help = b.box->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
  b.help->setObjectName(QStringLiteral("57670"));
  layout->addWidget(b.box);
  return b;
}

void Wipe(std::string& text) {
  // Writing through a volatile pointer keeps the compiler from dropping the zeros as dead stores.
  // The loop needs the old size, so clear comes after it.
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
  text.shrink_to_fit();
}

std::string PasswordBytes(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  std::string bytes =
      platform::Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  utf8.fill('\0');
  return bytes;
}

}  // namespace r7
