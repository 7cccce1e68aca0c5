/*
 * Runs a reader and a writer thread over a pair of descriptors and hands answers from the reader
 * to a waiting requester. A received byte goes from the reader's poll loop through HandleRxByte to
 * the derived OnRxByte, and a result of zero or more is stored under m_AnswerLock before the
 * response event is set. Outgoing frames go through QueueWrite into the writer's queue. Both
 * threads also poll one stop pipe, whose single byte is never read, so it wakes them both. A
 * requester calls BeginAwait, sends, waits, takes the answer and calls EndAwait.
 */
#include "devicelink/port_base.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/output.h"

namespace {
constexpr int kWriterPauseMs = 50;
constexpr int kClosePauseMs = 1000;

// Resetting the descriptor to -1 makes a repeated call do nothing, so Close, the destructor and
// the next StartThreads can all run this on the same members.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
}  // namespace

CPortException::CPortException(uint32_t code)
    : std::runtime_error("port exception"), m_Code(code), m_LastError(static_cast<uint32_t>(errno)) {}

// ---- Reader ----

void CPortReader::ThreadProc() {
  try {
    Run();
  } catch (...) {
    // An exception ends the thread; the transport must not stay open and deaf.
    platform::TraceLog("port reader ended on an exception");
    m_Owner.MarkBroken();
  }
}

void CPortReader::Run() {
  {
    CCritSecLock lock(m_Owner.m_HistoryLock);
    m_Owner.m_History.clear();
  }
  pollfd fds[2] = {{m_Owner.m_Handle, POLLIN, 0}, {m_StopFd, POLLIN, 0}};
  while (!m_Stop.load()) {
    fds[0].revents = fds[1].revents = 0;
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_Owner.MarkBroken();
      return;
    }
    // The stop descriptor is checked before the data, so bytes still waiting in the handle when
    // the port closes are dropped.
    if (fds[1].revents != 0 || m_Stop.load()) return;
    if (fds[0].revents == 0) continue;
    uint8_t byte;
    const ssize_t got = ::read(m_Owner.m_Handle, &byte, 1);
    if (got == 1) {
      OnByte(byte);
    } else if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      // End of input or a read error: the source is gone.
      if (!m_Owner.IsClosing()) m_Owner.MarkBroken();
      return;
    }
  }
}

void CPortReader::OnByte(uint8_t byte) {
  m_Owner.HandleRxByte(byte);
}

// ---- Writer ----

void CPortWriter::ThreadProc() {
  try {
    Run();
  } catch (...) {
    platform::TraceLog("port writer ended on an exception");
    m_Owner.MarkBroken();
  }
  // Whatever is still queued is released here; senders hold their own share.
  platform::MutexLock lock(m_QueueLock);
  m_Queue.clear();
}

void CPortWriter::Stop() {
  // The flag is set under the queue lock that the writer's wait condition is evaluated under, so
  // the wake-up cannot fall between its check and its sleep.
  platform::MutexLock lock(m_QueueLock);
  m_Stop = true;
  m_QueueCv.SignalAll();
}

void CPortWriter::Enqueue(std::shared_ptr<CPortMessage> message) {
  platform::MutexLock lock(m_QueueLock);
  m_Queue.push_back(std::move(message));
  m_QueueCv.SignalAll();
}

void CPortWriter::Run() {
  for (;;) {
    std::shared_ptr<CPortMessage> message;
    {
      platform::MutexLock lock(m_QueueLock);
      m_QueueCv.Wait(m_QueueLock, [&] {
        m_QueueLock.AssertHeld();
        return m_Stop || !m_Queue.empty();
      });
      if (m_Stop) return;
      // The message stays at the front of the queue while it is written, without the lock, so
      // senders can go on queueing. The local share keeps it alive meanwhile.
      message = m_Queue.front();
    }
    // A message of another type is taken off the queue without being written or signalled.
    if (message->m_Type == CPortMessage::kTypeData) Write(*message);
    platform::MutexLock lock(m_QueueLock);
    if (!m_Queue.empty() && m_Queue.front() == message) m_Queue.pop_front();
  }
}

