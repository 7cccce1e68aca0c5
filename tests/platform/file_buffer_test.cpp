/*
 * Exercises CFileBuffer on real files in the HOME folder: one read test moves through a six-byte
 * file and tries to leave it at both ends, the others open for writing and compare the disk before
 * and after Flush. Written bytes stay in the buffer until Flush, so the order is Open, Write,
 * Flush. A refused Write makes the later Flush fail as well, and the old file then stays.
 */
#include "platform/file_buffer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

// HOME must be set before a test calls this: getenv returns null otherwise, and no path can be
// built from that.
fs::path Home() {
  return getenv("HOME");
}

TEST(FileBufferTest, ReadPeekSeekAtTheEdges) {
  const fs::path file = Home() / "t.lcr";
  testsupport::WriteFileBytes(file, "abcdef");
  CFileBuffer buf;
  EXPECT_EQ(buf.Open(file.string(), CFileBuffer::kModeRead), 6);
  char out[8] = {};
  buf.Seek(-10, CFileBuffer::kSeekRelative);
  EXPECT_EQ(buf.GetPosition(), 0u);
  EXPECT_EQ(buf.Peek(out, 2), 2u);
  EXPECT_EQ(std::string(out, 2), "ab");
  EXPECT_EQ(buf.GetPosition(), 0u);
  EXPECT_EQ(buf.Read(out, 4), 4u);
  EXPECT_EQ(std::string(out, 4), "abcd");
  // Four of six bytes are consumed, so a request for eight gets the remaining two; a short count
  // is no error.
  EXPECT_EQ(buf.Peek(out, 8), 2u);
  EXPECT_EQ(buf.Read(out, 8), 2u);
  EXPECT_EQ(buf.Read(out, 8), 0u);  // past the end
  EXPECT_EQ(buf.GetPosition(), 6u);
  buf.Seek(100, CFileBuffer::kSeekRelative);
  EXPECT_EQ(buf.GetPosition(), 6u);
  buf.Seek(-3, 0);  // only relative moves
  EXPECT_EQ(buf.GetPosition(), 6u);
  // From 6 back by 3 gives position 3, the 'd' of "abcdef".
  buf.Seek(-3, CFileBuffer::kSeekRelative);
  EXPECT_EQ(buf.Read(out, 1), 1u);
  EXPECT_EQ(out[0], 'd');
  buf.Rewind();
  EXPECT_EQ(buf.GetPosition(), 0u);
  EXPECT_TRUE(buf.Flush());  // nothing to write
  EXPECT_EQ(buf.Open((Home() / "missing").string(), CFileBuffer::kModeRead), 0);
}

TEST(FileBufferTest, WriteReplacesTheFileOnlyAtFlush) {
  const fs::path file = Home() / "out.lcr";
  testsupport::WriteFileBytes(file, "old content");
  CFileBuffer buf;
  // A write open returns 1 for success, not a size as a read open does.
  ASSERT_EQ(buf.Open(file.string(), CFileBuffer::kModeWrite | 2), 1);
  EXPECT_EQ(buf.GetSize(), CFileBuffer::kWriteCapacity);
  EXPECT_TRUE(buf.Write("new ", 4));
  EXPECT_TRUE(buf.Write("text", 4));
  EXPECT_EQ(testsupport::ReadFileBytes(file), "old content");
  EXPECT_TRUE(buf.Flush());
  EXPECT_EQ(testsupport::ReadFileBytes(file), "new text");
}

TEST(FileBufferTest, OverfullWriteFailsAndKeepsTheOldFile) {
  const fs::path file = Home() / "big.lcr";
  testsupport::WriteFileBytes(file, "old");
  CFileBuffer buf;
  ASSERT_EQ(buf.Open(file.string(), CFileBuffer::kModeWrite), 1);
  // Leaves exactly 10 bytes free. The 11-byte write is refused whole, not cut, which is why the
  // 10-byte one still fits afterwards.
  const std::string chunk(CFileBuffer::kWriteCapacity - 10, 'x');
  EXPECT_TRUE(buf.Write(chunk.data(), chunk.size()));
  EXPECT_FALSE(buf.Write("0123456789A", 11));
  EXPECT_TRUE(buf.Write("0123456789", 10));  // exactly full
  // The buffer is full but lacks the refused bytes, so flushing it would replace the file with
  // incomplete data.
  EXPECT_FALSE(buf.Flush());
  EXPECT_EQ(testsupport::ReadFileBytes(file), "old");
}

TEST(FileBufferTest, WriteModeNeedsAWritableFolder) {
  CFileBuffer buf;
  EXPECT_EQ(buf.Open((Home() / "no/such/folder/x.lcr").string(), CFileBuffer::kModeWrite), 0);
  EXPECT_FALSE(buf.Write("x", 1));
  // With nothing written nothing is written: the old file stays, and a
  // missing one is not created.
  const fs::path file = Home() / "empty.lcr";
  testsupport::WriteFileBytes(file, "old");
  ASSERT_EQ(buf.Open(file.string(), CFileBuffer::kModeWrite), 1);
  EXPECT_TRUE(buf.Flush());
  EXPECT_EQ(testsupport::ReadFileBytes(file), "old");
  const fs::path missing = Home() / "missing.lcr";
  ASSERT_EQ(buf.Open(missing.string(), CFileBuffer::kModeWrite), 1);
  EXPECT_TRUE(buf.Flush());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(CFileBuffer().Write("x", 1));  // nothing open
}

}  // namespace
