/*
 * Drives a CAPI 2.0 application from loading the library to clearing a call. Open climbs from
 * unloaded to running, and Close steps back down: thread, registration, library. The receive
 * thread passes each message through OnMessage to HandleConf or HandleInd and on to a handler per
 * command, then gives a confirmation's result to the sender waiting in PutMessage. Connect and
 * Disconnect send the first request; the handlers send the follow-up requests, update the
 * connection table and set the events those two wait for. The table lock is released before a
 * message is put.
 */
#include "devicelink/capi_application.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/clock.h"
#include "platform/output.h"
#include "platform/value_string.h"

namespace {

// How long one poll of the receive loop waits in capi20_waitformessage; the
// loop sees a stop request within this time.
constexpr long kPollMicroseconds = 10000;
constexpr uint32_t kConnectWaitMs = 10000;
constexpr uint32_t kDisconnectWaitMs = 5000;
constexpr uint32_t kErrorPauseMs = 10;

// A called-party struct: length, type 0x80, digits; a calling-party struct:
// length, 0x00, 0x80, digits. Empty for an empty number.
std::vector<uint8_t> NumberStruct(const std::string& digits, bool calling) {
  // The first byte counts the bytes after it. "110" becomes 04 80 31 31 30 as a called number and
  // 05 00 80 31 31 30 as a calling number.
  std::vector<uint8_t> s;
  if (digits.empty()) return s;
  // Longer numbers are cut so that the count stays at 254 (253 + 1 or 252 + 2); a first byte of
  // 255 would announce CAPI's extended length form.
  const size_t max = calling ? 252 : 253;
  const size_t n = digits.size() < max ? digits.size() : max;
  s.push_back(static_cast<uint8_t>(n + (calling ? 2 : 1)));
  if (calling) s.push_back(0x00);
  s.push_back(0x80);
  s.insert(s.end(), digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(n));
  return s;
}

}  // namespace

namespace {

constexpr platform::ValueString kLinkStateNames[] = {
    {CCapiApplication::kUnloaded, "unloaded"},     {CCapiApplication::kLoaded, "loaded"},
    {CCapiApplication::kRegistered, "registered"}, {CCapiApplication::kRunning, "running"},
    {CCapiApplication::kListening, "listening"},   {CCapiApplication::kOpen, "open"},
};

}  // namespace

const char* CCapiApplication::StateName(uint32_t state) {
  return platform::ValueName(kLinkStateNames, static_cast<int>(state), "unknown");
}

CCapiApplication::CCapiApplication(CapiLibraryLoader& loader) : m_loader(loader) {}

CCapiApplication::~CCapiApplication() {
  // A derived class has stopped the thread already; this only guards against
  // a forgotten Shutdown (the thread never outlives the object).
  {
    platform::MutexLock lock(m_abortLock);
    // Set under the lock, so that OnError cannot test the flag, miss the signal and then still go
    // to sleep.
    m_abort = true;
    m_abortSignal.SignalAll();
  }
  // The join comes before the release and the library close, because the thread calls through m_fn
  // into that library.
  if (m_rxThread.joinable()) m_rxThread.join();
  platform::MutexLock put(m_putLock);
  if (m_fn.release && m_applId != 0) m_fn.release(m_applId);
  if (m_module) m_loader.Close(m_module);
}

// A new path takes effect at the next LoadDll that opens a library; a module already open stays in
// use.
bool CCapiApplication::SetDllPath(const std::string& path) {
  if (path.size() > 260 || !IsAcceptableCapiLibraryPath(path)) return false;
  m_dllPath = path;
  return true;
}

bool CCapiApplication::LoadDll() {
  if (m_module) return true;
  void* module = m_loader.Open(m_dllPath);
  if (!module) return false;
  // Resolved into a local first, so m_fn receives a complete set of functions or is left as it
  // was.
  CapiFunctions fn;
  if (!ResolveCapiFunctions(m_loader, module, fn)) {
    m_loader.Close(module);
    return false;
  }
  {
    platform::MutexLock put(m_putLock);
    m_fn = fn;
  }
  m_module = module;
  m_state = kLoaded;
  return true;
}

