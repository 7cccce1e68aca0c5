/*
 * Keeps a multiple index in memory as one B-tree per tag and mirrors it to the file in blocks.
 * Create builds the trees from the table's rows and writes a complete file. Open loads the trees
 * in whole and accepts them after a check against the table. Insert then changes memory alone, so
 * WriteDirty must follow, and Sync after that, before a change is on the disk. Nodes refer to each
 * other by their index in nodes_ while loaded and by page number in the file; LoadNode and
 * EncodeNode translate between the two.
 */
#include "platform/dbase/mdx_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dbase/dbf_format.h"
#include "platform/dbase/file_io.h"

namespace platform::dbase {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// Stops at max as well, because a text that fills its place in the file has no terminator.
std::string ReadText(const uint8_t* p, size_t max) {
  size_t n = 0;
  while (n < max && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Writes no terminator: the target is zeroed beforehand, and a max one below the room keeps a zero
// at the end.
void PutText(uint8_t* p, const std::string& s, size_t max) {
  std::memcpy(p, s.data(), std::min(s.size(), max));
}

void PutDate(uint8_t* p) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  p[0] = static_cast<uint8_t>(tm.tm_year % 256);
  p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
  p[2] = static_cast<uint8_t>(tm.tm_mday);
}

// memcmp's order (bytes unsigned), eight bytes at a time: keys are short and
// compared many times per insert, seek and load, where a call to memcmp costs
// more than the compare.
int CompareBytes(const char* a, const char* b, size_t len) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; len >= 8; a += 8, b += 8, len -= 8) {
      uint64_t x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      // A little-endian load makes the first byte the least significant. Swapped, it is the most
      // significant, so comparing the integers agrees with comparing byte by byte from the front.
      if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; len > 0; ++a, ++b, --len)
      if (*a != *b) return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
    return 0;
  } else {
    return std::memcmp(a, b, len);
  }
}

// The 8 bytes before the items and the 4 of the trailing page number are taken off first. A block
// of 1024 with items of 16 holds 1012 / 16 = 63 keys.
int MaxKeysFor(size_t block_bytes, int item_len) {
  return static_cast<int>((block_bytes - mdx::kNodeOffItems - 4) / static_cast<size_t>(item_len));
}

}  // namespace

// ---- MdxTag ----

int MdxTag::CompareKeys(const char* a, const char* b) const {
  // Descending tags differ here alone: the tree code sees an ascending order under this compare,
  // so searches and inserts must use it and not CompareBytes.
  const int c = CompareBytes(a, b, static_cast<size_t>(key_len_));
  return descending_ ? -c : c;
}

bool MdxTag::Less(const char* a, uint32_t ra, const char* b, uint32_t rb) const {
  int c = CompareKeys(a, b);
  return c < 0 || (c == 0 && ra < rb);
}

