/*
 * Passes bytes from a feeding thread to the base class's reader thread through a pipe. Open hands
 * the read end to the base, which owns it from then on, while the write end stays here under
 * m_WriteLock, shared by WriteBytes, Close and the destructor.
 */
#include "devicelink/pipe_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

CPipePort::~CPipePort() {
  platform::MutexLock lock(m_WriteLock);
  if (m_WriteEnd >= 0) ::close(m_WriteEnd);
  m_WriteEnd = -1;
}

int CPipePort::Open() {
  // The broken flag outlives Close, so a port that broke and was then closed comes here again, and
  // the kNotOpen raised by the base is expected.
  if (IsOpen() || IsBroken()) {
    try {
      Close();
    } catch (const CPortException&) {
    }
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return kPipeFailed;
  {
    platform::MutexLock lock(m_WriteLock);
    m_WriteEnd = fds[1];
  }
  // The writer thread of a pipe transport gets nothing to write: frames to the
  // device go out through the CAPI channel.
  if (!StartWithHandles(fds[0], -1)) {
    platform::MutexLock lock(m_WriteLock);
    ::close(m_WriteEnd);
    m_WriteEnd = -1;
    return kThreadsFailed;
  }
  return kOpened;
}

void CPipePort::Close() {
  MarkClosing();
  {
    platform::MutexLock lock(m_WriteLock);
    if (m_WriteEnd >= 0) ::close(m_WriteEnd);
    m_WriteEnd = -1;
  }
  CPortBase::Close();
}

bool CPipePort::WriteBytes(const uint8_t* data, size_t length) {
  platform::MutexLock lock(m_WriteLock);
  if (m_WriteEnd < 0) return false;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(m_WriteEnd, data + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
