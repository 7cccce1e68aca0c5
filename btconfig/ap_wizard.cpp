/*
 * Runs the settings sheet of an access point and carries traffic between its pages and the device.
 * The first show activates the start page and posts a command that makes the sheet register with
 * CAPI. From then on messages, posted or sent from other threads, pass through event() and
 * WindowProc on the UI thread; answers update m_ApData and reach the active page as update codes.
 * In the other direction the Send functions pass m_ApData to the device. Closing goes through
 * CloseSequence, which wakes waiting senders before it releases the access point.
 */
#include "btconfig/ap_wizard.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include "btconfig/ap_page.h"
#include "btconfig/bt_config_app.h"
#include "btconfig/err_text_lib.h"
#include "btconfig/message_boxes.h"
#include "btconfig/pages.h"
#include "btconfig/r7_strings.h"
#include "btconfig/tray_notice.h"
#include "btconfig/win_message.h"
#include "platform/codepage.h"

namespace r7 {

unsigned UpdatePageMessage() {
  static const unsigned id = RegisterWindowMessage("CApWizard::UpdatePage");
  return id;
}

namespace {

// Upper case without padding or prefix: 255 gives "FF", 10 gives "A".
QString Hex(unsigned value) {
  return QString::number(value, 16).toUpper();
}

}  // namespace

// A message sent from another thread, handled on the UI thread.
struct CApWizard::SentCall {
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
  // result and done are written and read under m_SendMutex; the other fields stay as the sender
  // set them.
  LRESULT result = 0;
  bool done = false;
};

namespace {

class SentMessageEvent final : public QEvent {
 public:
  explicit SentMessageEvent(std::function<void()> run) : QEvent(Type()), m_Run(std::move(run)) {}
  static QEvent::Type Type() {
    // Registered once and then kept, so that event() compares with the same number the sender
    // used.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  std::function<void()> m_Run;
};

}  // namespace

CApWizard::CApWizard(unsigned captionId, QWidget* parent, int startPage, CBtConfigApp& app,
                     CErrTextLib& errText, CapiBinding& binding)
    : QDialog(parent), m_App(app), m_ErrText(errText), m_Binding(binding), m_nStartPage(startPage) {
  UpdatePageMessage();
  SupplServConfMessage();
  setObjectName(QStringLiteral("CApWizard"));
  setWindowTitle(LoadString(captionId));
  auto* layout = new QVBoxLayout(this);
  m_pTabs = new QTabWidget(this);
  m_pTabs->setObjectName(QStringLiteral("tabs"));
  for (CApPage* page : CreatePages(this)) m_pTabs->addTab(page, page->TabText());
  layout->addWidget(m_pTabs);
  DialogButtons buttons = AddDialogButtons(this, layout);
  m_pApply = buttons.box->addButton(QStringLiteral("Ü&bernehmen"), QDialogButtonBox::ApplyRole);
  m_pApply->setObjectName(QStringLiteral("12321"));
  m_pApply->setEnabled(false);
  // If a page refuses, the sheet stays open.
  connect(buttons.ok, &QPushButton::clicked, this, [this] {
    if (ApplyPages()) done(QDialog::Accepted);
  });
  connect(buttons.cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(m_pApply, &QPushButton::clicked, this, [this] { ApplyPages(); });
  connect(buttons.help, &QPushButton::clicked, this, [this] { OnHelp(); });
  // Connected after the tabs were added: adding the first tab already changes the current index,
  // and that must not activate a page before the sheet is shown.
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (CApPage* page = Page(index)) page->Activated();
  });
  resize(600, 500);
}

CApWizard::~CApWizard() {
  CloseSequence();
  // A sender woken by the close leaves before the mutex goes away.
  std::unique_lock<std::mutex> lock(m_SendMutex);
  // Senders still touch the mutex and the condition variable after waking, so destruction waits
  // until the last one has counted itself out.
  m_SendCv.wait(lock, [&] { return m_nSendWaiters == 0; });
}

CApPage* CApWizard::Page(int index) const {
  return dynamic_cast<CApPage*>(m_pTabs->widget(index));
}
int CApWizard::PageCount() const {
  return m_pTabs->count();
}
// Null until the first show, so UpdatePage drops any code that comes earlier.
CApPage* CApWizard::ActivePage() const {
  return m_bShown ? dynamic_cast<CApPage*>(m_pTabs->currentWidget()) : nullptr;
}
bool CApWizard::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  if (m_pTabs->currentIndex() != index) {
    m_pTabs->setCurrentIndex(index);  // activates the page
  } else if (CApPage* page = Page(index)) {
    // Setting the index that is already current emits no signal, so the page is activated
    // directly. This is the path for start page 0.
    page->Activated();
  }
  return true;
}