// Binary search for the first key not below `key`, or with upper the first key above it. In A B B
// D, B gives 1 and with upper 3. The result may equal the key count, which in an inner node is the
// slot of its last child.
size_t MdxTag::Bound(const Node& n, const char* key, bool upper) const {
  size_t lo = 0, hi = KeyCount(n);
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const int c = CompareKeys(KeyAt(n, mid), key);
    if (c < 0 || (upper && c == 0)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The id is the node's index and stays valid, but references into nodes_ do not survive the
// push_back. Callers copy what they need before the call.
int MdxTag::NewNode(Node n) {
  n.dirty = true;
  // Room for a full block and the entry that splits it, so inserts do not
  // regrow the buffers.
  n.keys.reserve(static_cast<size_t>(max_keys_ + 1) * static_cast<size_t>(key_len_));
  n.ptrs.reserve(static_cast<size_t>(max_keys_) + 2);
  nodes_.push_back(std::move(n));
  int id = static_cast<int>(nodes_.size() - 1);
  dirty_.push_back(id);
  return id;
}

void MdxTag::Touch(int id) {
  Node& n = nodes_[static_cast<size_t>(id)];
  // The flag keeps an id from entering dirty_ twice, so a block changed by many inserts is written
  // once.
  if (!n.dirty) {
    n.dirty = true;
    dirty_.push_back(id);
  }
}

// Follows the first child down to the leftmost leaf. An empty table has an empty root leaf and
// gives false with the cursor unchanged.
bool MdxTag::First(Cursor& c) const {
  int id = root_;
  while (!nodes_[static_cast<size_t>(id)].leaf)
    id = static_cast<int>(nodes_[static_cast<size_t>(id)].ptrs[0]);
  while (id >= 0 && nodes_[static_cast<size_t>(id)].keys.empty()) id = nodes_[static_cast<size_t>(id)].next;
  if (id < 0) return false;
  c.leaf = id;
  c.pos = 0;
  return true;
}

bool MdxTag::Seek(const std::string& key_text, uint32_t recno, Cursor& c) const {
  if (key_text.size() != static_cast<size_t>(key_len_)) return false;
  const char* key = key_text.data();
  int id = root_;
  while (!nodes_[static_cast<size_t>(id)].leaf) {
    const Node& n = nodes_[static_cast<size_t>(id)];
    // The lower bound goes left of an equal separator, because the separator is a copy of a key
    // that may end the left leaf. Going right would miss rows with that key there.
    id = static_cast<int>(n.ptrs[Bound(n, key, false)]);
  }
  size_t pos = Bound(nodes_[static_cast<size_t>(id)], key, false);
  // Equal keys may continue in the following leaves.
  while (id >= 0) {
    const Node& n = nodes_[static_cast<size_t>(id)];
    for (const size_t count = KeyCount(n); pos < count; ++pos) {
      // Keys are in order, so the first different one ends the search. With many equal keys the
      // walk takes time in proportion to their number.
      if (CompareKeys(KeyAt(n, pos), key) != 0) return false;
      if (n.ptrs[pos] == recno) {
        c.leaf = id;
        c.pos = pos;
        return true;
      }
    }
    id = n.next;
    pos = 0;
  }
  return false;
}

// Moves n rows forward, or back when n is negative. If the rows run out, the result is false and
// the cursor stays on the last row reached: asking for 5 with 2 left moves it by 2.
bool MdxTag::Step(Cursor& c, long n) const {
  if (c.leaf < 0) return false;
  while (n > 0) {
    const Node& cur = nodes_[static_cast<size_t>(c.leaf)];
    if (c.pos + 1 < cur.ptrs.size()) {
      ++c.pos;
    } else {
      int id = cur.next;
      while (id >= 0 && nodes_[static_cast<size_t>(id)].keys.empty())
        id = nodes_[static_cast<size_t>(id)].next;
      if (id < 0) return false;
      c.leaf = id;
      c.pos = 0;
    }
    --n;
  }
  while (n < 0) {
    if (c.pos > 0) {
      --c.pos;
    } else {
      int id = nodes_[static_cast<size_t>(c.leaf)].prev;
      while (id >= 0 && nodes_[static_cast<size_t>(id)].keys.empty())
        id = nodes_[static_cast<size_t>(id)].prev;
      if (id < 0) return false;
      c.leaf = id;
      c.pos = nodes_[static_cast<size_t>(id)].ptrs.size() - 1;
    }
    ++n;
  }
  return true;
}

// A field that does not fit in the record gives a key of blanks, so the result has key_len_ bytes
// either way, as the compares require.
std::string MdxTag::KeyOf(const std::vector<char>& record) const {
  if (field_offset_ < 0 || static_cast<size_t>(field_offset_ + key_len_) > record.size())
    return std::string(static_cast<size_t>(key_len_), ' ');
  return std::string(record.data() + field_offset_, static_cast<size_t>(key_len_));
}

// Same key as KeyOf, but put into the caller's string so that its buffer serves again from row to
// row.
void MdxTag::KeyInto(const std::vector<char>& record, std::string& key) const {
  if (field_offset_ < 0 || static_cast<size_t>(field_offset_ + key_len_) > record.size()) {
    key.assign(static_cast<size_t>(key_len_), ' ');
  } else {
    key.assign(record.data() + field_offset_, static_cast<size_t>(key_len_));
  }
}

// ---- MdxFile ----

MdxFile::~MdxFile() {
  Close();
}

void MdxFile::Close() {
  // The result is dropped here, so a caller that needs it calls WriteDirty itself before closing.
  if (fd_ >= 0) WriteDirty();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  tags_.clear();
}

// The pointer leads into tags_ and is invalid after Close, Open or Build.
MdxTag* MdxFile::FindTag(const std::string& name) {
  std::string want = Upper(name);
  for (auto& t : tags_)
    if (Upper(t.name_) == want) return &t;
  return nullptr;
}

// Hands out the first page of a new block at the end: from a count of 4 with 2 pages to a block it
// returns 4, then 6. The count in the file follows at WriteDirty.
uint32_t MdxFile::AllocPage() {
  uint32_t page = page_count_;
  page_count_ += block_pages_;
  return page;
}

// Adds one entry, splitting full blocks on the way back up. Equal keys are placed by arrival, not
// by number, so rows with the same key must come in ascending record order, which LoadNode checks.
void MdxFile::InsertTree(MdxTag& t, const char* key, uint32_t recno) {
  const size_t len = static_cast<size_t>(t.key_len_);
  // The place after the last key not above `key`. Rows mostly come in key
  // order: a key not below a node's last goes to its end, found with one
  // compare instead of a search.
  auto place = [&](const MdxTag::Node& n) {
    const size_t count = t.KeyCount(n);
    if (count == 0 || t.CompareKeys(t.KeyAt(n, count - 1), key) <= 0) return count;
    return t.Bound(n, key, true);
  };
  // Walk down, remembering the path; equal keys go right so they stay in
  // record order.
  std::vector<std::pair<int, size_t>>& path = insert_path_;  // node id, child slot taken
  path.clear();
  int id = t.root_;
  while (!t.nodes_[static_cast<size_t>(id)].leaf) {
    auto& n = t.nodes_[static_cast<size_t>(id)];
    const size_t slot = place(n);
    path.emplace_back(id, slot);
    id = static_cast<int>(n.ptrs[slot]);
  }
  {
    auto& leaf = t.nodes_[static_cast<size_t>(id)];
    const size_t pos = place(leaf);
    leaf.keys.insert(leaf.keys.begin() + static_cast<std::ptrdiff_t>(pos * len), key, key + len);
    leaf.ptrs.insert(leaf.ptrs.begin() + static_cast<std::ptrdiff_t>(pos), recno);
    ++t.count_;
    t.Touch(id);
    const size_t count = leaf.ptrs.size();
    if (count <= static_cast<size_t>(t.max_keys_)) return;
    // Split; an append at the end keeps the left block full.
    bool at_end = pos + 1 == count;
    // With room for 63 keys the 64th splits the leaf. An append leaves 63 and 1, so loading in key
    // order fills the blocks; an insert elsewhere leaves 32 and 32.
    size_t left_n = at_end ? count - 1 : count / 2;
    MdxTag::Node right;
    right.leaf = true;
    right.page = AllocPage();
    right.keys.assign(leaf.keys.begin() + static_cast<std::ptrdiff_t>(left_n * len), leaf.keys.end());
    right.ptrs.assign(leaf.ptrs.begin() + static_cast<std::ptrdiff_t>(left_n), leaf.ptrs.end());
    leaf.keys.resize(left_n * len);
    leaf.ptrs.resize(left_n);
    char up[mdx::kMaxKeyLen];  // the separator carried up
    // The separator is the last key of the left half. It is copied because NewNode may move the
    // leaf's node.
    std::memcpy(up, t.KeyAt(leaf, left_n - 1), len);
    right.prev = id;
    right.next = leaf.next;
    int right_id = t.NewNode(std::move(right));  // `leaf` is no longer valid
    int after = t.nodes_[static_cast<size_t>(right_id)].next;
    // The leaf that followed must point back to the new one, or Step would skip it when moving
    // backwards.
    if (after >= 0) t.nodes_[static_cast<size_t>(after)].prev = right_id;
    t.nodes_[static_cast<size_t>(id)].next = right_id;
    // Carry the split up the path.
    while (true) {
      // The root itself was split, so the tree grows by one level. The tag header names the root's
      // page and has to be rewritten.
      if (path.empty()) {
        MdxTag::Node root;
        root.leaf = false;
        root.page = AllocPage();
        root.keys.assign(up, up + len);
        root.ptrs = {static_cast<uint32_t>(id), static_cast<uint32_t>(right_id)};
        t.root_ = t.NewNode(std::move(root));
        t.header_dirty_ = true;
        t.header_pages_ = page_count_;
        return;
      }
      auto [pid, slot] = path.back();
      path.pop_back();
      auto& p = t.nodes_[static_cast<size_t>(pid)];
      // The separator takes the slot of the child that was split and the new right half the one
      // after it, so the two halves stay on either side of it.
      p.keys.insert(p.keys.begin() + static_cast<std::ptrdiff_t>(slot * len), up, up + len);
      p.ptrs.insert(p.ptrs.begin() + static_cast<std::ptrdiff_t>(slot + 1), static_cast<uint32_t>(right_id));
      t.Touch(pid);
      size_t n = t.KeyCount(p);
      if (n <= static_cast<size_t>(t.max_keys_)) return;
      bool last = slot + 1 == n;
      // The key at mid moves up and stays in neither half. Of 64 keys with the new one last, mid
      // is 62: 62 stay, one goes up and one goes right. Taking the last key would leave the right
      // block without keys, which LoadNode rejects. Otherwise mid is 32, leaving 32 and 31.
      size_t mid = last ? n - 2 : n / 2;  // the key that moves up
      MdxTag::Node r;
      r.leaf = false;
      r.page = AllocPage();
      r.keys.assign(p.keys.begin() + static_cast<std::ptrdiff_t>((mid + 1) * len), p.keys.end());
      r.ptrs.assign(p.ptrs.begin() + static_cast<std::ptrdiff_t>(mid + 1), p.ptrs.end());
      std::memcpy(up, t.KeyAt(p, mid), len);
      p.keys.resize(mid * len);
      p.ptrs.resize(mid + 1);
      right_id = t.NewNode(std::move(r));
      id = pid;
    }
  }
}

// Fills the trees in memory and writes nothing. A tag must name one text field of at most 100
// characters; anything else is refused with kErrCreate.
int MdxFile::Build(const DbfFile& dbf, const std::vector<MdxTagDef>& defs, const std::string& data_name) {
  if (defs.empty() || defs.size() > mdx::kMaxTags) return kErrCreate;
  tags_.clear();
  data_name_ = data_name;
  block_pages_ = mdx::kBlockPages;
  page_count_ = mdx::kHeaderPages;
  for (const auto& s : defs) {
    int f = dbf.FindField(Trim(s.expression));
    if (s.name.empty() || f < 0 || dbf.fields()[static_cast<size_t>(f)].type != 'C') return kErrCreate;
    const DbfField& field = dbf.fields()[static_cast<size_t>(f)];
    if (field.len > static_cast<int>(mdx::kMaxKeyLen)) return kErrCreate;
    MdxTag t;
    t.name_ = Upper(s.name).substr(0, mdx::kTagNameLen - 1);
    t.expression_ = Upper(Trim(s.expression));
    t.filter_ = Trim(s.filter);
    t.unique_ = s.unique;
    t.descending_ = s.descending;
    t.key_len_ = field.len;
    // Record number and key, rounded up to a multiple of 4: a field of 10 gives 17 / 4 * 4 = 16.
    t.item_len_ = (field.len + 4 + 3) / 4 * 4;
    t.max_keys_ = MaxKeysFor(block_bytes(), t.item_len_);
    t.field_offset_ = field.offset;
    // Header and root blocks are taken in turn: pages 4 and 6 for the first tag, 8 and 10 for the
    // second.
    t.header_page_ = AllocPage();
    MdxTag::Node root;
    root.page = AllocPage();
    t.root_ = t.NewNode(std::move(root));
    tags_.push_back(std::move(t));
  }
  std::vector<char> row;
  for (auto& t : tags_) {
    std::vector<std::pair<std::string, uint32_t>> entries;
    entries.reserve(dbf.record_count());
    for (uint32_t r = 1; r <= dbf.record_count(); ++r) {
      if (dbf.ReadRecord(r, row) != kOk) return kErrRead;
      // Rows with the delete mark get an entry too, because Verify expects one for each row of the
      // table.
      entries.emplace_back(t.KeyOf(row), r);
    }
    // A stable sort keeps equal keys in record order, as InsertTree needs them. Sorted input also
    // makes each split an append, which packs the leaves.
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
      return t.CompareKeys(a.first.data(), b.first.data()) < 0;
    });
    for (const auto& e : entries) InsertTree(t, e.first.data(), e.second);
  }
  return kOk;
}