// The function table is emptied under the put lock before the library closes: a Put on another
// thread either finishes first or finds no putMessage and fails. The cached manufacturer text goes
// too, so the next library is asked afresh. With no module loaded the result is true.
bool CCapiApplication::UnloadDll() {
  {
    platform::MutexLock put(m_putLock);
    m_fn = CapiFunctions{};
  }
  m_state = kUnloaded;
  void* module = m_module;
  m_module = nullptr;
  m_manufacturer.clear();
  return !module || m_loader.Close(module);
}

unsigned CCapiApplication::GetControllerCount() {
  if (!m_fn.getProfile) return 0;
  unsigned char profile[64] = {};
  if (m_fn.getProfile(0, profile) != 0) return 0;
  // Controller 0 asks for the number of controllers, returned in the first two bytes, low byte
  // first: 02 00 means 2.
  return static_cast<unsigned>(profile[0] | profile[1] << 8);
}

// CAPI reports 0 for "installed", so a non-zero result means absent. An installed CAPI without a
// controller counts as absent as well.
bool CCapiApplication::IsCapiPresent() {
  if (!m_fn.isInstalled || m_fn.isInstalled() != 0) return false;
  return GetControllerCount() >= 1;
}

// The text is asked for once and kept until UnloadDll, including the error text stored when the
// call fails.
std::string CCapiApplication::CheckManufacturer() {
  if (m_manufacturer.empty() && m_fn.getManufacturer) {
    unsigned char text[64] = {};
    if (m_fn.getManufacturer(0, text)) {
      m_manufacturer.assign(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<char*>(text), 63));
    } else {
      m_manufacturer = "Error 0x00";
    }
  }
  return m_manufacturer;
}

// Each failure after loading goes through Close, which undoes just what the current state says was
// reached: at kLoaded it unloads, at kRegistered it releases the registration first.
bool CCapiApplication::Open() {
  // Already registered: a second registration would leak the first and its
  // receive thread.
  if (m_state >= kRegistered) return false;
  m_applId = 0;
  if (!LoadDll()) return false;
  if (!IsCapiPresent()) {
    Close();
    return false;
  }
  unsigned applId = 0;
  const unsigned r =
      m_fn.registerApplication(kMaxLogicalConnections, kMaxBDataBlocks, kMaxBDataLength, &applId);
  // Blocks left unconfirmed under an earlier registration will not be confirmed under this one, so
  // the send window starts empty.
  m_outstandingDataB3 = 0;
  m_dataWindow.Reset();
  if (r != 0 || applId == 0 || applId > 0xFFFF) {
    Close();
    return false;
  }
  m_applId = static_cast<uint16_t>(applId);
  m_state = kRegistered;

  const std::string text = CheckManufacturer();
  const std::string name = GetManufacturerName();
  const std::string prefix = GetManufacturerPrefix();
  // Either an exact name or a matching prefix is enough. The base class returns an empty prefix,
  // which matches any text, so this check rejects something only when a derived class overrides
  // GetManufacturerPrefix.
  if (text != name && text.compare(0, prefix.size(), prefix) != 0) {
    platform::TraceLog("CCapiApplication::Open: manufacturer \"%s\" not accepted", text.c_str());
    Close();
    return false;
  }

  // An earlier StopRxThread leaves the flag true; it must be cleared before the thread starts, or
  // the loop would end at its first test.
  m_abort = false;
  m_rxError = 0;
  try {
    m_rxThread = std::thread([this] { RxThread(); });
  } catch (const std::system_error& e) {
    // Release the registration before reporting.
    Close();
    throw CCapiException(CCapiException::kAbortSignal, static_cast<uint32_t>(e.code().value()));
  }
  m_state = kRunning;
  return true;
}

