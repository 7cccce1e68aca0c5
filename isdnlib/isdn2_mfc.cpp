/*
 * Connects the ISDN class to a CapiBinding, turns its events into window messages and keeps the
 * receive, send and confirm queues. After Register, ActivateSignal starts a thread through the
 * signal table. Each signal reported raises m_nSignalsReceived and posts WM_ISDN_POLL; DoPoll then
 * handles a message, raises m_nSignalsHandled and frees the poll semaphore for the next round.
 * Events that carry the address of a short-lived object are sent rather than posted, so that the
 * object is still there when the window reads it. A successful Release also stops and joins the
 * thread.
 */
#include "isdnlib/isdn2_mfc.h"

#include <cstring>
#include <new>

#include "isdnlib/capi_trace.h"
#include "isdnlib/signal_table.h"
#include "platform/clock.h"
#include "platform/codepage.h"

CIsdn2Mfc::CIsdn2Mfc(CapiBinding& binding, CSignalTable* table)
    : m_Binding(binding), m_Table(table ? *table : gSignalTable) {}

CIsdn2Mfc::~CIsdn2Mfc() {
  // Cleared first, so that neither the release nor the thread, which may still be running, starts
  // another message to the window.
  m_pNotifyWnd = nullptr;
  WORD id = m_wAppID.load();
  if (id != 0) Release();
  // The thread uses this object: it is joined even when the release failed.
  if (m_wSignalAppId != 0) StopSignalThread(m_wSignalAppId, false);
}

WORD CIsdn2Mfc::CAPI_REGISTER(DWORD /*msgBufSize*/, DWORD maxConnections, DWORD maxBDataBlocks,
                              DWORD maxBDataLen, WORD* appId) {
  unsigned id = 0;
  // A failed registration hands back id 0, the value that means "not registered" throughout the
  // class.
  unsigned r = m_Binding.Register(maxConnections, maxBDataBlocks, maxBDataLen, &id);
  *appId = r == 0 ? static_cast<WORD>(id) : 0;
  return static_cast<WORD>(r);
}

WORD CIsdn2Mfc::CAPI_RELEASE(WORD appId) {
  return static_cast<WORD>(m_Binding.Release(appId));
}

WORD CIsdn2Mfc::CAPI_PUT_MESSAGE(WORD appId, BYTE* message) {
  return static_cast<WORD>(m_Binding.PutMessage(appId, message));
}

WORD CIsdn2Mfc::CAPI_GET_MESSAGE(WORD appId, CAPIMSG* message) {
  const BYTE* m = nullptr;
  unsigned r = m_Binding.GetMessage(appId, &m);
  *message = m;
  return static_cast<WORD>(r);
}

WORD CIsdn2Mfc::CAPI_INSTALLED() {
  return static_cast<WORD>(m_Binding.IsInstalled());
}

WORD CIsdn2Mfc::CAPI_GET_PROFILE(BYTE* buffer, WORD controller) {
  return static_cast<WORD>(m_Binding.GetProfile(controller, buffer));
}

WORD CIsdn2Mfc::CAPI_GET_MANUFACTURER(char* buffer) {
  // The buffer must hold at least 64 bytes, since that many are cleared before the binding fills
  // it.
  std::memset(buffer, 0, 64);
  return m_Binding.GetManufacturer(0, buffer) != nullptr ? 0 : capi::kMsgNotInstalled;
}

WORD CIsdn2Mfc::CAPI_GET_VERSION(DWORD* capiMajor, DWORD* capiMinor, DWORD* manuMajor, DWORD* manuMinor) {
  // Read into a local array, so the four outputs stay untouched on failure.
  DWORD v[4] = {};
  if (m_Binding.GetVersion(0, v) == nullptr) return capi::kMsgNotInstalled;
  *capiMajor = v[0];
  *capiMinor = v[1];
  *manuMajor = v[2];
  *manuMinor = v[3];
  return 0;
}

WORD CIsdn2Mfc::CAPI_GET_SERIAL_NUMBER(char* buffer) {
  std::memset(buffer, 0, 8);
  return m_Binding.GetSerialNumber(0, buffer) != nullptr ? 0 : capi::kMsgNotInstalled;
}

WORD CIsdn2Mfc::CAPI_WAIT_FOR_SIGNAL(WORD appId) {
  return static_cast<WORD>(m_Binding.WaitForSignal(appId, kSignalWaitSlice));
}