void MdxFile::EncodeHeader(std::vector<uint8_t>& b) const {
  b.assign(mdx::kHeaderPages * mdx::kPageSize, 0);
  b[mdx::kOffVersion] = mdx::kVersion;
  PutDate(&b[mdx::kOffCreated]);
  PutText(&b[mdx::kOffDataName], data_name_, mdx::kDataNameLen);
  PutU16(&b[mdx::kOffBlockPages], block_pages_);
  PutU16(&b[mdx::kOffBlockBytes], static_cast<uint16_t>(block_bytes()));
  b[mdx::kOffProduction] = 1;
  b[mdx::kOffTagSlots] = 48;
  b[mdx::kOffTagEntryLen] = mdx::kTagEntrySize;
  PutU16(&b[mdx::kOffTagsInUse], static_cast<uint16_t>(tags_.size()));
  PutU32(&b[mdx::kOffPageCount], page_count_);
  PutDate(&b[mdx::kOffUpdated]);
  for (size_t i = 0; i < tags_.size(); ++i) {
    const MdxTag& t = tags_[i];
    // The entries start at byte 544, and 47 of 32 bytes end at 2048, exactly the end of the four
    // header pages.
    uint8_t* e = &b[mdx::kTagTableOffset + i * mdx::kTagEntrySize];
    PutU32(e + mdx::kEntOffHeaderPage, t.header_page_);
    PutText(e + mdx::kEntOffName, t.name_, mdx::kTagNameLen);
    e[mdx::kEntOffKeyFormat] =
        static_cast<uint8_t>(mdx::kKeyFormatField | (t.descending_ ? mdx::kKeyFormatDescending : 0));
    e[mdx::kEntOffKeyType] = 'C';
  }
}