// Takes the link down step by step from its current state. False means that nothing was loaded, or
// that the release or the library close failed. After a failed release the state stays kRegistered
// with the ID and library kept, so Close can be called again. In the listening and open states it
// does nothing and returns true.
bool CCapiApplication::Close() {
  uint32_t state = m_state;
  if (state == kUnloaded) return false;
  if (state == kListening || state == kOpen) return true;  // the channel closes first
  if (state == kRunning) {
    StopRxThread();
    // StopRxThread lowers the state to kRegistered, which leads into the release below.
    state = m_state;
  }
  if (state == kRegistered) {
    // The port's reader thread may still send a confirmation through this
    // application: its put ends before the registration goes, or finds none.
    platform::MutexLock put(m_putLock);
    if (m_fn.release && m_fn.release(m_applId) != 0) return false;
    m_applId = 0;
    m_state = kLoaded;
  }
  return UnloadDll();
}

// Forces the listening and open states down to kRunning, since Close would return early in them.
// The result comes from the state, so an application that was already unloaded also gives true.
bool CCapiApplication::Shutdown() {
  if (m_state >= kRunning) m_state = kRunning;
  Close();
  return m_state == kUnloaded;
}

// Must not run on the receive thread, which would then join itself. DeliverError follows the join,
// when no confirmation can arrive any more, and ends a waiting PutMessage with -3 instead of
// letting its time run out.
void CCapiApplication::StopRxThread() {
  {
    platform::MutexLock lock(m_abortLock);
    m_abort = true;
    m_abortSignal.SignalAll();
  }
  if (m_rxThread.joinable()) m_rxThread.join();
  if (m_state >= kRunning) m_state = kRegistered;
  // A put still waiting learns nothing more from this application.
  DeliverError();
}

bool CCapiApplication::Put(CCapiMessage& message) {
  platform::MutexLock put(m_putLock);
  uint8_t buffer[kSendBuffer];
  // The ID is filled in under the put lock, replacing the one the message was built with, so it
  // belongs to the registration that is current at this moment.
  message.applId = m_applId;
  const size_t n = message.ToMessage(buffer, sizeof buffer);
  // No registration (released, or not yet made): nothing to put through.
  if (n == 0 || !m_fn.putMessage || m_applId == 0) return false;
  const unsigned r = m_fn.putMessage(m_applId, buffer);
  if (r != 0) {
    // The CAPI error code of a failed put stays readable through GetLastReason.
    m_lastReason = static_cast<uint16_t>(r);
    return false;
  }
  return true;
}

// Without a wait, neither the sender lock nor the pending fields are touched, so handlers can send
// while another thread waits here. A handler must not pass a wait time: it would block the receive
// thread that has to deliver the confirmation.
int CCapiApplication::PutMessage(CCapiMessage& message, uint32_t waitMs) {
  if (waitMs == 0) return Put(message) ? 0 : -3;
  platform::MutexLock sender(m_senderLock);
  {
    platform::MutexLock lock(m_resultLock);
    // The expected confirmation is noted before the put, because the receive thread may deliver it
    // before Put has even returned.
    m_pending = true;
    m_pendingCommand = message.command;
    // Message numbers are 16 bits wide on the wire, so both sides are compared that way: 0x18005
    // is awaited as 0x8005.
    m_pendingNumber = message.messageNumber & 0xFFFF;
    m_ready = false;
  }
  if (!Put(message)) {
    platform::MutexLock lock(m_resultLock);
    m_pending = false;
    m_ready = false;
    return -3;
  }
  platform::MutexLock lock(m_resultLock);
  const bool got = m_resultReady.WaitFor(m_resultLock, platform::Clock::Duration(waitMs), [&] {
    m_resultLock.AssertHeld();
    return m_ready;
  });
  // Deliver discards handler results of -1, so a -1 from here means that the time ran out.
  const int result = got ? m_handlerResult : -1;
  m_pending = false;
  m_ready = false;
  return result;
}