// A stop or a failed poll returns without Signal, so the sender's Wait then runs to its timeout.
// The stop descriptor is polled too, because a blocked handle would otherwise hold up the join in
// Close.
void CPortWriter::Write(CPortMessage& message) {
  size_t done = 0;
  const auto& bytes = message.m_Data;
  pollfd fds[2] = {{m_Fd, POLLOUT, 0}, {m_StopFd, POLLIN, 0}};
  while (done < bytes.size()) {
    {
      platform::MutexLock lock(m_QueueLock);
      if (m_Stop) return;
    }
    fds[0].revents = fds[1].revents = 0;
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    const ssize_t n = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;  // a failed write is not reported: the sender sees no answer
    }
    done += static_cast<size_t>(n);
  }
  message.Signal();
  // The pause comes after Signal, so it delays the next frame and not the sender of this one.
  platform::Clock::Default().Sleep(std::chrono::milliseconds(kWriterPauseMs));
}

// ---- Port base ----

CPortBase::CPortBase(uint32_t port_number, uint32_t baud, uint32_t handshake, bool overlapped,
                     uint32_t history_size)
    : m_PortNumber(port_number),
      m_Baud(baud),
      m_Handshake(handshake),
      m_Overlapped(overlapped),
      m_HistorySize(history_size) {}

CPortBase::~CPortBase() {
  // The derived class has closed already (its handler is gone by now); this
  // only stops threads that a derived class failed to close.
  if (m_Reader) m_Reader->Stop();
  if (m_Writer) m_Writer->Stop();
  if (m_StopWrite >= 0) (void)!::write(m_StopWrite, "x", 1);
  JoinThreads();
  CloseHandles();
}

bool CPortBase::AnswerMatches(int /*awaited*/, uint32_t /*code*/) const {
  return true;
}

// Threads left over from an earlier run are joined before the reader and writer objects are reset,
// because the threads run inside those objects through raw pointers.
bool CPortBase::StartThreads() {
  JoinThreads();
  m_Reader.reset();
  m_Writer.reset();
  CloseFd(m_StopRead);
  CloseFd(m_StopWrite);
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) return false;
  m_StopRead = stop[0];
  m_StopWrite = stop[1];
  // Both flags are cleared before the threads start; clearing them later could erase a failure
  // that a new thread has just marked.
  m_Broken.store(false);
  m_Closing.store(false);
  try {
    m_Reader = std::make_unique<CPortReader>(*this, m_StopRead);
    m_ReaderThread = std::thread([r = m_Reader.get()] { r->ThreadProc(); });
    m_Writer = std::make_unique<CPortWriter>(*this, m_WriteFd, m_StopRead);
    m_WriterThread = std::thread([w = m_Writer.get()] { w->ThreadProc(); });
  } catch (...) {
    // The reader may already be running when creating the writer fails, so it is stopped and
    // joined here.
    if (m_Reader) m_Reader->Stop();
    if (m_Writer) m_Writer->Stop();
    if (m_StopWrite >= 0) (void)!::write(m_StopWrite, "x", 1);
    JoinThreads();
    return false;
  }
  return true;
}

bool CPortBase::StartWithHandles(int read_fd, int write_fd) {
  m_Handle = read_fd;
  m_WriteFd = write_fd;
  if (!StartThreads()) {
    // On failure the read handle is closed here, but the write handle remains the caller's to
    // close.
    CloseFd(m_Handle);
    return false;
  }
  {
    CCritSecLock lock(m_HistoryLock);
    m_History.clear();
    m_History.reserve(m_HistorySize);
  }
  m_Open.store(true);
  return true;
}