WORD CIsdn2Mfc::Register(WORD maxB3Blocks, WORD maxB3DataLen, BYTE controller, bool internal) {
  // The counters restart only for a new registration. CIsdn2Low::Register refuses a second one,
  // and a signal thread that is already running still needs their difference.
  if (!IsRegistered()) {
    m_nSignalsReceived = 0;
    m_nSignalsHandled = 0;
  }
  return CIsdn2::Register(maxB3Blocks, maxB3DataLen, controller, internal);
}

WORD CIsdn2Mfc::Release() {
  WORD id = m_wAppID.load();
  if (id == 0) return 0;
  // While this is set, SignalFailed drops errors, because the thread's wait may fail simply from
  // the id being released under it.
  m_bInRelease = true;
  WORD r = CIsdn2::Release();
  // Works with the saved id, as CIsdn2Low::Release sets m_wAppID to 0 on such a result. If the
  // application is still registered, the thread keeps running.
  if (capi::IsApplicationGone(r)) DeactivateSignal(id);
  m_bInRelease = false;
  return r;
}

int CIsdn2Mfc::Listen(const char* calling, DWORD cipMask, DWORD infoMask) {
  // Shares DoPoll's lock, so no poll from another thread runs during the request.
  CCritSecLock lock(m_csPoll);
  return CIsdn2::Listen(calling, cipMask, infoMask);
}

bool CIsdn2Mfc::AcquirePollSemaphore(std::chrono::milliseconds timeout) {
  platform::MutexLock lock(m_SemaphoreMutex);
  // The predicate is tested again after each wake-up, so a spurious one, or a permit that another
  // waiter took first, does not count. On a timeout the result is false and nothing is taken.
  bool got = m_SemaphoreCv.WaitFor(m_SemaphoreMutex, timeout, [&] {
    m_SemaphoreMutex.AssertHeld();
    return m_bSemaphoreAvailable;
  });
  if (got) m_bSemaphoreAvailable = false;
  return got;
}

void CIsdn2Mfc::ReleasePollSemaphore() {
  {
    platform::MutexLock lock(m_SemaphoreMutex);
    // A flag and not a counter: two releases in a row still allow one acquire.
    m_bSemaphoreAvailable = true;
  }
  m_SemaphoreCv.SignalAll();
}

bool CIsdn2Mfc::ActivateSignalEx(int priority, DWORD param) {
  WORD id = m_wAppID.load();
  if (id != 0 && !IsSignalActive()) {
    {
      platform::MutexLock lock(m_SemaphoreMutex);
      // The permit is there before the thread starts, so its first acquire need not wait for a
      // DoPoll.
      m_bSemaphoreAvailable = true;
    }
    m_bSemaphoreOpen = true;
    if (m_Table.NewThread(id, this, priority, param) == nullptr) {
      m_bSemaphoreOpen = false;
    } else {
      // Kept apart from m_wAppID, so the destructor can still find a thread to join when the
      // application id is already 0.
      m_wSignalAppId = id;
    }
  }
  // Also true when a thread was running before the call, in which case priority and param have no
  // effect. Without a registration it is false.
  return IsSignalActive();
}

bool CIsdn2Mfc::IsSignalActive() {
  WORD id = m_wAppID.load();
  if (id == 0) return false;
  return m_Table.Contains(id);
}

bool CIsdn2Mfc::DeactivateSignal() {
  if (!IsSignalActive()) return true;
  return DeactivateSignal(m_wAppID.load());
}

bool CIsdn2Mfc::DeactivateSignal(WORD appId) {
  WORD id = m_wAppID.load();
  // After a successful release m_wAppID is 0 and the old id is accepted. While registered, only
  // the current id is.
  if (id != 0 && id != appId) return false;
  StopSignalThread(appId, true);
  return true;
}