// Command and message number must both match, and the first match wins: once m_ready is set, later
// ones are dropped. Confirmations of messages sent without a wait usually end in the trace line
// too, as no sender expects them.
void CCapiApplication::Deliver(const CCapiMessage& m, int result, uint32_t out1, uint32_t out2) {
  if (result == -1 || m.subcommand != CCapiMessage::kConf) return;
  platform::MutexLock lock(m_resultLock);
  if (!m_pending || m_ready || m.command != m_pendingCommand ||
      (m.messageNumber & 0xFFFF) != m_pendingNumber) {
    platform::TraceLog("CCapiApplication: confirmation 0x%02X #%u dropped", m.command, m.messageNumber);
    return;
  }
  m_handlerResult = result;
  m_handlerOut1 = out1;
  m_handlerOut2 = out2;
  m_ready = true;
  m_resultReady.SignalAll();
}

void CCapiApplication::DeliverError() {
  platform::MutexLock lock(m_resultLock);
  if (!m_pending || m_ready) return;
  m_handlerResult = -3;
  m_ready = true;
  m_resultReady.SignalAll();
}

// Polls with a short time-out so that m_abort is seen soon, and handles one message per round. The
// ID is read once, which holds because Close joins this thread before it releases the
// registration.
void CCapiApplication::RxThread() {
  CCapiMessage record(m_applId);
  uint32_t idleCounter = 0;
  bool idleAllowed = true;
  const unsigned applId = m_applId;
  while (!m_abort) {
    struct timeval timeout {
      0, kPollMicroseconds
    };
    unsigned r = m_fn.waitForMessage(applId, &timeout);
    unsigned char* message = nullptr;
    if (r == 0) r = m_fn.getMessage(applId, &message);
    if (r == 0 && message) {
      idleCounter = 0;
      idleAllowed = true;
      // The first two bytes hold the total message length, low byte first: 0E 00 is 14 bytes.
      const size_t length = static_cast<size_t>(message[0] | message[1] << 8);
      if (!record.FromMessage(message, length)) {
        platform::TraceLog("CCapiApplication: malformed message 0x%02X 0x%02X dropped", message[4],
                           message[5]);
        continue;
      }
      uint32_t out1 = 0, out2 = 0;
      const int res = OnMessage(record, out1, out2);
      Deliver(record, res, out1, out2);
    } else if (r == kQueueEmpty || (r == 0 && !message)) {
      // OnIdle is called on each empty poll with 0, 1, 2 and so on until it returns false; the
      // next message or transport error starts the count again.
      if (idleAllowed) idleAllowed = OnIdle(idleCounter++);
    } else if (r == kNotInstalled) {
      // The thread ends by itself here while m_state stays as it was. The owner learns of it
      // through GetRxError and still has to call Close, which joins the thread.
      m_rxError = r;
      m_abort = true;
    } else {
      idleCounter = 0;
      idleAllowed = true;
      // A transport error fails the waiting sender at once; the loop then goes on after the pause
      // in OnError.
      DeliverError();
      OnError(r);
    }
  }
}

int CCapiApplication::OnMessage(CCapiMessage& m, uint32_t& out1, uint32_t& out2) {
  if (m.subcommand == CCapiMessage::kConf) return HandleConf(m, out1, out2);
  if (m.subcommand == CCapiMessage::kInd) return HandleInd(m, out1, out2);
  return -1;
}

bool CCapiApplication::OnIdle(uint32_t) {
  return false;
}

void CCapiApplication::OnError(uint32_t) {
  // A short pause so that a broken transport does not spin the loop; a stop
  // request ends it at once.
  platform::MutexLock lock(m_abortLock);
  m_abortSignal.WaitFor(m_abortLock, platform::Clock::Duration(kErrorPauseMs),
                        [&] { return m_abort.load(); });
}

