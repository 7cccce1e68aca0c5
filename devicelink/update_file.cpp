/*
 * Reads update files made of hex text records into binary blocks, builds a block from wave
 * samples, and writes such text. LoadFile brings the whole file into data_, then ReadFile parses
 * the header and calls ReadBlock until it yields an empty block; both move through the text with
 * the shared position pos_. A stored block is a run of records, each with a length byte, two
 * address bytes, a type byte and the data, without the checksum. GetLine steps through these
 * records. AddWaveUpdate followed by AddEndRecords produces the same layout from samples, and
 * CUpdateFileWriter emits text that ReadBlock accepts.
 */
#include "devicelink/update_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/output.h"

using namespace update_file;

namespace {

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The decimal number at `pos` as far as digits go; false when `pos` is past the text.
bool NumberAt(std::string_view text, size_t pos, int& value) {
  if (pos >= text.size()) return false;
  value = 0;
  // The bound on value ends the loop after at most six significant digits, so the largest result
  // is 999999 and the int cannot overflow. A position that holds no digit gives 0 and still
  // succeeds.
  for (size_t i = pos; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// a * 10000 + b * 100 + c from "aa.bb.cc"; false when the text is too short.
bool VersionNumber(std::string_view text, long& number) {
  int a = 0, b = 0, c = 0;
  // The fields are read at fixed positions, so each needs two digits: "01.23.45" gives 10000 +
  // 2300 + 45 = 12345, while "1.2.3" is too short and fails. Text after the third number, such as
  // the dot ReadHeader appends, is ignored.
  if (!NumberAt(text, 0, a) || !NumberAt(text, 3, b) || !NumberAt(text, 6, c)) return false;
  number = a * 10000L + b * 100L + c;
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

CUpdateFile::CUpdateFile(std::string file_name) : file_name_(std::move(file_name)) {}

// The samples are borrowed, not copied, so the buffer must stay valid until AddWaveUpdate has run.
// A null pointer counts as no samples, and anything over kMohSampleBytes is cut off.
CUpdateFile::CUpdateFile(const uint8_t* data, size_t length)
    : samples_(data), sample_length_(data ? std::min(length, kMohSampleBytes) : 0) {}

int CUpdateFile::LoadFile() {
  int fd = ::open(file_name_.c_str(), O_RDONLY | O_CLOEXEC);
  opened_ = fd >= 0 ? 1 : 0;
  open_result_ = opened_;
  if (fd < 0) return 0;
  struct stat st {};
  // The buffer is sized from st_size, which tells the length of the content for regular files, so
  // other kinds are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(static_cast<size_t>(st.st_size), 0);
  } catch (const std::exception&) {
    ::close(fd);
    platform::TraceLog("update file %s: out of memory\n", file_name_.c_str());
    return 0;
  }
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  // A file that shrank while it was read keeps what was read.
  bytes.resize(got);
  data_ = std::move(bytes);
  pos_ = 0;
  return static_cast<int>(open_result_);
}

int CUpdateFile::ReadHeader(std::string& version, std::string& title) {
  pos_ = 0;
  std::string t, v;
  if (AtEnd()) return 0;
  if (data_[pos_] == ' ' && data_.size() > 1 && data_[1] == ';') {
    // The LCR compiler begins its header lines with a blank. Its first line is
    // no title (only firmware is checked against the device type); the version
    // is on the next line.
    while (!AtEnd() && data_[pos_] != '\r') ++pos_;
  } else if (data_[pos_] == ';') {
    ++pos_;
    for (;;) {
      if (AtEnd()) return 0;
      uint8_t c = data_[pos_++];
      if (c == '\r') break;
      // Characters beyond kTitleChars are dropped, but the line is still read up to its carriage
      // return.
      if (t.size() < kTitleChars) t.push_back(static_cast<char>(c));
    }
  }
  for (;;) {
    if (AtEnd()) return 0;
    if (data_[pos_++] == ';') break;
  }
  for (int pair = 0; pair < kVersionPairs; ++pair) {
    // pos_ never passes the end of the data, so this unsigned subtraction cannot wrap; ReadHexByte
    // and ReadBlock rely on the same rule.
    if (data_.size() - pos_ < 2) return 0;
    uint8_t a = data_[pos_], b = data_[pos_ + 1];
    pos_ += 2;
    if (a == '\r' || b == '\r') break;
    v.push_back(static_cast<char>(a));
    v.push_back(static_cast<char>(b));
    // Each pair gets a dot after it, so "0123" becomes "01.23.", the spacing VersionNumber
    // expects.
    v.push_back('.');
  }
  // The outputs are assigned only once the header has been read completely; a failure leaves the
  // caller's strings as they were.
  title = std::move(t);
  version = std::move(v);
  return 1;
}

// The position moves only on success. The digits "3A" give 3 * 16 + 10 = 58.
int CUpdateFile::ReadHexByte(uint8_t& value) {
  if (data_.size() - pos_ < 2) return kErrRead;
  int hi = HexValue(data_[pos_]);
  int lo = HexValue(data_[pos_ + 1]);
  if (hi < 0 || lo < 0) return kErrNotHex;
  pos_ += 2;
  value = static_cast<uint8_t>(hi << 4 | lo);
  return 0;
}

// Appends records until a ";block" mark or the end of the text and returns the number of bytes
// stored. Reaching the end is an error unless a mark has been seen before. Characters outside
// records are skipped, which also takes care of line ends and of a suffix after the mark.
int CUpdateFile::ReadBlock(std::vector<uint8_t>& block) {
  const size_t start = block.size();
  auto stored = [&] { return static_cast<int>(block.size() - start); };
  for (;;) {
    if (AtEnd()) {
      if (!block_end_seen_) return kErrNoBlockEnd;
      end_of_data_ = 1;
      return stored();
    }
    uint8_t c = data_[pos_++];
    if (c == ';') {
      if (data_.size() - pos_ < 5) return kErrNoBlockEnd;
      bool is_block = std::memcmp(&data_[pos_], "block", 5) == 0;
      pos_ += 5;
      if (!is_block) return kErrBadSemicolon;
      block_end_seen_ = 1;
      return stored();
    }
    if (c != ':') continue;
    uint8_t length = 0;
    if (int r = ReadHexByte(length); r != 0) return r;
    unsigned sum = length;
    block.push_back(length);
    // The three extra bytes are the address and the type. For ":0100000041BE" the loop reads 00 00
    // 00 41, the sum with the length is 0x42, and adding the checksum 0xBE gives 0x100, whose low
    // byte is zero as required.
    for (unsigned i = 0; i < length + 3u; ++i) {
      uint8_t b = 0;
      if (int r = ReadHexByte(b); r != 0) return r;
      sum += b;
      block.push_back(b);
    }
    uint8_t checksum = 0;
    if (int r = ReadHexByte(checksum); r != 0) return r;
    sum += checksum;
    if ((sum & 0xFF) != 0) return kErrChecksum;
  }
}

int CUpdateFile::ReadFile() {
  total_size_ = 0;
  FreeBlocks();
  if (!ReadHeader(version_, title_)) return 0;
  for (int i = 0;; ++i) {
    if (i > kMaxReadBlocks) return 0;
    // Blocks grow with what is read; each is shorter than half the file's text.
    std::vector<uint8_t>* block = NewBlock(0);
    if (!block) return 0;
    int n;
    try {
      n = ReadBlock(*block);
    } catch (const std::exception&) {
      // Running out of memory while the block grows is reported under the same code as a bad
      // checksum.
      n = kErrChecksum;
    }
    if (n == 0) {
      // An empty block ends the reading; records after it would be dropped,
      // and half a firmware must never be sent as the whole.
      if (!end_of_data_ &&
          std::find(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end(), ':') != data_.end())
        return 0;
      break;
    }
    if (n < 0) return 0;
    total_size_ += static_cast<uint32_t>(n);
  }
  // The loop is left only on an empty block, which is always the last one, so this removes that
  // terminator and no data.
  RemoveBlock(GetBlockCount() - 1);
  open_result_ = 0;
  read_ = 1;
  // The text is released after parsing, so another ReadFile needs a new LoadFile first.
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
  // A file without a single record has nothing to transfer.
  if (blocks_.empty()) {
    read_ = 0;
    return 0;
  }
  return 1;
}

uint32_t CUpdateFile::GetBlockSize(int i) const {
  if (i < 0 || i >= GetBlockCount()) return 0;
  return static_cast<uint32_t>(blocks_[static_cast<size_t>(i)].size());
}

std::span<const uint8_t> CUpdateFile::GetBlock(int i) const {
  if (i < 0 || i >= GetBlockCount()) return {};
  return blocks_[static_cast<size_t>(i)];
}

// Start with offset 0 and call again until -1 to walk through a block. The record 01 00 00 00 41
// returns 5 and moves offset on by 5. On -1 the offset is unchanged, whether the block is
// finished, the record is cut short or the output is too small.
int CUpdateFile::GetLine(int i, std::span<uint8_t> out, uint32_t& offset) const {
  std::span<const uint8_t> block = GetBlock(i);
  if (offset >= block.size() || block.size() - offset < kRecordHeader) return -1;
  size_t length = kRecordHeader + block[offset];
  if (block.size() - offset < length || out.size() < length) return -1;
  std::memcpy(out.data(), block.data() + offset, length);
  offset += static_cast<uint32_t>(length);
  return static_cast<int>(length);
}

// The time follows the size of the last block: 131072 bytes give (2 + 1) * 2 + 6 = 12 seconds.
// With no blocks the size counts as 0 and the result is 8.
int CUpdateFile::GetRestartSeconds() const {
  int last = GetBlockCount() < 2 ? 0 : GetBlockCount() - 1;
  return static_cast<int>((GetBlockSize(last) / 65536 + 1) * 2 + 6);
}

// Equal versions are not newer, and neither is a comparison in which one version cannot be read.
bool CUpdateFile::IsNewer(std::string_view version) const {
  long mine = 0, theirs = 0;
  if (!VersionNumber(version_, mine) || !VersionNumber(version, theirs)) return false;
  return mine > theirs;
}

bool CUpdateFile::AddWaveUpdate() {
  FreeBlocks();
  std::vector<uint8_t>* image = NewBlock(kMohImageSize);
  if (!image) return false;
  // NewBlock only reserves memory; assign gives the image its length and leaves the fill byte
  // wherever no sample lands.
  image->assign(kMohImageSize, kFillByte);
  uint8_t* p = image->data();
  for (size_t r = 0; r < kMohRecords; ++r) {
    uint8_t* rec = p + r * kMohRecordSize;
    uint32_t address = static_cast<uint32_t>(r * kMohRecordData);
    rec[0] = 0xFF;
    rec[1] = static_cast<uint8_t>(address >> 8);
    rec[2] = static_cast<uint8_t>(address);
    rec[3] = 0;
  }
  for (size_t k = 0; k < sample_length_; ++k) {
    // A sample's position skips the header of each record before it and of its own. Samples past
    // the full records go to the first data byte of the last record.
    size_t at = k < kMohRecords * kMohRecordData
                    ? (k / kMohRecordData) * kMohRecordSize + kRecordHeader + k % kMohRecordData
                    : kMohLastRecord + kRecordHeader;
    p[at] = samples_[k];
  }
  // The image now holds its own copy, so the caller's buffer is no longer needed.
  samples_ = nullptr;
  sample_length_ = 0;
  static constexpr uint8_t kMarkers[6][4] = {
      {0xAA, 0xAA, 0xAA, 0xAA}, {0xAA, 0xAB, 0xAA, 0xAA}, {0xAB, 0xAA, 0xAA, 0xAA},
      {0xAB, 0xAB, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xAB, 0xAB, 0xAB, 0xAA},
  };
  // The marker overwrites the first four data bytes of the first record, so it must come after the
  // samples. A type of 6 or more leaves the samples there.
  if (wave_type_ < 6) std::memcpy(p + kRecordHeader, kMarkers[wave_type_], 4);
  total_size_ = static_cast<uint32_t>(kMohImageSize);
  return true;
}

// Writes the headers of a one-byte data record at address 0xFFFF and of an end record with no
// data. Run it after AddWaveUpdate, which fills the whole image; the data byte already placed in
// the last record is kept.
void CUpdateFile::AddEndRecords(int i) {
  if (i < 0 || i >= GetBlockCount() || blocks_[static_cast<size_t>(i)].size() < kMohImageSize) return;
  uint8_t* p = blocks_[static_cast<size_t>(i)].data();
  static constexpr uint8_t kLast[4] = {0x01, 0xFF, 0xFF, 0x00};
  static constexpr uint8_t kEnd[4] = {0x00, 0x00, 0x00, 0x01};
  std::memcpy(p + kMohLastRecord, kLast, 4);
  std::memcpy(p + kMohEndRecord, kEnd, 4);
}

bool CUpdateFile::WriteBlocks(const std::string& path) const {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    platform::TraceLog("%s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = true;
  for (int i = 0; ok && i < GetBlockCount() && i < kMaxBlocks; ++i) {
    std::span<const uint8_t> b = GetBlock(i);
    ok = WriteAll(fd, b.data(), b.size());
  }
  // Some file systems report a write error only at close, so its result counts too.
  if (::close(fd) != 0) ok = false;
  if (!ok) platform::TraceLog("%s: %s\n", path.c_str(), std::strerror(errno));
  return ok;
}

// The new block is empty whatever size is asked for. The pointer refers into blocks_, so do not
// keep it across later additions or removals.
std::vector<uint8_t>* CUpdateFile::NewBlock(size_t size) {
  if (GetBlockCount() >= kMaxBlocks) return nullptr;
  try {
    std::vector<uint8_t> block;
    block.reserve(size);
    blocks_.push_back(std::move(block));
  } catch (const std::exception&) {
    platform::TraceLog("update file: out of memory\n");
    return nullptr;
  }
  return &blocks_.back();
}

void CUpdateFile::RemoveBlock(int i) {
  if (i < 0 || i >= GetBlockCount()) return;
  blocks_.erase(blocks_.begin() + i);
}

void CUpdateFile::FreeBlocks() {
  blocks_.clear();
}

// Returns 0 when no file was read, 1 when the title is for another device type, 2 when the version
// is not newer or cannot be compared, and 3 when it is newer.
int CheckUpdateFile(const CUpdateFile* file, std::string_view device_type, std::string_view device_version) {
  if (!file || !file->WasRead()) return 0;
  if (file->GetTitle() != device_type) return 1;
  return file->IsNewer(device_version) ? 3 : 2;
}

// ---------------------------------------------------------------------------

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void CUpdateFileWriter::HeaderLine(std::string_view prefix, std::string_view text) {
  text_.append(prefix);
  text_.append(text);
  text_.append("\r\n");
}

void CUpdateFileWriter::Record(uint8_t type, uint16_t address, std::span<const uint8_t> data) {
  uint8_t head[4] = {static_cast<uint8_t>(std::min<size_t>(data.size(), 255)),
                     static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), type};
  unsigned sum = 0;
  text_.push_back(':');
  auto put = [&](uint8_t b) {
    sum += b;
    text_.push_back(kHexDigits[b >> 4]);
    text_.push_back(kHexDigits[b & 15]);
  };
  for (uint8_t b : head) put(b);
  for (size_t i = 0; i < head[0]; ++i) put(data[i]);
  // The checksum is the negated sum, so all bytes of the record add up to zero modulo 256. A type
  // 2 record with data 10 00 sums to 0x14 and ends in EC.
  uint8_t checksum = static_cast<uint8_t>(-sum);
  text_.push_back(kHexDigits[checksum >> 4]);
  text_.push_back(kHexDigits[checksum & 15]);
  text_.append("\r\n");
}

void CUpdateFileWriter::Data(uint32_t address, std::span<const uint8_t> data, size_t max_record) {
  // A limit of zero would keep the loop from advancing, and the length field holds no more than
  // 255.
  max_record = std::clamp<size_t>(max_record, 1, 255);
  size_t done = 0;
  while (done < data.size()) {
    uint32_t segment = address >> 16;
    if (!have_segment_ || segment != segment_) {
      // Address 0x12345 lies in segment 1, so the paragraph is 0x1000 and the data record carries
      // 0x2345: 0x1000 * 16 + 0x2345 is the full address. This form reaches addresses up to
      // 0xFFFFF. The segment is remembered between calls, so it is written again only when it
      // changes.
      uint16_t paragraph = static_cast<uint16_t>(segment << 12);
      const uint8_t bytes[2] = {static_cast<uint8_t>(paragraph >> 8), static_cast<uint8_t>(paragraph)};
      Record(2, 0, bytes);
      have_segment_ = true;
      segment_ = segment;
    }
    // A record never runs over a 64 KiB boundary.
    size_t room = 0x10000 - (address & 0xFFFF);
    size_t n = std::min({max_record, data.size() - done, room});
    Record(0, static_cast<uint16_t>(address), data.subspan(done, n));
    done += n;
    address += static_cast<uint32_t>(n);
  }
}

// ReadBlock skips the suffix as ordinary text, so it must contain neither a colon nor a semicolon.
void CUpdateFileWriter::BlockEnd(std::string_view suffix) {
  text_.append(";block");
  text_.append(suffix);
  text_.append("\r\n");
}