void MdxFile::EncodeTagHeader(const MdxTag& t, uint32_t pages, std::vector<uint8_t>& b) const {
  b.assign(block_bytes(), 0);
  PutU32(&b[mdx::kTagOffRoot], t.nodes_[static_cast<size_t>(t.root_)].page);
  PutU32(&b[mdx::kTagOffPages], pages);
  b[mdx::kTagOffKeyFormat] =
      static_cast<uint8_t>(mdx::kKeyFormatField | (t.descending_ ? mdx::kKeyFormatDescending : 0));
  b[mdx::kTagOffKeyType] = 'C';
  PutU16(&b[mdx::kTagOffKeyLen], static_cast<uint16_t>(t.key_len_));
  PutU16(&b[mdx::kTagOffMaxKeys], static_cast<uint16_t>(t.max_keys_));
  PutU16(&b[mdx::kTagOffItemLen], static_cast<uint16_t>(t.item_len_));
  b[mdx::kTagOffUnique] = t.unique_ ? 1 : 0;
  PutText(&b[mdx::kTagOffExpression], t.expression_, mdx::kExpressionLen - 1);
  PutText(&b[mdx::kTagOffFilter], t.filter_, mdx::kExpressionLen - 1);
}

// Expects a zeroed block: the padding after a key and the rest behind the last item are not
// written here.
void MdxFile::EncodeNode(const MdxTag& t, const MdxTag::Node& n, uint8_t* b) const {
  const size_t count = t.KeyCount(n);
  PutU32(&b[mdx::kNodeOffCount], static_cast<uint32_t>(count));
  size_t at = mdx::kNodeOffItems;
  for (size_t i = 0; i < count; ++i) {
    uint32_t ptr = n.leaf ? n.ptrs[i] : t.nodes_[n.ptrs[i]].page;
    PutU32(&b[at], ptr);
    std::memcpy(&b[at + 4], t.KeyAt(n, i), static_cast<size_t>(t.key_len_));
    at += static_cast<size_t>(t.item_len_);
  }
  // This number tells the kinds of block apart when loading. Zero can mean a leaf because pages 0
  // to 3 belong to the file header and are no node's page.
  PutU32(&b[at], n.leaf ? 0 : t.nodes_[n.ptrs.back()].page);
}

