// Byte layout of the dBASE IV table (".dbf") and multiple-index (".mdx")
// files, written down once for the reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::dbase {

// Result codes of the table layer (the engine's error byte).
constexpr int kOk = 0;
constexpr int kEof = 3;      // no (further) row
constexpr int kNoFile = 70;  // the file does not exist
constexpr int kErrCreate = -20;
constexpr int kErrLock = -50;
constexpr int kErrOpen = -60;
constexpr int kErrRead = -70;
constexpr int kErrWrite = -80;
constexpr int kErrData = -210;   // the table file is not a dBASE table
constexpr int kErrIndex = -310;  // the index file is damaged or does not match

// .dbf: a 32-byte header, 32-byte field descriptors, 0x0D, then the records;
// 0x1A after the last record.
namespace dbf {
constexpr uint8_t kVersion = 0x03;
constexpr size_t kHeaderSize = 32;
constexpr size_t kOffVersion = 0;
constexpr size_t kOffDate = 1;        // YY (since 1900), MM, DD
constexpr size_t kOffRecCount = 4;    // u32 little-endian
constexpr size_t kOffHeaderLen = 8;   // u16
constexpr size_t kOffRecordLen = 10;  // u16, including the delete flag
constexpr size_t kOffMdxFlag = 28;    // 1 = a production .mdx belongs to the table
constexpr size_t kOffLanguage = 29;   // language driver
constexpr uint8_t kLanguageCp850 = 0x02;
// Windows ANSI (1252), as other programs mark their tables.
constexpr uint8_t kLanguageCp1252 = 0x03;
constexpr uint8_t kLanguageAnsi = 0x57;
constexpr size_t kFieldSize = 32;
constexpr size_t kFieldOffType = 11;
constexpr size_t kFieldOffLen = 16;
constexpr size_t kFieldOffDec = 17;
constexpr size_t kFieldOffMdxFlag = 31;  // 1 = the field has a tag in the .mdx
constexpr size_t kFieldNameMax = 10;
constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;
constexpr char kRowValid = ' ';
constexpr char kRowDeleted = '*';
constexpr size_t kMaxFields = 255;
}  // namespace dbf

// .mdx: 512-byte pages, two to a block. Pages 0-3 hold the file header and the
// tag table; every tag has a header block and its B-tree of key blocks.
namespace mdx {
constexpr size_t kPageSize = 512;
constexpr uint16_t kBlockPages = 2;
constexpr size_t kBlockSize = kPageSize * kBlockPages;
constexpr uint32_t kHeaderPages = 4;
constexpr uint8_t kVersion = 0x02;
constexpr size_t kOffVersion = 0;
constexpr size_t kOffCreated = 1;
constexpr size_t kOffDataName = 4;  // 16 bytes
constexpr size_t kDataNameLen = 16;
constexpr size_t kOffBlockPages = 20;  // u16
constexpr size_t kOffBlockBytes = 22;  // u16
constexpr size_t kOffProduction = 24;
constexpr size_t kOffTagSlots = 25;     // 48
constexpr size_t kOffTagEntryLen = 26;  // 32
constexpr size_t kOffTagsInUse = 28;    // u16
constexpr size_t kOffPageCount = 32;    // u32: pages in the file (next free page)
constexpr size_t kOffFreeList = 36;
constexpr size_t kOffUpdated = 44;
constexpr size_t kTagTableOffset = 544;
constexpr size_t kTagEntrySize = 32;
constexpr size_t kMaxTags = 47;
// Tag table entry.
constexpr size_t kEntOffHeaderPage = 0;  // u32
constexpr size_t kEntOffName = 4;        // 11 bytes
constexpr size_t kTagNameLen = 11;
constexpr size_t kEntOffKeyFormat = 15;
constexpr size_t kEntOffKeyType = 20;
constexpr uint8_t kKeyFormatField = 0x10;
constexpr uint8_t kKeyFormatDescending = 0x08;
// Tag header block.
constexpr size_t kTagOffRoot = 0;  // u32 page of the root block
constexpr size_t kTagOffPages = 4;
constexpr size_t kTagOffKeyFormat = 8;
constexpr size_t kTagOffKeyType = 9;
constexpr size_t kTagOffKeyLen = 12;   // u16
constexpr size_t kTagOffMaxKeys = 14;  // u16
constexpr size_t kTagOffItemLen = 18;  // u16
constexpr size_t kTagOffUnique = 23;
constexpr size_t kTagOffExpression = 24;
constexpr size_t kTagOffFilter = 256;
constexpr size_t kExpressionLen = 220;
// Key block: u32 key count, u32 unused, then items of (u32 record or child
// page, key); after the last item one more u32: the last child page in an
// inner block, 0 in a leaf.
constexpr size_t kNodeOffCount = 0;
constexpr size_t kNodeOffItems = 8;
constexpr size_t kMaxKeyLen = 100;
constexpr int kMaxDepth = 24;
}  // namespace mdx

inline uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace platform::dbase