void CApWizard::PageModifiedChanged() {
  bool any = false;
  for (int i = 0; i < PageCount(); ++i) any = any || Page(i)->IsModified();
  m_pApply->setEnabled(any);
}

bool CApWizard::ApplyPages() {
  for (int i = 0; i < PageCount(); ++i) {
    CApPage* page = Page(i);
    // Pages never shown were not initialised and are skipped. The first refusal ends the loop;
    // pages before it have already been applied.
    if (page->IsCreated() && !page->OnApply()) return false;
  }
  return true;
}

void CApWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after hiding; only the first show picks the start page and
  // connects.
  if (m_bShown) return;
  m_bShown = true;
  SetActivePage(m_nStartPage);
  // The window is on the screen before any CAPI call is made.
  PostMessage(WM_COMMAND, ID_WIZARD_CONNECT, 0);
}

void CApWizard::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  QCoreApplication::postEvent(this, new WinMessageEvent(message, wParam, lParam));
}

LRESULT CApWizard::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  // On the UI thread a posted call would wait for the very thread that has to handle it, so it
  // runs directly.
  if (QThread::currentThread() == thread()) return WindowProc(message, wParam, lParam);
  // Shared with the event, because a sender woken by the close may leave before the event is
  // handled or deleted.
  auto call = std::make_shared<SentCall>(SentCall{message, wParam, lParam});
  {
    std::lock_guard<std::mutex> lock(m_SendMutex);
    // Checked under the same lock as the count: either the sender sees the close, or the
    // destructor sees the sender.
    if (m_bClosing) return 0;
    ++m_nSendWaiters;
  }
  QCoreApplication::postEvent(this, new SentMessageEvent([this, call] {
                                // Runs without the lock, since a handler may close the sheet and
                                // CloseSequence takes the same mutex.
                                LRESULT r = WindowProc(call->message, call->wParam, call->lParam);
                                std::lock_guard<std::mutex> lock(m_SendMutex);
                                call->result = r;
                                call->done = true;
                                m_SendCv.notify_all();
                              }));
  std::unique_lock<std::mutex> lock(m_SendMutex);
  // Ends with the answer or with the close, whichever comes first; a close without an answer
  // yields 0.
  m_SendCv.wait(lock, [&] { return call->done || m_bClosing; });
  --m_nSendWaiters;
  m_SendCv.notify_all();
  return call->done ? call->result : 0;
}

bool CApWizard::event(QEvent* event) {
  if (event->type() == WinMessageEvent::EventType()) {
    auto* m = static_cast<WinMessageEvent*>(event);
    WindowProc(m->m_nMessage, m->m_wParam, m->m_lParam);
    return true;
  }
  if (event->type() == SentMessageEvent::Type()) {
    static_cast<SentMessageEvent*>(event)->m_Run();
    return true;
  }
  return QDialog::event(event);
}

LRESULT CApWizard::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == SupplServConfMessage()) {
    OnSupplServConf(lParam);
    return 0;
  }
  switch (message) {
    case WM_ISDN_POLL:
      if (m_pAccessPoint) m_pAccessPoint->DoPoll(nullptr);
      return 0;
    case WM_ISDN_ERROR:
      OnIsdnError(lParam);
      return 0;
    case WM_BT_ERROR:
      OnBtError(lParam);
      return 0;
    case WM_BT_INFO:
      OnBtInfo(lParam);
      return 0;
    case WM_COMMAND:
      // m_nResult is negative until done() records a result, so a connect command still queued
      // when the sheet closes does nothing. A failed Connect has shown its error and closes the
      // sheet.
      if (wParam == ID_WIZARD_CONNECT && m_nResult < 0 && !Connect()) done(QDialog::Rejected);
      return 0;
    default:
      return 0;  // the library's other messages have no handler here
  }
}