// Each block goes to its own page, so the order of the writes does not matter. The trees must be
// complete, since the page count is stored in the headers.
int MdxFile::WriteAll(AtomicFileWriter& out) const {
  std::vector<uint8_t> b;
  EncodeHeader(b);
  if (!out.WriteAt(b.data(), b.size(), 0)) return kErrWrite;
  for (const auto& t : tags_) {
    EncodeTagHeader(t, page_count_, b);
    if (!out.WriteAt(b.data(), b.size(), uint64_t{t.header_page_} * mdx::kPageSize)) return kErrWrite;
    for (const auto& n : t.nodes_) {
      b.assign(block_bytes(), 0);
      EncodeNode(t, n, b.data());
      if (!out.WriteAt(b.data(), b.size(), uint64_t{n.page} * mdx::kPageSize)) return kErrWrite;
    }
  }
  return kOk;
}

// Leaves the index closed; a caller that wants to use it calls Open next. The stored table name
// loses its directory first and then its extension, so a dot in a directory name does no harm.
int MdxFile::Create(const std::string& path, const DbfFile& dbf, const std::vector<MdxTagDef>& tags) {
  MdxFile m;
  std::string base = dbf.path();
  size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  // Runs before the output is opened, so refused tags or unreadable rows leave an existing index
  // as it is.
  int rc = m.Build(dbf, tags, base);
  if (rc != kOk) return rc;
  AtomicFileWriter out;
  if (!out.Open(path)) return kErrCreate;
  if (m.WriteAll(out) != kOk || !out.Commit()) return kErrWrite;
  return kOk;
}

