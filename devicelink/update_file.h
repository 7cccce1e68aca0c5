// Update files: firmware, LCR tables and music on hold as blocks of address
// records, the form in which the update transfer sends them to the device.
//
// File format (8-bit text):
//   ";" title CR                 device type the file is for (30 characters count;
//                                blanks before the ";" are skipped)
//   ... ";" version pairs CR     "050412" gives the version text "05.04.12."
//   ":LLAAAATT<data>CC"          Intel-HEX records; the byte sum including CC is 0
//   ";block"                     ends the current block
// A stored block holds its records in file order as LL, address high, address
// low, TT and the LL data bytes (the checksum is dropped).
//
// The music-on-hold image is one block of kMohImageSize bytes built in memory
// from companded samples: 257 records of 255 data bytes at addresses i * 255,
// one record of one byte at 0xFFFF and the end record 00 00 00 01.
//
// A CUpdateFile is used by one thread at a time; it owns its blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace update_file {

constexpr int kMaxReadBlocks = 49;  // a file with more blocks is refused
constexpr int kMaxBlocks = 50;      // blocks an object holds and writes
constexpr size_t kTitleChars = 30;
constexpr int kVersionPairs = 10;
constexpr size_t kRecordHeader = 4;  // LL, address high, address low, TT
constexpr size_t kMaxRecord = kRecordHeader + 255;
constexpr uint8_t kFillByte = 0xAA;  // silence in the music-on-hold code

constexpr size_t kMohSampleBytes = 65536;
constexpr size_t kMohRecords = 257;
constexpr size_t kMohRecordData = 255;
constexpr size_t kMohRecordSize = kRecordHeader + kMohRecordData;     // 259
constexpr size_t kMohLastRecord = kMohRecords * kMohRecordSize;       // 66563
constexpr size_t kMohEndRecord = kMohLastRecord + kRecordHeader + 1;  // 66568
constexpr size_t kMohImageSize = kMohEndRecord + kRecordHeader;       // 66572

// ReadBlock results below zero.
constexpr int kErrRead = -1;        // the data ended inside a record
constexpr int kErrNoBlockEnd = -2;  // the data ended before any ";block"
constexpr int kErrNotHex = -3;      // a hexadecimal digit was expected
constexpr int kErrBadSemicolon = -4;
constexpr int kErrChecksum = -5;

}  // namespace update_file

class CUpdateFile {
 public:
  // An update file to be read from `file_name` (LoadFile, then ReadFile).
  explicit CUpdateFile(std::string file_name);
  // An update file over companded samples for AddWaveUpdate. The bytes are not
  // owned and must stay valid until AddWaveUpdate; at most 65536 are used.
  CUpdateFile(const uint8_t* data, size_t length);

  CUpdateFile(const CUpdateFile&) = delete;
  CUpdateFile& operator=(const CUpdateFile&) = delete;

  // Reads the whole file into memory; non-zero when the file opened and was read.
  int LoadFile();
  // 1 when the header and every block were read, else 0. Also 0 for a file
  // without a single record.
  int ReadFile();
  // 1 when title and version lines were found (reads from the start of the data).
  int ReadHeader(std::string& version, std::string& title);
  // Appends the next block's records to `block`: the bytes stored, 0 at the
  // end of the data after a ";block", or one of update_file::kErr*.
  int ReadBlock(std::vector<uint8_t>& block);

  int GetBlockCount() const { return static_cast<int>(blocks_.size()); }
  uint32_t GetBlockSize(int i) const;
  // Read access to block i (tests, the image writer); empty when i is unknown.
  std::span<const uint8_t> GetBlock(int i) const;

  // Copies the record of block i at `offset` into `out` and advances `offset`
  // past it: the record's length (LL + 4), or -1 at the end of the block or
  // when the record does not fit in `out`.
  int GetLine(int block, std::span<uint8_t> out, uint32_t& offset) const;
  // Seconds the device needs to restart after the last block.
  int GetRestartSeconds() const;
  // True when this file's version (dd.dd.dd...) is greater than `version`.
  // Texts too short to hold three numbers are never newer.
  bool IsNewer(std::string_view version) const;

  const std::string& GetTitle() const { return title_; }
  const std::string& GetVersion() const { return version_; }
  uint32_t IsOpen() const { return open_result_; }
  bool IsValid() const { return opened_ != 0; }
  bool WasRead() const { return read_ != 0; }

  void SetWaveType(uint32_t type) { wave_type_ = type; }
  // Builds the music-on-hold image from the sample data as block 0; true.
  bool AddWaveUpdate();
  // Writes the record at 0xFFFF and the end record into image block `block`.
  void AddEndRecords(int block = 0);
  // Writes every block's bytes to `path`; true when all were written.
  bool WriteBlocks(const std::string& path) const;

  // Appends an empty block of capacity `size`; nullptr when there is no room.
  std::vector<uint8_t>* NewBlock(size_t size);
  void RemoveBlock(int i);
  void FreeBlocks();

 private:
  bool AtEnd() const { return pos_ >= data_.size(); }
  int ReadHexByte(uint8_t& value);

  uint8_t end_of_data_ = 0;
  uint8_t opened_ = 0;
  uint8_t read_ = 0;
  uint32_t wave_type_ = 0;
  uint32_t open_result_ = 0;
  std::vector<std::vector<uint8_t>> blocks_;
  std::string title_;
  std::string version_;
  uint8_t block_end_seen_ = 0;
  uint32_t total_size_ = 0;
  std::string file_name_;
  std::vector<uint8_t> data_;         // the file's bytes until ReadFile ends
  const uint8_t* samples_ = nullptr;  // sample data of an image, not owned
  size_t sample_length_ = 0;
  size_t pos_ = 0;
};

// 0 no file or not completely read; 1 its title is not `device_type`; 2 not
// newer than `device_version`; 3 newer.
int CheckUpdateFile(const CUpdateFile* file, std::string_view device_type, std::string_view device_version);

// Writes update-file text: header lines, Intel-HEX records with upper-case
// digits, and block ends. Lines end with CR LF. Used by the LCR compiler.
class CUpdateFileWriter {
 public:
  // A header line: `prefix` (";" or " ;") followed by `text`.
  void HeaderLine(std::string_view prefix, std::string_view text);
  // One record; `data` holds at most 255 bytes.
  void Record(uint8_t type, uint16_t address, std::span<const uint8_t> data);
  // `data` from the 20-bit `address` on as data records of at most
  // `max_record` bytes, each preceded by an extended segment address record
  // (type 02) whenever the upper address bits change (always before the first).
  void Data(uint32_t address, std::span<const uint8_t> data, size_t max_record = 255);
  void EndRecord() { Record(1, 0, {}); }
  // A block end: ";block" followed by `suffix` ("2" in LCR files).
  void BlockEnd(std::string_view suffix = {});

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool have_segment_ = false;
  uint32_t segment_ = 0;
};