bool CApWizard::Connect() {
  m_pAccessPoint = std::make_unique<CWizardAccesspoint>(m_Binding);
  // On failure the object stays in m_pAccessPoint; the done() that follows releases it in
  // CloseSequence.
  WORD result = m_pAccessPoint->Register(10, 1024, 1, true);
  if (result != 0) {
    m_ErrText.ShowErrorText(result, 0);
    return false;
  }
  m_pAccessPoint->SetNotifyWindow(this);
  m_pAccessPoint->ActivateSignal(0);
  m_App.m_strCapiManufacturer = m_pAccessPoint->GetManufacturerText();
  m_App.m_strCapiVersion = m_pAccessPoint->GetVersionText();
  m_App.m_strCapiSerial = m_pAccessPoint->GetSerialNumberText();
  BYTE profile[64] = {};
  // Without a profile the supplementary services are not requested, but the connection still
  // counts as made.
  if (m_pAccessPoint->CAPI_GET_PROFILE(profile, 0) == 0) m_pAccessPoint->RequestSupportedServices(1);
  m_pAccessPoint->BtRequestConnectionSettings();
  return true;
}

void CApWizard::OnIsdnError(LPARAM lParam) {
  const auto value = static_cast<DWORD>(lParam);
  // The low word is the kind, the high word the detail: 0x00020001 gives kind 1 and info 2.
  const int kind = static_cast<int>(value & 0xFFFF);
  const WORD info = static_cast<WORD>(value >> 16);
  if (kind != kIsdnErrorRequest) return;
  if (info == 1) ShowErrorBox(IDS_CAPI_UNKNOWN_CLASS);
  if (info == 2) ShowErrorBox(IDS_CAPI_UNKNOWN_FUNCTION);
}

void CApWizard::OnBtError(LPARAM lParam) {
  const auto* record = reinterpret_cast<const BtErrorRecord*>(lParam);
  if (record == nullptr) return;
  // PIN failures go to the active page, with the function as the update code and the info as its
  // value, instead of a message box.
  if (record->function == kBtRequestCheckPin || record->function == kBtSetPin) {
    UpdatePage(record->function, record->info);
  } else {
    ShowErrorBoxFmt(IDS_BT_CAPI_ERROR, Hex(record->function), Hex(record->info));
  }
}

void CApWizard::OnBtInfo(LPARAM lParam) {
  const auto value = static_cast<DWORD>(lParam);
  // Packed the other way round from OnIsdnError: here the high word selects the case, and the low
  // word is used only in the box for unknown functions.
  const WORD function = static_cast<WORD>(value >> 16);
  const WORD low = static_cast<WORD>(value & 0xFFFF);
  switch (function) {
    case kBtSetDevicename:
      SendTrayNotice(kTrayNoticeDeviceName, m_ApData.m_strName);
      break;
    case kBtSetGlobalSettings:
    case kBtSetAddressTable:
      break;
    case kBtRequestStatistics:
      UpdatePage(kUpdateStatistics, 0);
      break;
    case kBtRequestCheckPin:
      UpdatePage(kUpdateCheckPin, 0);
      break;
    case kBtSetPin:
      UpdatePage(kUpdateSetPin, 0);
      break;
    case kBtRequestAddressTable:
      if (m_pAccessPoint)
        UpdatePage(kUpdateAddressTable, reinterpret_cast<LPARAM>(m_pAccessPoint->GetAddressTable()));
      break;
    case kBtRequestGlobalSettings:
      if (m_pAccessPoint) {
        const CBtGlobalSettings* s = m_pAccessPoint->GetGlobalSettings();
        // Keeps the low 16 bits: 0x0000003C stays 60 seconds, and 0xFFFFFFFF becomes 0xFFFF, the
        // value for always visible.
        m_ApData.m_wVisibility = static_cast<WORD>(s->m_dwVisibility & 0xFFFF);
        m_ApData.m_bAcceptAll = s->m_bAcceptAll ? 1 : 0;
        m_ApData.m_bIsdnAllowed = s->m_bIsdnAllowed ? 1 : 0;
        UpdatePage(kUpdateGlobalSettings, 0);
      }
      break;
    case kBtRequestConnectionSettings:
      if (m_pAccessPoint) {
        const CBtLocalDeviceInformation* d = m_pAccessPoint->GetDeviceInformation();
        m_ApData.m_strName = d->m_strName;
        m_ApData.m_Address = d->m_Address;
        m_ApData.m_nLmpVersion = d->m_wLmpVersion;
        m_ApData.m_nLmpSubversion = d->m_wLmpSubversion;
        m_ApData.m_nHciVersion = d->m_wHciVersion;
        m_ApData.m_nFirmwareVersion = d->m_wFirmwareVersion;
        UpdatePage(kUpdateDeviceInfo, 0);
      }
      break;
    default:
      ShowInfoBoxFmt(IDS_BT_CAPI_INFO, Hex(function), Hex(low));
      break;
  }
}

