// Byte transports of the device link: a handle read one byte at a time by a
// reader thread that hands every byte to the owner's byte handler, a writer
// thread with a queue of frames, and a response event with the answer fields
// through which the reader hands an answer to the thread waiting for it.
//
// Lifetime: a transport is closed after construction, open after Open() and
// closed by Close(), which stops and joins both threads; nothing of the
// transport runs after Close() or the destructor returned. The most derived
// class implements OnRxByte and must Close() in its own destructor (the reader
// calls OnRxByte until then). Threads: Open/Close from one controlling thread
// at a time; the answer functions from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/win_sync.h"

class CPortBase;

class CPortException : public std::runtime_error {
 public:
  static constexpr uint32_t kNotOpen = 1;
  explicit CPortException(uint32_t code);
  uint32_t m_Code;
  uint32_t m_LastError;  // errno when the exception was made
};

// One frame queued for the writer; shared by the writer (until written) and
// the sender (until its wait for completion is over).
class CPortMessage {
 public:
  static constexpr uint32_t kTypeData = 1;
  CPortMessage(const uint8_t* data, uint32_t length, uint32_t type = kTypeData)
      : m_Data(data, data + length), m_Type(type) {}
  void Signal() { m_Done.Set(); }
  bool Wait(uint32_t timeout_ms) { return m_Done.Wait(timeout_ms); }

  const std::vector<uint8_t> m_Data;
  const uint32_t m_Type;

 private:
  CWinEvent m_Done{false, false};
};

// Reads the owner's handle byte by byte until stopped. Runs on its own thread.
class CPortReader {
 public:
  CPortReader(CPortBase& owner, int stop_fd) : m_Owner(owner), m_StopFd(stop_fd) {}
  void ThreadProc();
  void Stop() { m_Stop.store(true); }
  void OnByte(uint8_t byte);

 private:
  void Run();
  CPortBase& m_Owner;
  const int m_StopFd;  // readable once the transport is closing
  std::atomic<bool> m_Stop{false};
};

// Writes queued frames to a handle, in order, pausing 50 ms after each.
class CPortWriter {
 public:
  CPortWriter(CPortBase& owner, int fd, int stop_fd) : m_Owner(owner), m_Fd(fd), m_StopFd(stop_fd) {}
  void ThreadProc();
  void Stop();
  void Enqueue(std::shared_ptr<CPortMessage> message);

 private:
  void Run();
  void Write(CPortMessage& message);
  CPortBase& m_Owner;
  const int m_Fd;
  const int m_StopFd;
  platform::Mutex m_QueueLock;
  platform::CondVar m_QueueCv;
  std::deque<std::shared_ptr<CPortMessage>> m_Queue GUARDED_BY(m_QueueLock);
  bool m_Stop GUARDED_BY(m_QueueLock) = false;
};

class CPortBase {
 public:
  enum Handshake : uint32_t { kHandshakeNone = 0, kHandshakeXonXoff = 1, kHandshakeRtsCts = 2 };

  CPortBase() : CPortBase(0, 0, 0, false, 0) {}
  CPortBase(uint32_t port_number, uint32_t baud, uint32_t handshake, bool overlapped, uint32_t history_size);
  virtual ~CPortBase();
  CPortBase(const CPortBase&) = delete;
  CPortBase& operator=(const CPortBase&) = delete;

  // Stops and joins the threads and closes the handle. Raises CPortException
  // (kNotOpen) when the transport is not open.
  virtual void Close();
  virtual int Open() = 0;
  // The owner's byte handler, called on the reader thread: a result >= 0 is an
  // answer for the waiting request (with its code and parsed data), -1 nothing.
  virtual int OnRxByte(uint8_t byte, uint32_t& code, std::vector<uint8_t>& data) = 0;
  // Whether an answer with `code` completes what the requester awaits
  // (`awaited`, set by BeginAwait). Called under the answer lock.
  virtual bool AnswerMatches(int awaited, uint32_t code) const;

  // Open and not broken (a thread of it ended on an error or exception).
  bool IsOpen() const { return m_Open.load() && !m_Broken.load(); }
  bool IsBroken() const { return m_Broken.load(); }
  bool StartThreads();
  // What the reader does with one byte: the owner's handler, then delivery of
  // an answer. Transports and tests that receive bytes elsewhere call it.
  void HandleRxByte(uint8_t byte);

  // Requester side of the answer hand-over. BeginAwait clears the answer
  // fields, records what is awaited and resets the response event; answers that
  // do not match are dropped until EndAwait.
  void BeginAwait(int awaited);
  void EndAwait();
  int Awaited();  // what BeginAwait recorded; -1 when nothing is awaited
  bool WaitResponse(uint32_t timeout_ms) { return m_ResponseEvent.Wait(timeout_ms); }
  // The delivered answer; false when none was delivered.
  bool TakeAnswer(int& result, uint32_t& code, std::vector<uint8_t>& data);
  CWinEvent& ResponseEvent() { return m_ResponseEvent; }

  // Queues a copy of the frame for the writer thread; null when not open.
  std::shared_ptr<CPortMessage> QueueWrite(const uint8_t* data, uint32_t length);

  // Receive history (when its size is non-zero): the most recent bytes.
  std::vector<uint8_t> GetHistory();

  uint32_t m_PortNumber;
  uint32_t m_Baud;
  uint32_t m_Handshake;
  bool m_Overlapped;
  uint32_t m_HistorySize;

 protected:
  // For Open() of the derived transports: the read handle (owned from now on)
  // and the handle the writer writes to (not owned).
  bool StartWithHandles(int read_fd, int write_fd);
  void MarkBroken() { m_Broken.store(true); }
  // Set before a derived Close() cuts the source, so the reader's end of input
  // is not taken for a failure.
  void MarkClosing() { m_Closing.store(true); }
  bool IsClosing() const { return m_Closing.load(); }

 private:
  friend class CPortReader;
  friend class CPortWriter;
  void JoinThreads();
  void CloseHandles();

  std::atomic<bool> m_Open{false};
  std::atomic<bool> m_Broken{false};
  std::atomic<bool> m_Closing{false};
  int m_Handle = -1;
  int m_WriteFd = -1;
  int m_StopRead = -1, m_StopWrite = -1;  // stop descriptor pair of the running threads
  std::unique_ptr<CPortReader> m_Reader;
  std::unique_ptr<CPortWriter> m_Writer;
  std::thread m_ReaderThread, m_WriterThread;

  // The request state: what the requester awaits and the answer the reader
  // delivered for it.
  platform::Mutex m_AnswerLock;
  int m_Awaited GUARDED_BY(m_AnswerLock) = -1;  // -1: nothing awaited
  bool m_Delivered GUARDED_BY(m_AnswerLock) = false;
  int m_LastResult GUARDED_BY(m_AnswerLock) = -1;
  uint32_t m_AnswerCode GUARDED_BY(m_AnswerLock) = 0;
  std::vector<uint8_t> m_Data GUARDED_BY(m_AnswerLock);
  CWinEvent m_ResponseEvent{false, true};

  CCritSec m_HistoryLock;
  std::vector<uint8_t> m_History GUARDED_BY(m_HistoryLock);
};
