// A whole file in memory: read completely at Open, or collected in a 64000-byte
// block and written at Flush. Writing replaces the file atomically, and only
// when every Write fitted, so a failed save never leaves a cut-off file.
// One object per file; not thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class CFileBuffer {
 public:
  static constexpr size_t kWriteCapacity = 64000;
  static constexpr int kModeRead = 0;
  static constexpr int kModeWrite = 1;  // any mode with bit 0 set: create or replace
  static constexpr int kSeekRelative = 1;

  CFileBuffer() = default;
  ~CFileBuffer() { Free(); }
  CFileBuffer(const CFileBuffer&) = delete;
  CFileBuffer& operator=(const CFileBuffer&) = delete;

  // Read mode: the whole file; returns the bytes read. Write mode: an empty
  // block; returns 1 when the file can be created in its folder (nothing is
  // changed on disk until Flush). 0 when the file cannot be opened.
  int Open(const std::string& path, int mode);
  // Copies up to `n` bytes from the cursor and moves past them; 0 at the end.
  size_t Read(void* out, size_t n);
  // Copies up to `n` bytes from the cursor without moving.
  size_t Peek(void* out, size_t n) const;
  // Moves the cursor by `delta` for whence kSeekRelative (other values do
  // nothing), never before the start nor past the end.
  void Seek(long delta, int whence);
  void Rewind() { m_nCursor = 0; }
  // Writes at the cursor. A write that does not fit the block fails, writes
  // nothing, and makes the following Flush fail.
  bool Write(const void* data, size_t n);
  // Write mode: replaces the file with the bytes written. True when written, or
  // when there was nothing to write (read mode).
  bool Flush();
  // Releases the block; also on destruction (without flushing).
  void Free();

  const char* GetData() const { return m_pData.get(); }
  size_t GetSize() const { return m_nSize; }
  size_t GetPosition() const { return m_nCursor; }
  size_t GetUsed() const { return m_nUsed; }
  const std::string& GetPath() const { return m_strPath; }

 private:
  std::unique_ptr<char[]> m_pData;
  size_t m_nCursor = 0;
  size_t m_nSize = 0;
  size_t m_nUsed = 0;
  std::string m_strPath;
  bool m_bWriting = false;
  bool m_bWriteFailed = false;
};