void CIsdn2Mfc::StopSignalThread(WORD appId, bool wake) {
  // The stop request comes before any wake-up; otherwise the thread could wake, find no reason to
  // leave and go back to waiting.
  const bool own = m_Table.RequestStop(appId, this);
  if (own && wake && IsRegistered()) {
    // Its confirmation wakes the thread's wait for a signal.
    CCapiMsgReqInfo req;
    req.SetPLCI(0);
    CapiPutMessage(req);
    ReleasePollSemaphore();
  } else if (m_bSemaphoreOpen) {
    ReleasePollSemaphore();
  }
  std::unique_ptr<CSignalTableEntry> owned;
  bool ended = false;
  if (m_Table.TakeOwnEntry(appId, this, kSignalStopTimeout, owned, ended)) {
    // The timeout is only traced. The join below still waits for the thread to end, so the call
    // can last longer than kSignalStopTimeout.
    if (!ended) Isdn2TraceLevel(1, "signal thread of application %u did not end in time", appId);
    owned.reset();  // joins: without its entry the thread leaves at its next check
    m_bSemaphoreOpen = false;
    m_wSignalAppId = 0;
  }
}

void CIsdn2Mfc::SignalArrived() {
  // Counted before the post, because DoPoll returns at once when it sees no more signals received
  // than handled.
  ++m_nSignalsReceived;
  CIsdnNotifyWindow* window = m_pNotifyWnd.load();
  if (window != nullptr) {
    window->PostMessage(WM_ISDN_POLL, m_wAppID.load(), reinterpret_cast<LPARAM>(this));
  }
}

void CIsdn2Mfc::SignalFailed(int kind, WORD result) {
  if (!m_bInRelease) {
    // The result goes into the upper 16 bits and the kind into the lower: result 0x1101 with kind
    // 2 gives 0x11010002.
    Post(WM_ISDN_ERROR,
         static_cast<LPARAM>((static_cast<DWORD>(result) << 16) | static_cast<DWORD>(kind & 0xFFFF)));
  }
}

void CIsdn2Mfc::OnSignal(DWORD /*param*/) {
  SignalArrived();
}

void CIsdn2Mfc::OnSignalError(int kind, WORD result) {
  SignalFailed(kind, result);
}

DWORD CIsdn2Mfc::GetPendingSignalCount() {
  if (!IsSignalActive()) return 0;
  // DoPoll keeps the handled count at or below the received one, so the unsigned difference does
  // not wrap.
  return m_nSignalsReceived.load() - m_nSignalsHandled.load();
}

// With an active signal thread, a call asks CIsdn2::DoPoll for one message, and only if a signal
// is outstanding; if none is, it returns 0 and does not write count. Without the thread, the
// caller's count is passed on as it is.
WORD CIsdn2Mfc::DoPoll(WORD* count) {
  if (!IsRegistered()) return capi::kIllegalAppId;
  if (IsSignalActive()) {
    DWORD received = m_nSignalsReceived.load();
    if (received <= m_nSignalsHandled.load()) return 0;
    WORD one = 1;
    WORD r;
    {
      CCritSecLock lock(m_csPoll);
      r = CIsdn2::DoPoll(&one);
    }
    // The permit goes back whatever r is, so a failed poll does not hold up the signal thread.
    ReleasePollSemaphore();
    DWORD handled = m_nSignalsHandled.load() + one;
    // Capped at the count read at the start: with received 5, handled 4 and one 2, the sum 6 is
    // stored as 5. Signals that arrived during the poll stay pending.
    m_nSignalsHandled = handled > received ? received : handled;
    if (count) *count = one;
    return r;
  }
  CCritSecLock lock(m_csPoll);
  return CIsdn2::DoPoll(count);
}

void CIsdn2Mfc::Post(unsigned message, LPARAM lParam) {
  CIsdnNotifyWindow* window = m_pNotifyWnd.load();
  if (window != nullptr) window->PostMessage(message, m_wAppID.load(), lParam);
}

// Returns the window's answer, so the call lasts until the window has handled the message. Without
// a window the caller gets noWindow, which is 1 for an incoming call and 0 by default.
LRESULT CIsdn2Mfc::Send(unsigned message, LPARAM lParam, LRESULT noWindow) {
  CIsdnNotifyWindow* window = m_pNotifyWnd.load();
  if (window == nullptr) return noWindow;
  return window->SendMessage(message, m_wAppID.load(), lParam);
}

void CIsdn2Mfc::DeliverIsdnError(int kind, WORD info) {
  Post(WM_ISDN_ERROR,
       static_cast<LPARAM>((static_cast<DWORD>(info) << 16) | static_cast<DWORD>(kind & 0xFFFF)));
}
void CIsdn2Mfc::DeliverIsdnNewState(int state) {
  Post(WM_ISDN_NEW_STATE, state);
}
void CIsdn2Mfc::DeliverIsdnListen() {
  Post(WM_ISDN_LISTEN, 0);
}