// Reports a missing file as kNoFile and any other failure as kErrIndex. A tag joins tags_ after
// both LoadTag and Verify accept it, and one bad tag closes the whole index.
int MdxFile::Open(const std::string& path, const DbfFile& dbf) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kNoFile : kErrIndex;
  fd_ = fd;
  int rc = kOk;
  struct stat st {};
  std::vector<uint8_t> h(mdx::kHeaderPages * mdx::kPageSize);
  if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < h.size() ||
      !ReadAllAt(fd, h.data(), h.size(), 0))
    rc = kErrIndex;
  uint64_t file_size = static_cast<uint64_t>(st.st_size);
  if (rc == kOk) {
    block_pages_ = GetU16(&h[mdx::kOffBlockPages]);
    page_count_ = GetU32(&h[mdx::kOffPageCount]);
    // Equal counts tell WriteDirty that the header in the file is current.
    written_page_count_ = page_count_;
    size_t tags_in_use = GetU16(&h[mdx::kOffTagsInUse]);
    data_name_ = ReadText(&h[mdx::kOffDataName], mdx::kDataNameLen);
    if (h[mdx::kOffVersion] != mdx::kVersion || block_pages_ < 1 || block_pages_ > 32 ||
        GetU16(&h[mdx::kOffBlockBytes]) != block_bytes() || tags_in_use < 1 || tags_in_use > mdx::kMaxTags ||
        page_count_ < mdx::kHeaderPages || uint64_t{page_count_} * mdx::kPageSize > file_size)
      rc = kErrIndex;
    for (size_t i = 0; rc == kOk && i < tags_in_use; ++i) {
      const uint8_t* e = &h[mdx::kTagTableOffset + i * mdx::kTagEntrySize];
      MdxTag t;
      t.header_page_ = GetU32(e + mdx::kEntOffHeaderPage);
      t.name_ = ReadText(e + mdx::kEntOffName, mdx::kTagNameLen);
      if (t.name_.empty()) rc = kErrIndex;
      if (rc == kOk) rc = LoadTag(t, file_size);
      if (rc == kOk) rc = Verify(t, dbf);
      if (rc == kOk) tags_.push_back(std::move(t));
    }
  }
  if (rc != kOk) {
    Close();
    return kErrIndex;
  }
  return kOk;
}

int MdxFile::LoadTag(MdxTag& t, uint64_t file_size) {
  if (t.header_page_ < mdx::kHeaderPages ||
      uint64_t{t.header_page_} * mdx::kPageSize + block_bytes() > file_size)
    return kErrIndex;
  std::vector<uint8_t> b(block_bytes());
  if (!ReadAllAt(fd_, b.data(), b.size(), uint64_t{t.header_page_} * mdx::kPageSize)) return kErrIndex;
  t.key_len_ = GetU16(&b[mdx::kTagOffKeyLen]);
  t.max_keys_ = GetU16(&b[mdx::kTagOffMaxKeys]);
  t.item_len_ = GetU16(&b[mdx::kTagOffItemLen]);
  t.unique_ = b[mdx::kTagOffUnique] != 0;
  t.descending_ = (b[mdx::kTagOffKeyFormat] & mdx::kKeyFormatDescending) != 0;
  t.expression_ = Upper(Trim(ReadText(&b[mdx::kTagOffExpression], mdx::kExpressionLen)));
  t.filter_ = Trim(ReadText(&b[mdx::kTagOffFilter], mdx::kExpressionLen));
  // The order of the tests matters: an item length of at least key length plus 4 is established
  // before MaxKeysFor divides by it. Four or more keys per block leave keys in both halves of a
  // split.
  if (b[mdx::kTagOffKeyType] != 'C' || t.key_len_ < 1 || t.key_len_ > static_cast<int>(mdx::kMaxKeyLen) ||
      t.item_len_ < t.key_len_ + 4 || t.max_keys_ < 4 || t.max_keys_ > MaxKeysFor(block_bytes(), t.item_len_))
    return kErrIndex;
  // One flag per page, so a page reached twice, by a loop or by two parents, is an error.
  std::vector<bool> seen(static_cast<size_t>(file_size / mdx::kPageSize), false);
  int leaf_depth = -1;
  std::string first, last;
  int root = -1;
  int rc = LoadNode(t, GetU32(&b[mdx::kTagOffRoot]), 0, leaf_depth, seen, file_size, root, first, last);
  if (rc != kOk) return rc;
  t.root_ = root;
  // The nodes equal what the file holds, so nothing is due to be written.
  for (auto& n : t.nodes_) n.dirty = false;
  t.dirty_.clear();
  t.header_dirty_ = false;
  return kOk;
}

