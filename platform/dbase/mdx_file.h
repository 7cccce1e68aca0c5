// The production multiple index (".mdx") of one table: dBASE IV layout, one
// B-tree per tag whose leaves hold (record number, key) in key order, equal keys
// in record order. A tag's key is the bytes of one character field.
//
// The whole tree is kept in memory; an append inserts into it and writes the
// changed blocks. Opening checks the file's structure and that every tag
// without a filter lists exactly the table's rows with their current keys, so a
// damaged or stale index is reported as kErrIndex. One owner; not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/dbf_file.h"

namespace platform::dbase {

struct MdxTagSpec {
  std::string name;
  std::string expression;  // a field name
  std::string filter;      // kept as text; a tag with a filter is not maintained
  bool unique = false;
  bool descending = false;
};

struct MdxEntry {
  std::string key;
  uint32_t recno = 0;
};

class MdxTag {
 public:
  const std::string& name() const { return name_; }
  const std::string& expression() const { return expression_; }
  const std::string& filter() const { return filter_; }
  // Entries in key order.
  size_t size() const { return order_.size(); }
  const MdxEntry& at(size_t i) const { return order_[i]; }
  // Index of (key, recno) in the order, or size() when absent.
  size_t Find(const std::string& key, uint32_t recno) const;
  // Key of `record` (a whole record buffer).
  std::string KeyOf(const std::vector<char>& record) const;

 private:
  friend class MdxFile;
  struct Node {
    uint32_t page = 0;
    bool leaf = true;
    bool dirty = true;
    std::vector<std::string> keys;
    std::vector<uint32_t> ptrs;  // leaf: record numbers; inner: node ids (keys + 1)
  };
  bool Less(const std::string& a, uint32_t ra, const std::string& b, uint32_t rb) const;
  int CompareKeys(const std::string& a, const std::string& b) const;

  std::string name_, expression_, filter_;
  bool unique_ = false, descending_ = false;
  int key_len_ = 0, item_len_ = 0, max_keys_ = 0, field_offset_ = -1;
  uint32_t header_page_ = 0;
  int root_ = 0;
  bool header_dirty_ = true;
  std::vector<Node> nodes_;
  std::vector<MdxEntry> order_;
};

class MdxFile {
 public:
  MdxFile() = default;
  ~MdxFile();
  MdxFile(const MdxFile&) = delete;
  MdxFile& operator=(const MdxFile&) = delete;

  // Writes a new index of `dbf`'s rows beside `path` and renames it over it.
  static int Create(const std::string& path, const DbfFile& dbf, const std::vector<MdxTagSpec>& tags);
  // kOk, kNoFile or kErrIndex.
  int Open(const std::string& path, const DbfFile& dbf);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  size_t tag_count() const { return tags_.size(); }
  MdxTag* tag(size_t i) { return &tags_[i]; }
  MdxTag* FindTag(const std::string& name);

  // Inserts the new row `recno` into every maintained tag and writes the
  // changed blocks.
  int Insert(const std::vector<char>& record, uint32_t recno);
  int Sync();

 private:
  int Build(const DbfFile& dbf, const std::vector<MdxTagSpec>& specs, const std::string& data_name);
  int WriteAll(int fd) const;
  int WriteDirty();
  void EncodeHeader(std::vector<uint8_t>& block) const;
  void EncodeTagHeader(const MdxTag& t, std::vector<uint8_t>& block) const;
  void EncodeNode(const MdxTag& t, const MdxTag::Node& n, std::vector<uint8_t>& block) const;
  int LoadTag(MdxTag& t, uint64_t file_size);
  int LoadNode(MdxTag& t, uint32_t page, int depth, int& leaf_depth, std::vector<bool>& seen, uint64_t file_size,
               int& node_id, std::string& first, std::string& last);
  int Verify(MdxTag& t, const DbfFile& dbf) const;
  void InsertTree(MdxTag& t, const std::string& key, uint32_t recno);
  uint32_t AllocPage();
  size_t block_bytes() const { return static_cast<size_t>(block_pages_) * 512; }

  int fd_ = -1;
  std::string data_name_;
  uint16_t block_pages_ = 2;
  uint32_t page_count_ = 4;
  std::vector<MdxTag> tags_;
};

}  // namespace platform::dbase