void CPortBase::JoinThreads() {
  const auto self = std::this_thread::get_id();
  // A handler that closes its own port cannot join itself; the thread is
  // joined by the next Open or the destructor.
  if (m_ReaderThread.joinable() && m_ReaderThread.get_id() != self) m_ReaderThread.join();
  if (m_WriterThread.joinable() && m_WriterThread.get_id() != self) m_WriterThread.join();
}

void CPortBase::CloseHandles() {
  CloseFd(m_Handle);
  CloseFd(m_StopRead);
  CloseFd(m_StopWrite);
}

void CPortBase::Close() {
  if (!m_Open.load()) throw CPortException(CPortException::kNotOpen);
  m_Closing.store(true);
  {
    CCritSecLock lock(m_HistoryLock);
    m_History.clear();
  }
  if (m_Reader) m_Reader->Stop();
  if (m_Writer) m_Writer->Stop();
  if (m_StopWrite >= 0) (void)!::write(m_StopWrite, "x", 1);
  // Every successful Close therefore takes at least one second, spent before the join.
  platform::Clock::Default().Sleep(std::chrono::milliseconds(kClosePauseMs));
  JoinThreads();
  CloseHandles();
  // The write handle is forgotten, not closed: the serial port passes one descriptor for both
  // directions, and CloseHandles has already closed it.
  m_WriteFd = -1;
  m_Open.store(false);
}

void CPortBase::HandleRxByte(uint8_t byte) {
  if (m_HistorySize > 0) {
    CCritSecLock lock(m_HistoryLock);
    m_History.push_back(byte);
    // With a history size of 4, the fourth byte brings the length to 4 and the oldest is dropped,
    // which leaves 3.
    if (m_History.size() >= m_HistorySize) m_History.erase(m_History.begin());
  }
  uint32_t code = 0;
  std::vector<uint8_t> data;
  // The handler runs with neither the history lock nor the answer lock held, so it may call
  // GetHistory or the answer functions itself.
  const int result = OnRxByte(byte, code, data);
  if (result < 0) return;
  platform::MutexLock lock(m_AnswerLock);
  if (!AnswerMatches(m_Awaited, code)) return;
  m_LastResult = result;
  m_AnswerCode = code;
  m_Data = std::move(data);
  m_Delivered = true;
  // Set comes last and under the lock, so a woken requester finds the complete answer in
  // TakeAnswer.
  m_ResponseEvent.Set();
}

// Call this before sending the request, since an answer that arrives earlier is cleared here. The
// event is reset under the same lock that delivery holds, so the event and m_Delivered cannot
// disagree.
void CPortBase::BeginAwait(int awaited) {
  platform::MutexLock lock(m_AnswerLock);
  m_Awaited = awaited;
  m_Delivered = false;
  m_LastResult = -1;
  m_AnswerCode = 0;
  m_Data.clear();
  m_ResponseEvent.Reset();
}

// The answer fields are left alone, so TakeAnswer still works after this call.
void CPortBase::EndAwait() {
  platform::MutexLock lock(m_AnswerLock);
  m_Awaited = -1;
}

int CPortBase::Awaited() {
  platform::MutexLock lock(m_AnswerLock);
  return m_Awaited;
}

// The answer is copied and not consumed: a second call returns it again until BeginAwait clears it
// or another answer replaces it. On false the outputs are untouched.
bool CPortBase::TakeAnswer(int& result, uint32_t& code, std::vector<uint8_t>& data) {
  platform::MutexLock lock(m_AnswerLock);
  if (!m_Delivered) return false;
  result = m_LastResult;
  code = m_AnswerCode;
  data = m_Data;
  return true;
}

std::shared_ptr<CPortMessage> CPortBase::QueueWrite(const uint8_t* data, uint32_t length) {
  if (!IsOpen() || !m_Writer) return nullptr;
  auto message = std::make_shared<CPortMessage>(data, length);
  m_Writer->Enqueue(message);
  return message;
}

std::vector<uint8_t> CPortBase::GetHistory() {
  CCritSecLock lock(m_HistoryLock);
  return m_History;
}