// Presets out1 with the command in the upper half and the subcommand in the lower, so command 0x05
// gives 0x0005 above. A command without a handler still returns its info value, which answers a
// waiting sender.
int CCapiApplication::HandleConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2) {
  out1 = m.command << 16 | m.subcommand;
  switch (m.command) {
    case 0x01:
      return HandleAlertConf(m, out1, out2);
    case 0x02:
      return HandleConnectConf(m, out1, out2);
    case 0x04:
      return HandleDisconnectConf(m, out1, out2);
    case 0x05:
      return HandleListenConf(m, out1, out2);
    case 0x08:
      return HandleInfoConf(m, out1, out2);
    case 0x41:
      return HandleSelectBProtocolConf(m, out1, out2);
    case 0x80:
      return HandleFacilityConf(m, out1, out2);
    case 0x82:
      return HandleConnectB3Conf(m, out1, out2);
    case 0x84:
      return HandleDisconnectB3Conf(m, out1, out2);
    case 0x86:
      return HandleDataB3Conf(m, out1, out2);
    case 0x87:
      return HandleResetB3Conf(m, out1, out2);
    case 0xFF:
      return HandleManufacturerConf(m, out1, out2);
    default:
      out2 = 0;
      return m.info;
  }
}

// Deliver ignores indications, so these results reach no sender. The handlers work through the
// connection table, the events and the messages they send.
int CCapiApplication::HandleInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2) {
  out1 = 0;
  out2 = 0;
  switch (m.command) {
    case 0x02:
      return HandleConnectInd(m, out1, out2);
    case 0x03:
      return HandleConnectActiveInd(m, out1, out2);
    case 0x04:
      return HandleDisconnectInd(m, out1, out2);
    case 0x08:
      return HandleInfoInd(m, out1, out2);
    case 0x80:
      return HandleFacilityInd(m, out1, out2);
    case 0x82:
      return HandleConnectB3Ind(m, out1, out2);
    case 0x83:
      return HandleConnectB3ActiveInd(m, out1, out2);
    case 0x84:
      return HandleDisconnectB3Ind(m, out1, out2);
    case 0x86:
      return HandleDataB3Ind(m, out1, out2);
    case 0x87:
      return HandleResetB3Ind(m, out1, out2);
    case 0x88:
      return HandleConnectB3T90ActiveInd(m, out1, out2);
    case 0xFF:
      return HandleManufacturerInd(m, out1, out2);
    default:
      return -1;
  }
}