DWORD CIsdn2Mfc::DeliverIsdnIncomingCall(const CCapiMsg& ind) {
  return static_cast<DWORD>(Send(WM_ISDN_INCOMING_CALL, reinterpret_cast<LPARAM>(&ind), 1));
}

void CIsdn2Mfc::DeliverIsdnConnect() {
  Post(WM_ISDN_CONNECT, 0);
  // Drops whatever the three queues still hold from before this connection.
  ClearReceiveQueue();
  ClearSendQueue();
  ClearConfirmQueue();
}

void CIsdn2Mfc::DeliverIsdnDisconnect(WORD reason) {
  Post(WM_ISDN_DISCONNECT, reason);
}
void CIsdn2Mfc::DeliverIsdnDataReceived(WORD handle) {
  Post(WM_ISDN_DATA_RECEIVED, handle);
}
void CIsdn2Mfc::DeliverIsdnDataConfirmed(WORD handle) {
  Post(WM_ISDN_DATA_CONFIRMED, handle);
}

void CIsdn2Mfc::DeliverIsdnCharging(DWORD type, DWORD amount, DWORD multiplier, const char* currency) {
  IsdnChargingRecord record{};
  record.type = type;
  record.amount = amount;
  record.multiplier = type == 1 ? multiplier : 0;
  if (type == 1 && currency != nullptr) {
    // The record was zeroed and its last currency byte is not written here, so a longer text is
    // cut and stays terminated.
    std::strncpy(record.currency, currency, sizeof(record.currency) - 1);
  }
  Send(WM_ISDN_CHARGING, reinterpret_cast<LPARAM>(&record));
}

void CIsdn2Mfc::DeliverIsdnDtmf(const char* digits, int count) {
  // The cast to BYTE prevents sign extension: a char of 0xE4 arrives as 228, not as -28.
  for (int i = 0; i < count; ++i) Post(WM_ISDN_DTMF, static_cast<BYTE>(digits[i]));
}

void CIsdn2Mfc::DeliverIsdnGSMInd(const CMsgStruct& parameter) {
  Send(WM_ISDN_GSM_IND, reinterpret_cast<LPARAM>(&parameter));
}
void CIsdn2Mfc::DeliverIsdnGSMConf(const CMsgStruct& parameter) {
  Send(WM_ISDN_GSM_CONF, reinterpret_cast<LPARAM>(&parameter));
}
void CIsdn2Mfc::DeliverIsdnSupplementaryNotification(const CMsgStruct& parameter) {
  Send(WM_ISDN_SUPPL_NOTIFICATION, reinterpret_cast<LPARAM>(&parameter));
}
void CIsdn2Mfc::DeliverIsdnRecall() {
  Send(WM_ISDN_RECALL, 0);
}

bool CIsdn2Mfc::ClearReceiveQueue() {
  m_ReceiveQueue.RemoveAll();
  return true;
}
bool CIsdn2Mfc::AddReceiveTail(const BYTE* data, WORD length, WORD handle, WORD flags) {
  // CIsdn2DataQueue serves all three queues and takes a non-const pointer, hence the cast.
  return m_ReceiveQueue.AddTail(const_cast<BYTE*>(data), length, handle, flags);
}
bool CIsdn2Mfc::RemoveReceiveHead(const BYTE** data, WORD* length, WORD* handle, WORD* flags) {
  BYTE* d = nullptr;
  bool ok = m_ReceiveQueue.RemoveHead(&d, length, handle, flags);
  *data = d;
  return ok;
}
bool CIsdn2Mfc::ClearSendQueue() {
  m_SendQueue.RemoveAll();
  return true;
}
bool CIsdn2Mfc::AddSendTail(BYTE* data, WORD length, WORD handle, WORD flags) {
  return m_SendQueue.AddTail(data, length, handle, flags);
}
bool CIsdn2Mfc::AddSendHead(BYTE* data, WORD length, WORD handle, WORD flags) {
  return m_SendQueue.AddHead(data, length, handle, flags);
}
bool CIsdn2Mfc::RemoveSendHead(BYTE** data, WORD* length, WORD* handle, WORD* flags) {
  return m_SendQueue.RemoveHead(data, length, handle, flags);
}
bool CIsdn2Mfc::ClearConfirmQueue() {
  m_ConfirmQueue.RemoveAll();
  return true;
}
bool CIsdn2Mfc::AddConfirmTail(BYTE* data, WORD length, WORD handle) {
  // Entries are taken out again by handle alone, so the flags are stored as 0.
  return m_ConfirmQueue.AddTail(data, length, handle, 0);
}
bool CIsdn2Mfc::RemoveConfirmByHandle(WORD handle) {
  return m_ConfirmQueue.RemoveByHandle(handle);
}