// Loads the block at `page` and, by recursion, everything below it. Children are visited from left
// to right, so leaves arrive in key order, and load_key_, load_recno_ and load_leaf_ carry the end
// of one leaf to the next. first and last return the outermost keys of the subtree for the
// parent's check.
int MdxFile::LoadNode(MdxTag& t, uint32_t page, int depth, int& leaf_depth, std::vector<bool>& seen,
                      uint64_t file_size, int& node_id, std::string& first, std::string& last) {
  // The bounds come before seen[page], which has no entry for a page beyond the file.
  if (depth > mdx::kMaxDepth || page < mdx::kHeaderPages || page >= page_count_ ||
      uint64_t{page} * mdx::kPageSize + block_bytes() > file_size || seen[page])
    return kErrIndex;
  seen[page] = true;
  std::vector<uint8_t> b(block_bytes());
  if (!ReadAllAt(fd_, b.data(), b.size(), uint64_t{page} * mdx::kPageSize)) return kErrIndex;
  uint32_t count = GetU32(&b[mdx::kNodeOffCount]);
  // Must precede the read at trail_at: a larger count could place it beyond the block.
  if (count > static_cast<uint32_t>(t.max_keys_)) return kErrIndex;
  size_t trail_at = mdx::kNodeOffItems + count * static_cast<size_t>(t.item_len_);
  uint32_t trail = GetU32(&b[trail_at]);
  MdxTag::Node n;
  n.page = page;
  n.leaf = trail == 0;
  const size_t len = static_cast<size_t>(t.key_len_);
  n.ptrs.reserve(count + 1);
  n.keys.reserve(count * len);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* item = &b[mdx::kNodeOffItems + i * static_cast<size_t>(t.item_len_)];
    n.ptrs.push_back(GetU32(item));
    n.keys.insert(n.keys.end(), reinterpret_cast<const char*>(item + 4),
                  reinterpret_cast<const char*>(item + 4) + len);
  }
  node_id = static_cast<int>(t.nodes_.size());
  if (n.leaf) {
    // A leaf is moved in whole (its keys are most of the index) and checked
    // where it lies.
    t.nodes_.push_back(std::move(n));
    const MdxTag::Node& leaf = t.nodes_.back();
    if (leaf_depth < 0) leaf_depth = depth;
    // The first leaf sets the depth and the others must match it. An empty leaf is valid only as
    // the root of an empty tree.
    if (leaf_depth != depth || (count == 0 && depth > 0)) return kErrIndex;
    const char* prev = t.load_key_.data();  // the last key of the leaf before
    for (uint32_t i = 0; i < count; ++i) {
      const char* key = t.KeyAt(leaf, i);
      // Strictly ascending by key and then record number, across leaf borders too, so the same
      // entry twice is rejected.
      if (t.count_ > 0 && !t.Less(prev, t.load_recno_, key, leaf.ptrs[i])) return kErrIndex;
      prev = key;
      t.load_recno_ = leaf.ptrs[i];
      ++t.count_;
    }
    if (count > 0) t.load_key_.assign(t.KeyAt(leaf, count - 1), len);
    t.nodes_[static_cast<size_t>(node_id)].prev = t.load_leaf_;
    // Joins the leaves into the chain that Seek and Step walk, which the file does not store.
    if (t.load_leaf_ >= 0) t.nodes_[static_cast<size_t>(t.load_leaf_)].next = node_id;
    t.load_leaf_ = node_id;
    if (count > 0) {
      first.assign(t.KeyAt(leaf, 0), len);
      last.assign(t.KeyAt(leaf, count - 1), len);
    }
    return kOk;
  }
  // A copy goes in, and the local node stays for the loop: loading the children grows nodes_ and
  // would invalidate a reference into it.
  t.nodes_.push_back(n);
  if (count == 0) return kErrIndex;
  n.ptrs.push_back(trail);
  std::vector<uint32_t> children;
  std::string cf, cl;
  for (uint32_t i = 0; i <= count; ++i) {
    int child = -1;
    cf.clear();
    cl.clear();
    int rc = LoadNode(t, n.ptrs[i], depth + 1, leaf_depth, seen, file_size, child, cf, cl);
    if (rc != kOk) return rc;
    if (cf.size() != len || cl.size() != len) return kErrIndex;
    // A separator is at least the last key to its left and at most the first
    // key to its right.
    if (i < count && t.CompareKeys(t.KeyAt(n, i), cl.data()) < 0) return kErrIndex;
    if (i > 0 && t.CompareKeys(t.KeyAt(n, i - 1), cf.data()) > 0) return kErrIndex;
    if (i == 0) first = cf;
    last = cl;
    children.push_back(static_cast<uint32_t>(child));
  }
  // Until here the stored node held page numbers; from now on it holds node ids, as the tree
  // methods expect.
  t.nodes_[static_cast<size_t>(node_id)].ptrs = std::move(children);
  return kOk;
}

