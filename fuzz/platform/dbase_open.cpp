// Opens arbitrary table and index bytes: the first two bytes give the length
// of the table part, the rest is the index. Every row is read in record and
// in tag order, one row is appended and the index is opened again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/temp_folder.h"
#include "platform/dbase/d4.h"

namespace {

void ReadRows(Data4* d) {
  int fields = 0;
  for (const char* name : {"DATUM", "SLOT", "NUMMER", "DAUER", "MSN"}) {
    Field4* f = d4field(d, name);
    if (f != nullptr) ++fields;
  }
  long guard = 0;
  for (int rc = d4top(d); rc == 0 && guard < 100000; rc = d4skip(d, 1), ++guard) {
    for (const char* name : {"DATUM", "SLOT", "NUMMER", "DAUER", "MSN"}) {
      Field4* f = d4field(d, name);
      if (f == nullptr) continue;
      volatile long v = f4int(f);
      (void)v;
      volatile char c = f4len(f) > 0 ? f4ptr(f)[f4len(f) - 1] : 0;
      (void)c;
    }
  }
  (void)fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t dbf_len = static_cast<size_t>(data[0] | (data[1] << 8));
  if (dbf_len > size - 2) dbf_len = size - 2;
  const std::string dbf = fuzz::TempFolder("dbase") + "/T.dbf";
  const std::string mdx = fuzz::TempFolder("dbase") + "/T.mdx";
  fuzz::PutFile(dbf, data + 2, dbf_len);
  fuzz::PutFile(mdx, data + 2 + dbf_len, size - 2 - dbf_len);

  Code4& code = TableEngine();
  code.accessMode = Code4::kAccessShared;
  Data4* d = d4open(&code, dbf.c_str());
  code.errorCode = 0;
  if (d == nullptr) return 0;
  d4recCountDo(d);
  ReadRows(d);
  if (Index4* index = i4open(d, nullptr)) {
    for (const char* name : {"T_DATE", "T_DATUM"}) {
      Tag4* tag = i4tag(index, name);
      if (tag == nullptr) continue;
      (void)t4filter(tag);
      d4tagSelect(d, tag);
      ReadRows(d);
    }
    if (d4appendStart(d, 0) == 0) {
      if (Field4* f = d4field(d, "DATUM")) f4ptr(f)[0] = '1';
      d4append(d);
    }
    d4close(d);
    d = d4open(&code, dbf.c_str());
    if (d != nullptr && i4open(d, nullptr) != nullptr) ReadRows(d);
  }
  code.errorCode = 0;
  if (d != nullptr) d4close(d);
  return 0;
}
