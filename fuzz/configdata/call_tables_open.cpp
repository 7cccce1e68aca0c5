// The charge list and the caller list opening (and upgrading) a hostile
// table: byte 0 chooses the list, bytes 1-2 give the length of the table part,
// the rest is its index. Every row is read, one is appended and the list is
// opened again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "configdata/caller_list.h"
#include "configdata/charge_list.h"
#include "fuzz/temp_folder.h"
#include "platform/clock.h"

namespace {

template <typename List, typename Record>
void ReadAll(List& list) {
  Record r;
  long guard = 0;
  for (long n = list.ReadFirst(r); n > 0 && guard < 100000; n = list.ReadNext(r), ++guard) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The upgrade's progress pauses run in virtual time.
  static platform::VirtualClock clock;
  static platform::ScopedClock scoped(clock);
  if (size < 3) return 0;
  const bool charges = (data[0] & 1) == 0;
  size_t dbf_len = static_cast<size_t>(data[1] | (data[2] << 8));
  if (dbf_len > size - 3) dbf_len = size - 3;
  const std::string base = fuzz::TempFolder("calltables") + (charges ? "/Charges" : "/Inccall");
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::TempFolder("calltables"), ec))
    std::filesystem::remove_all(entry, ec);
  fuzz::PutFile(base + ".dbf", data + 3, dbf_len);
  fuzz::PutFile(base + ".mdx", data + 3 + dbf_len, size - 3 - dbf_len);

  if (charges) {
    CChargeList list;
    if (!list.Open(base + ".dbf")) return 0;
    list.GetRecordCount();
    ReadAll<CChargeList, CChargeRecord>(list);
    CChargeRecord r;
    list.AppendRecord(r);
    list.Close();
    if (list.Open(base + ".dbf")) ReadAll<CChargeList, CChargeRecord>(list);
    list.Close();
  } else {
    CCallDatabase db;
    if (!db.Open(base + ".dbf")) return 0;
    db.GetRecordCount();
    db.IsCurrentFormat();
    ReadAll<CCallDatabase, CCallRecord>(db);
    CCallRecord r;
    db.AddRecord(r);
    db.Close(false);
    if (db.Open(base + ".dbf")) ReadAll<CCallDatabase, CCallRecord>(db);
    db.Close(false);
  }
  return 0;
}