// Matches the tag with the table's field and rows, and sets field_offset_, which the file does not
// hold. An index that missed an append or a changed key is rejected, so the owner can rebuild it.
int MdxFile::Verify(MdxTag& t, const DbfFile& dbf) const {
  int f = dbf.FindField(t.expression_);
  if (f < 0) return kErrIndex;
  const DbfField& field = dbf.fields()[static_cast<size_t>(f)];
  if (field.type != 'C' || field.len != t.key_len_) return kErrIndex;
  t.field_offset_ = field.offset;
  if (!t.filter_.empty()) return kOk;  // not maintained; the owner rebuilds it
  if (t.count_ != dbf.record_count()) return kErrIndex;
  // Every row once, under its current key (compared where it lies).
  std::vector<const char*> key_of(dbf.record_count() + 1, nullptr);
  MdxTag::Cursor c;
  for (bool ok = t.First(c); ok; ok = t.Step(c, 1)) {
    uint32_t r = t.RecnoAt(c);
    if (r < 1 || r > dbf.record_count() || key_of[r] != nullptr) return kErrIndex;
    key_of[r] = t.KeyAt(t.nodes_[static_cast<size_t>(c.leaf)], c.pos);
  }
  std::vector<char> row;
  const size_t len = static_cast<size_t>(t.key_len_);
  // Reading by record number rather than in key order lets the table's read windows run forward.
  for (uint32_t r = 1; r <= dbf.record_count(); ++r) {
    if (key_of[r] == nullptr || dbf.ReadRecord(r, row) != kOk) return kErrIndex;
    if (static_cast<size_t>(t.field_offset_) + len > row.size() ||
        CompareBytes(row.data() + t.field_offset_, key_of[r], len) != 0)
      return kErrIndex;
  }
  return kOk;
}

// Takes the record and number that DbfFile::Append accepted, once per row. A tag with a filter
// gets no entry, in line with Verify, which does not count its rows.
int MdxFile::Insert(const std::vector<char>& record, uint32_t recno) {
  if (fd_ < 0) return kErrWrite;
  for (auto& t : tags_) {
    if (!t.filter_.empty()) continue;
    t.KeyInto(record, insert_key_);
    InsertTree(t, insert_key_.data(), recno);
  }
  return kOk;
}

// Writes changed blocks tag by tag, each tag's header after its nodes, so the root it names has
// been written by then.
int MdxFile::WriteDirty() {
  if (fd_ < 0) return kErrWrite;
  std::vector<uint8_t> b;
  // Blocks on consecutive pages (a run of appends allocates them in turn)
  // go out in one write.
  std::vector<uint8_t> run;
  uint32_t run_page = 0;
  auto flush_run = [&] {
    const bool ok =
        run.empty() || WriteAllAt(fd_, run.data(), run.size(), uint64_t{run_page} * mdx::kPageSize);
    run.clear();
    return ok;
  };
  for (auto& t : tags_) {
    run.reserve(t.dirty_.size() * block_bytes());
    for (int id : t.dirty_) {
      MdxTag::Node& n = t.nodes_[static_cast<size_t>(id)];
      // The block joins the run if its page is the next one: a run from page 10 with 2048 bytes
      // covers 4 pages and takes page 14. Any other page sends the run out first.
      if (!run.empty() && n.page != run_page + run.size() / mdx::kPageSize && !flush_run()) return kErrWrite;
      if (run.empty()) run_page = n.page;
      const size_t at = run.size();
      run.resize(at + block_bytes());  // zeroed
      EncodeNode(t, n, run.data() + at);
      n.dirty = false;
    }
    if (!flush_run()) return kErrWrite;
    t.dirty_.clear();
    if (t.header_dirty_) {
      // The page count as it was when the root last moved (the header is
      // rewritten only then).
      EncodeTagHeader(t, t.header_pages_, b);
      if (!WriteAllAt(fd_, b.data(), b.size(), uint64_t{t.header_page_} * mdx::kPageSize)) return kErrWrite;
      t.header_dirty_ = false;
    }
  }
  // Four bytes of the file header suffice, since inserts change neither the tag table nor the
  // block size.
  if (page_count_ != written_page_count_) {
    uint8_t pages[4];
    PutU32(pages, page_count_);
    if (!WriteAllAt(fd_, pages, 4, mdx::kOffPageCount)) return kErrWrite;
    written_page_count_ = page_count_;
  }
  return kOk;
}

// Syncs what has been written and does not call WriteDirty, unlike DbfFile::Sync, which writes its
// pending rows itself.
int MdxFile::Sync() {
  if (fd_ < 0) return kErrWrite;
  return ::fdatasync(fd_) == 0 ? kOk : kErrWrite;
}

}  // namespace platform::dbase