bool CIsdn2Mfc::GetData(const BYTE*& data, WORD& length, WORD& handle, WORD& flags) {
  WORD h = 0, f = 0, l = 0;
  const BYTE* d = nullptr;
  // On failure data and length are reset, while handle and flags keep the caller's values.
  if (!RemoveReceiveHead(&d, &l, &h, &f)) {
    data = nullptr;
    length = 0;
    return false;
  }
  data = d;
  length = l;
  handle = h;
  flags = f;
  return true;
}

bool CIsdn2Mfc::GetData(std::string& text, WORD& handle, WORD& flags) {
  const BYTE* data = nullptr;
  WORD length = 0;
  if (!GetData(data, length, handle, flags)) return false;
  // Copies by length, so embedded NULs survive. A null pointer gives an empty text.
  text.assign(reinterpret_cast<const char*>(data), data ? length : 0);
  return true;
}

bool CIsdn2Mfc::UngetData(const BYTE* data, WORD length, WORD handle, WORD flags) {
  // Puts the block back at the head, so the next GetData returns it first.
  return m_ReceiveQueue.AddHead(const_cast<BYTE*>(data), length, handle, flags);
}

bool CIsdn2Mfc::PutData(const std::string& data, WORD handle, WORD flags) {
  // The length travels as a WORD, so 1 to 65535 bytes are accepted.
  if (data.size() > 0xFFFF || data.empty()) return false;
  BYTE* copy = new (std::nothrow) BYTE[data.size()];
  if (copy == nullptr) return false;
  std::memcpy(copy, data.data(), data.size());
  // After success the copy is no longer this method's to free; after a failure it still is.
  if (!PutDataBuffer(copy, static_cast<WORD>(data.size()), handle, flags)) {
    delete[] copy;
    return false;
  }
  return true;
}

// Leaves the receive queue alone, so data that has already arrived can still be fetched with
// GetData.
void CIsdn2Mfc::ClearDataQueues() {
  ClearSendQueue();
  ClearConfirmQueue();
}

std::string CIsdn2Mfc::FormatCallingNumber(bool withPrefix) {
  std::string number = m_pszRemoteNumber;
  if (withPrefix && !number.empty()) {
    // Bits 4 to 6 are the type of number as in Q.931: 0x10 international, 0x20 national. Type 0x21
    // with "30123" gives "030123", and type 0x11 with "4930123" gives "004930123". Other types get
    // no prefix.
    WORD kind = m_wRemoteNumberType & 0x70;
    if (kind == 0x10) {
      number = "00" + number;
    } else if (kind == 0x20) {
      number = "0" + number;
    }
  }
  return number;
}

std::string CIsdn2Mfc::GetRemoteNumber() {
  return m_pszRemoteNumber;
}

std::string CIsdn2Mfc::GetManufacturerText() {
  char buffer[64] = "";
  // This call also updates the flag that decides the format of GetVersionText.
  if (!GetManufacturer(buffer, sizeof(buffer))) return "";
  return platform::Cp850ToCp1252(buffer);
}

std::string CIsdn2Mfc::GetVersionText() {
  // Room for 24 characters; a longer version text is cut.
  char buffer[25] = "";
  if (!GetVersionString(buffer, sizeof(buffer))) return "";
  return platform::Cp850ToCp1252(buffer);
}

std::string CIsdn2Mfc::GetSerialNumberText() {
  // Seven characters and the NUL, the same limit that GetSerialNumber applies.
  char buffer[8] = "";
  if (!GetSerialNumber(buffer, sizeof(buffer))) return "";
  return platform::Cp850ToCp1252(buffer);
}