void CApWizard::OnSupplServConf(LPARAM lParam) {
  // Takes ownership of the record, so it is freed on each way out, also when it belongs to another
  // controller. The sender must allocate it with new.
  std::unique_ptr<SupplServRecord> record(reinterpret_cast<SupplServRecord*>(lParam));
  if (!record || record->controller != 1) return;
  m_dwSupplServices = record->info == 0 ? record->services : 0;
  UpdatePage(kUpdateSupplServices, 0);
}

void CApWizard::UpdatePage(WPARAM code, LPARAM value) {
  if (CApPage* page = ActivePage()) page->UpdatePage(code, value);
}

WORD CApWizard::RequestAddressTable() {
  // No access point exists before Connect and after CloseSequence; callers then get this error
  // code instead of a request.
  if (!m_pAccessPoint) return capi::kIllegalAppId;
  return m_pAccessPoint->BtRequestAddressTable();
}

WORD CApWizard::SendGlobalSettings() {
  // Sends what m_ApData holds now, so new values must be stored there before the call.
  if (!m_pAccessPoint) return capi::kIllegalAppId;
  return m_pAccessPoint->BtSetGlobalSettings(m_ApData.m_wVisibility, m_ApData.m_bAcceptAll != 0,
                                             m_ApData.m_bIsdnAllowed != 0);
}

WORD CApWizard::SendDeviceName() {
  if (!m_pAccessPoint) return capi::kIllegalAppId;
  return m_pAccessPoint->BtSetDevicename(m_ApData.m_strName);
}

void CApWizard::OnHelp() {
  CApPage* page = ActivePage();
  // Without an active page the id is 0, and help opens at the base number itself.
  const unsigned dialog = page != nullptr ? page->DialogId() : 0u;
  m_App.WinHelp(static_cast<unsigned>(kHelpResourceBase) + dialog, kHelpContext);
}

void CApWizard::done(int result) {
  // The first result wins; a later done() leaves m_nResult unchanged.
  if (m_nResult < 0) m_nResult = result == QDialog::Accepted ? IDOK : IDCANCEL;
  CloseSequence();
  QDialog::done(result);
}

void CApWizard::CloseSequence() {
  {
    std::lock_guard<std::mutex> lock(m_SendMutex);
    // Set under the mutex, so that a sender between its check and its wait cannot miss the
    // wake-up.
    m_bClosing = true;
  }
  m_SendCv.notify_all();
  // Both done() and the destructor come here; the second pass finds the pointer empty and stops.
  if (!m_pAccessPoint) return;
  // The sheet is taken out as the message target before the signal stops and the registration is
  // released.
  m_pAccessPoint->SetNotifyWindow(nullptr);
  m_pAccessPoint->DeactivateSignal();
  m_pAccessPoint->Release();
  m_pAccessPoint.reset();
}

}  // namespace r7
