/*
 * Open either loads a whole file or sets up an empty write block, and one cursor serves reads,
 * writes and seeks within that memory. Write raises the high-water mark m_nUsed and latches
 * m_bWriteFailed when it refuses data; Flush looks at both before it hands the bytes to the atomic
 * write. Bytes that were never flushed are lost at Free, and so at the next Open, which starts
 * with it.
 */
#include "platform/file_buffer.h"

#include <unistd.h>

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/path_util.h"

int CFileBuffer::Open(const std::string& path, int mode) {
  Free();
  m_strPath = path;
  if (mode & kModeWrite) {
    // The old file stays until Flush has the new one complete.
    if (path.empty() || access(GetDirectory(path).c_str(), W_OK | X_OK) != 0) return 0;
    m_pData = std::make_unique<char[]>(kWriteCapacity);
    m_nSize = kWriteCapacity;
    m_bWriting = true;
    return 1;
  }
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return 0;
  m_pData = std::make_unique<char[]>(bytes.size() ? bytes.size() : 1);
  if (!bytes.empty()) std::memcpy(m_pData.get(), bytes.data(), bytes.size());
  m_nSize = bytes.size();
  return static_cast<int>(bytes.size() > 0x7FFFFFFF ? 0x7FFFFFFF : bytes.size());
}

size_t CFileBuffer::Read(void* out, size_t n) {
  const size_t count = Peek(out, n);
  m_nCursor += count;
  return count;
}

size_t CFileBuffer::Peek(void* out, size_t n) const {
  if (!m_pData || m_nCursor >= m_nSize) return 0;
  const size_t count = n < m_nSize - m_nCursor ? n : m_nSize - m_nCursor;
  if (count) std::memcpy(out, m_pData.get() + m_nCursor, count);
  return count;
}

void CFileBuffer::Seek(long delta, int whence) {
  if (whence != kSeekRelative) return;
  if (delta < 0) {
    // Adding 1 before negating keeps the most negative long from overflowing: -5 gives 4 + 1 = 5.
    const size_t back = static_cast<size_t>(-(delta + 1)) + 1;
    m_nCursor = back > m_nCursor ? 0 : m_nCursor - back;
  } else {
    const size_t ahead = static_cast<size_t>(delta);
    m_nCursor = ahead > m_nSize - m_nCursor ? m_nSize : m_nCursor + ahead;
  }
}

bool CFileBuffer::Write(const void* data, size_t n) {
  // The test compares `n` with the room left because cursor + n could wrap; the cursor never
  // exceeds m_nSize, so the subtraction cannot.
  if (!m_bWriting || !m_pData || n > m_nSize - m_nCursor || (n && !data)) {
    m_bWriteFailed = true;
    return false;
  }
  if (n) std::memcpy(m_pData.get() + m_nCursor, data, n);
  m_nCursor += n;
  // Overwriting after a seek back must not shorten the file, so the mark only grows.
  if (m_nCursor > m_nUsed) m_nUsed = m_nCursor;
  return true;
}

bool CFileBuffer::Flush() {
  if (!m_bWriting) return true;
  if (m_bWriteFailed) return false;
  if (m_nUsed == 0) return true;  // nothing written: the file stays as it is
  return platform::WriteFileAtomic(m_strPath, std::string_view(m_pData.get(), m_nUsed));
}

void CFileBuffer::Free() {
  m_pData.reset();
  m_nCursor = m_nSize = m_nUsed = 0;
  m_bWriting = false;
  m_bWriteFailed = false;
}
