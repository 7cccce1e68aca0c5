// Transport over an anonymous pipe: bytes written into the write end (by the
// CAPI receive thread) take the same receive path as serial bytes.
//
// Threads: WriteBytes from any one feeding thread; Open/Close from the
// controlling thread. The derived class provides OnRxByte and closes in its
// destructor.
#pragma once

#include <atomic>

#include "devicelink/port_base.h"
#include "platform/mutex.h"

class CPipePort : public CPortBase {
 public:
  enum OpenResult { kOpened = 0, kPipeFailed = 1, kThreadsFailed = 2 };

  CPipePort() = default;
  ~CPipePort() override;

  // 0 open; 1 the pipe was not created; 2 the threads did not start. An open
  // transport is closed first.
  int Open() override;
  // Closes the write end, then stops the threads (CPortBase::Close).
  void Close() override;
  // Writes all `length` bytes into the pipe; false when it is not open or the
  // write failed.
  bool WriteBytes(const uint8_t* data, size_t length);

 private:
  platform::Mutex m_WriteLock;  // the write end against Close
  int m_WriteEnd GUARDED_BY(m_WriteLock) = -1;
};
