// The production multiple index (".mdx") of one table: dBASE IV layout, one
// B-tree per tag whose leaves hold (record number, key) in key order, equal keys
// in record order. A tag's key is the bytes of one character field.
//
// The whole tree is kept in memory; an append inserts into it and the changed
// blocks are written together by WriteDirty (the table's flush) or Close, so
// a run of appends writes each block once. Readers walk the leaves. Opening checks the file's structure and
// that every tag without a filter lists exactly the table's rows with their current keys, so a damaged or
// stale index is reported as kErrIndex. One owner; not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dbase/dbf_file.h"

namespace platform::dbase {

struct MdxTagDef {
  std::string name;
  std::string expression;  // a field name
  std::string filter;      // kept as text; a tag with a filter is not maintained
  bool unique = false;
  bool descending = false;
};

class MdxTag {
 public:
  // A place in the key order: a leaf block and an entry in it.
  struct Cursor {
    int leaf = -1;
    size_t pos = 0;
  };

  const std::string& name() const { return name_; }
  const std::string& expression() const { return expression_; }
  const std::string& filter() const { return filter_; }
  size_t size() const { return count_; }
  // The first entry in key order; false when the tag is empty.
  bool First(Cursor& c) const;
  // The entry (key, recno); false when absent.
  bool Seek(const std::string& key, uint32_t recno, Cursor& c) const;
  // Moves n entries on (or back); false past either end.
  bool Step(Cursor& c, long n) const;
  uint32_t RecnoAt(const Cursor& c) const { return nodes_[static_cast<size_t>(c.leaf)].ptrs[c.pos]; }
  // Key of `record` (a whole record buffer).
  std::string KeyOf(const std::vector<char>& record) const;
  // The same into `key`, reusing its storage.
  void KeyInto(const std::vector<char>& record, std::string& key) const;

 private:
  friend class MdxFile;
  struct Node {
    uint32_t page = 0;
    bool leaf = true;
    bool dirty = true;
    int prev = -1, next = -1;  // neighbouring leaves (in memory only)
    // The keys back to back, key_len_ bytes each: one buffer per block
    // instead of one per key.
    std::vector<char> keys;
    std::vector<uint32_t> ptrs;  // leaf: record numbers; inner: node ids (keys + 1)
  };
  size_t KeyCount(const Node& n) const { return n.keys.size() / static_cast<size_t>(key_len_); }
  const char* KeyAt(const Node& n, size_t i) const {
    return n.keys.data() + i * static_cast<size_t>(key_len_);
  }
  // The first entry of `n` whose key is not below `key` (upper: above it).
  size_t Bound(const Node& n, const char* key, bool upper) const;
  // Both keys are key_len_ bytes.
  bool Less(const char* a, uint32_t ra, const char* b, uint32_t rb) const;
  int CompareKeys(const char* a, const char* b) const;
  int NewNode(Node n);
  void Touch(int id);

  std::string name_, expression_, filter_;
  bool unique_ = false, descending_ = false;
  int key_len_ = 0, item_len_ = 0, max_keys_ = 0, field_offset_ = -1;
  uint32_t header_page_ = 0;
  int root_ = 0;
  bool header_dirty_ = true;
  uint32_t header_pages_ = 0;  // the file's page count when the root last moved
  size_t count_ = 0;
  std::vector<Node> nodes_;
  std::vector<int> dirty_;
  // While loading: the last entry and leaf seen.
  std::string load_key_;
  uint32_t load_recno_ = 0;
  int load_leaf_ = -1;
};

class MdxFile {
 public:
  MdxFile() = default;
  ~MdxFile();
  MdxFile(const MdxFile&) = delete;
  MdxFile& operator=(const MdxFile&) = delete;

  // Writes a new index of `dbf`'s rows beside `path` and renames it over it.
  static int Create(const std::string& path, const DbfFile& dbf, const std::vector<MdxTagDef>& tags);
  // kOk, kNoFile or kErrIndex.
  int Open(const std::string& path, const DbfFile& dbf);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  size_t tag_count() const { return tags_.size(); }
  MdxTag* tag(size_t i) { return &tags_[i]; }
  MdxTag* FindTag(const std::string& name);

  // Inserts the new row `recno` into every maintained tag, in memory.
  int Insert(const std::vector<char>& record, uint32_t recno);
  // Writes the blocks changed since the last call (not synced).
  int WriteDirty();
  int Sync();

 private:
  int Build(const DbfFile& dbf, const std::vector<MdxTagDef>& defs, const std::string& data_name);
  int WriteAll(AtomicFileWriter& out) const;
  void EncodeHeader(std::vector<uint8_t>& block) const;
  void EncodeTagHeader(const MdxTag& t, uint32_t pages, std::vector<uint8_t>& block) const;
  // Into `block`: block_bytes() zeroed bytes.
  void EncodeNode(const MdxTag& t, const MdxTag::Node& n, uint8_t* block) const;
  int LoadTag(MdxTag& t, uint64_t file_size);
  int LoadNode(MdxTag& t, uint32_t page, int depth, int& leaf_depth, std::vector<bool>& seen,
               uint64_t file_size, int& node_id, std::string& first, std::string& last);
  int Verify(MdxTag& t, const DbfFile& dbf) const;
  void InsertTree(MdxTag& t, const char* key, uint32_t recno);
  uint32_t AllocPage();
  size_t block_bytes() const { return static_cast<size_t>(block_pages_) * 512; }

  int fd_ = -1;
  std::string data_name_;
  uint16_t block_pages_ = 2;
  uint32_t page_count_ = 4;
  uint32_t written_page_count_ = 0;
  std::vector<MdxTag> tags_;
  // Kept to spare allocations per row: InsertTree's path, Insert's key.
  std::vector<std::pair<int, size_t>> insert_path_;
  std::string insert_key_;
};

}  // namespace platform::dbase