// For a confirmation, -1 means that Deliver drops it: a sender waiting on such a command runs into
// its time-out unless a derived class overrides the handler.
int CCapiApplication::HandleUnknown(CCapiMessage&, uint32_t&, uint32_t&) {
  return -1;
}
int CCapiApplication::HandleAlertConf(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleConnectB3T90ActiveInd(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleFacilityConf(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleFacilityInd(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleInfoConf(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleInfoInd(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleResetB3Conf(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleResetB3Ind(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleSelectBProtocolConf(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleManufacturerConf(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
int CCapiApplication::HandleManufacturerInd(CCapiMessage& m, uint32_t& a, uint32_t& b) {
  return HandleUnknown(m, a, b);
}
void CCapiApplication::OnData(const uint8_t*, uint16_t, uint16_t) {}
void CCapiApplication::OnConnectionDown(uint32_t) {}

// Connect uses the connection index as message number, which finds the entry before it has a PLCI.
// Info values above 0xFF count as refusal and remove the entry. Otherwise the address is the new
// PLCI, whose low byte gives the controller: 0x0101 is on controller 1.
int CCapiApplication::HandleConnectConf(CCapiMessage& m, uint32_t&, uint32_t&) {
  platform::MutexLock lock(m_tableLock);
  if (CCapiConnection* e = m_connections.Get(m.messageNumber)) {
    if (m.info > 0xFF) {
      m_connections.Remove(e->index);
    } else {
      e->plci = m.address;
      e->controller = m.address & 0xFF;
      e->initiatedHere = 1;
      e->state = CCapiConnection::kSetUp;
    }
  }
  return m.info;
}

int CCapiApplication::HandleConnectInd(CCapiMessage& m, uint32_t&, uint32_t&) {
  // This program only calls out: a call it did not start is ignored (Reject 1,
  // so another application may take it), and no entry is kept for it. The
  // DISCONNECT_IND that follows is answered without an entry.
  CCapiMessage resp(GetApplId());
  resp.SetConnectResp(m.messageNumber, m.address, kRejectIgnore, m_acceptB1, m_acceptB2, m_acceptB3, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  PutMessage(resp, 0);
  return -1;
}

// The indication is answered even when no entry matches. For a call started here the B3 connection
// is requested next, which is the step Connect depends on. The flag is copied out because the
// entry may change once the lock is released.
int CCapiApplication::HandleConnectActiveInd(CCapiMessage& m, uint32_t&, uint32_t&) {
  CCapiMessage resp(GetApplId());
  resp.SetConnectActiveResp(m.messageNumber, m.address);
  PutMessage(resp, 0);
  bool initiated = false;
  {
    platform::MutexLock lock(m_tableLock);
    CCapiConnection* e = m_connections.FindByPlci(m.address);
    if (!e) return -1;
    initiated = e->initiatedHere != 0;
  }
  if (initiated) {
    m_connectActive.Pulse();
    CCapiMessage req(GetApplId());
    req.SetConnectB3Req(NextBaseMessageNumber(), m.address, nullptr);
    PutMessage(req, 0);
  }
  return -1;
}

int CCapiApplication::HandleConnectB3Conf(CCapiMessage& m, uint32_t&, uint32_t&) {
  bool disconnect = false;
  {
    platform::MutexLock lock(m_tableLock);
    // The low 16 bits of an NCCI are its PLCI: 0x00010101 belongs to PLCI 0x0101. The entry has to
    // be found this way, as its NCCI is stored only below.
    CCapiConnection* e = m_connections.FindByPlci(m.address & 0xFFFF);
    if (!e) return m.info;
    if (m.info > 0xFF) {
      // Without a B3 connection the call carries no data, so the whole call is cleared once the
      // lock is released.
      disconnect = true;
    } else {
      e->ncci = m.address;
      e->state = CCapiConnection::kB3SettingUp;
    }
  }
  if (disconnect) {
    CCapiMessage req(GetApplId());
    req.SetDisconnectReq(NextBaseMessageNumber(), m.address & 0xFFFF, nullptr, nullptr, nullptr, nullptr);
    PutMessage(req, 0);
  }
  return m.info;
}

int CCapiApplication::HandleConnectB3Ind(CCapiMessage& m, uint32_t&, uint32_t&) {
  {
    platform::MutexLock lock(m_tableLock);
    CCapiConnection* e = m_connections.FindByPlci(m.address & 0xFFFF);
    if (!e) return -1;
    // HandleConnectB3ActiveInd and the data handlers look the entry up by NCCI, so it must be
    // stored before the response lets the connection go on.
    e->ncci = m.address;
    e->state = CCapiConnection::kB3SettingUp;
  }
  CCapiMessage resp(GetApplId());
  resp.SetConnectB3Resp(m.messageNumber, m.address, 0, nullptr);
  PutMessage(resp, 0);
  return -1;
}

int CCapiApplication::HandleConnectB3ActiveInd(CCapiMessage& m, uint32_t&, uint32_t&) {
  CCapiMessage resp(GetApplId());
  resp.SetConnectB3ActiveResp(m.messageNumber, m.address);
  PutMessage(resp, 0);
  {
    platform::MutexLock lock(m_tableLock);
    CCapiConnection* e = m_connections.FindByNcci(m.address);
    if (!e) return -1;
    // The state is set before the event, so that Connect returns an index whose entry is already
    // active.
    e->state = CCapiConnection::kB3Active;
  }
  m_b3Active.Set();
  return -1;
}

// Counts one sent block as confirmed. The event is set just when a full window opens, as the count
// falls from 7 to 6; lower counts set nothing. The test for 0 keeps a surplus confirmation from
// wrapping the counter.
int CCapiApplication::HandleDataB3Conf(CCapiMessage& m, uint32_t&, uint32_t&) {
  platform::MutexLock lock(m_tableLock);
  if (m_connections.FindByNcci(m.address)) {
    uint32_t n = m_outstandingDataB3.load();
    if (n > 0) {
      m_outstandingDataB3 = --n;
      if (n == kMaxBDataBlocks - 1) m_dataWindow.Set();
    }
  }
  return m.info;
}

int CCapiApplication::HandleDataB3Ind(CCapiMessage& m, uint32_t&, uint32_t&) {
  bool known = false;
  {
    platform::MutexLock lock(m_tableLock);
    known = m_connections.FindByNcci(m.address) != nullptr;
  }
  const bool deliver = known && m.dataLength != 0 && m.dataLength <= kMaxBDataLength && m.data;
  // OnData runs before the response because the response gives the block back to CAPI; an override
  // must copy what it wants to keep.
  if (deliver) OnData(m.data, m.dataLength, m.dataHandle);
  // Every indication is answered, or the controller's window fills up.
  CCapiMessage resp(GetApplId());
  resp.SetDataB3Resp(m.messageNumber, m.address, m.dataHandle);
  PutMessage(resp, 0);
  return deliver ? 0 : -1;
}

int CCapiApplication::HandleDisconnectB3Conf(CCapiMessage& m, uint32_t&, uint32_t&) {
  platform::MutexLock lock(m_tableLock);
  CCapiConnection* e = m_connections.FindByNcci(m.address);
  if (e && m.info < 0x100) {
    // Marks this side as the one clearing, which makes HandleDisconnectB3Ind go on to disconnect
    // the call itself.
    e->initiatedHere = 1;
    e->state = CCapiConnection::kB3Clearing;
  }
  return m.info;
}

int CCapiApplication::HandleDisconnectB3Ind(CCapiMessage& m, uint32_t&, uint32_t&) {
  CCapiMessage resp(GetApplId());
  resp.SetDisconnectB3Resp(m.messageNumber, m.address);
  PutMessage(resp, 0);
  uint32_t plci = 0, index = 0;
  bool initiated = false;
  {
    platform::MutexLock lock(m_tableLock);
    CCapiConnection* e = m_connections.FindByNcci(m.address);
    if (!e) return -1;
    // Only the B3 link is gone: the entry and its PLCI stay until DISCONNECT_IND, while later
    // messages for the old NCCI no longer find it.
    e->ncci = CCapiConnection::kNone;
    e->state = CCapiConnection::kB3Cleared;
    plci = e->plci;
    index = e->index;
    initiated = e->initiatedHere != 0;
  }
  // Called without the table lock, so an override may take it. HandleDisconnectInd calls it again
  // for the same index when the call ends, so an override must cope with two calls.
  OnConnectionDown(index);
  m_b3Disconnected.Pulse();
  if (initiated) {
    CCapiMessage req(GetApplId());
    req.SetDisconnectReq(NextBaseMessageNumber(), plci, nullptr, nullptr, nullptr, nullptr);
    PutMessage(req, 0);
  }
  return -1;
}

int CCapiApplication::HandleDisconnectConf(CCapiMessage& m, uint32_t&, uint32_t&) {
  platform::MutexLock lock(m_tableLock);
  // In this state Disconnect returns false instead of sending a second request.
  if (CCapiConnection* e = m_connections.FindByPlci(m.address)) e->state = CCapiConnection::kDisconnecting;
  return m.info;
}

int CCapiApplication::HandleDisconnectInd(CCapiMessage& m, uint32_t&, uint32_t&) {
  CCapiMessage resp(GetApplId());
  resp.SetDisconnectResp(m.messageNumber, m.address);
  PutMessage(resp, 0);
  uint32_t index = 0;
  {
    platform::MutexLock lock(m_tableLock);
    CCapiConnection* e = m_connections.FindByPlci(m.address);
    if (!e) return -1;
    m_lastReason = m.reason;
    index = e->index;
    // This ends the entry's life, so the index is copied first for OnConnectionDown. Setting
    // m_disconnected afterwards means that Disconnect returns with the entry already gone.
    m_connections.Remove(index);
  }
  OnConnectionDown(index);
  m_disconnected.Set();
  return -1;
}

int CCapiApplication::HandleListenConf(CCapiMessage& m, uint32_t&, uint32_t& out2) {
  out2 = m.address;
  return m.info;
}

// Adds a table entry, sends CONNECT_REQ and waits while the receive thread carries the call on:
// CONNECT_CONF stores the PLCI, CONNECT_ACTIVE_IND requests B3, and CONNECT_B3_ACTIVE_IND sets
// m_b3Active. The event is not tied to an index, so calls must be made one at a time.
int CCapiApplication::Connect(const std::string& called, const std::string& calling, uint32_t cipMask,
                              uint16_t b1, uint16_t b2, uint16_t b3) {
  if (called.empty()) return -1;
  const std::vector<uint8_t> calledStruct = NumberStruct(called, false);
  const std::vector<uint8_t> callingStruct = NumberStruct(calling, true);
  uint16_t cip = 0;
  // The lowest set bit becomes the CIP value: 0x00010010 gives 4. An empty mask leaves 0.
  for (uint16_t bit = 0; bit < 32; ++bit) {
    if (cipMask & (1u << bit)) {
      cip = bit;
      break;
    }
  }
  int index;
  {
    platform::MutexLock lock(m_tableLock);
    index = m_connections.Add();
    CCapiConnection* e = m_connections.Get(index);
    e->calledNumber = calledStruct;
    e->callingNumber = callingStruct;
  }
  CCapiMessage req(GetApplId());
  req.SetConnectReq(static_cast<uint32_t>(index), 1, cip, calledStruct.data(),
                    callingStruct.empty() ? nullptr : callingStruct.data(), nullptr, nullptr, b1, b2, b3,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Reset before the put: a signal left from an earlier call must not count, and one for this call
  // may come as soon as the request is out.
  m_b3Active.Reset();
  if (PutMessage(req, 0) != 0) {
    platform::MutexLock lock(m_tableLock);
    m_connections.Remove(index);
    return -3;
  }
  const bool up = m_b3Active.Wait(kConnectWaitMs);
  m_b3Active.Reset();
  if (up) return index;
  // The call may be up part way (a PLCI, maybe an NCCI): clear it, or it
  // would stay up with no entry left to clear it by.
  uint32_t plci = CCapiConnection::kNone;
  {
    platform::MutexLock lock(m_tableLock);
    // The entry may be gone already, removed by a refused CONNECT_CONF or by a DISCONNECT_IND;
    // plci then stays kNone and nothing is sent.
    if (CCapiConnection* e = m_connections.Get(index)) plci = e->plci;
    m_connections.Remove(index);
  }
  if (plci != CCapiConnection::kNone) {
    CCapiMessage clear(GetApplId());
    clear.SetDisconnectReq(NextBaseMessageNumber(), plci, nullptr, nullptr, nullptr, nullptr);
    PutMessage(clear, 0);
  }
  return -2;
}

// Chooses the request by how far the connection has got. With B3 up or being set up it clears B3
// first; initiatedHere then makes HandleDisconnectB3Ind send the DISCONNECT_REQ. The single wait
// covers both steps, until HandleDisconnectInd sets m_disconnected or 5000 ms have passed. States
// not listed, such as one before CONNECT_CONF, give false with nothing sent.
bool CCapiApplication::Disconnect(int index) {
  CCapiMessage req(GetApplId());
  {
    platform::MutexLock lock(m_tableLock);
    CCapiConnection* e = m_connections.Get(index);
    if (!e) return false;
    e->initiatedHere = 1;
    switch (e->state) {
      case CCapiConnection::kSetUp:
      case CCapiConnection::kB3Cleared:
      case CCapiConnection::kB3Clearing:
        req.SetDisconnectReq(NextBaseMessageNumber(), e->plci, nullptr, nullptr, nullptr, nullptr);
        break;
      case CCapiConnection::kB3SettingUp:
      case CCapiConnection::kB3Active:
        req.SetDisconnectB3Req(NextBaseMessageNumber(), e->ncci, nullptr);
        break;
      default:
        return false;
    }
  }
  m_disconnected.Reset();
  if (PutMessage(req, 0) != 0) return false;
  return m_disconnected.Wait(kDisconnectWaitMs);
}
