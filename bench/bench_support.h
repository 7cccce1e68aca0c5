// What the table benchmarks share: a scratch folder and the charge table's
// fixed-width record of row i.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dbase/d4.h"

namespace bench {

constexpr size_t kChargeRecordLen = 1 + 16 + 1 + 30 + 6 + 6 + 32;
constexpr size_t kChargeHeaderLen = 32 + 6 * 32 + 1;

// A folder of its own for the run, removed at exit.
inline const std::string& Folder() {
  static char name[64] = "/tmp/praxel-bench-XXXXXX";
  static const std::string folder = [] {
    if (::mkdtemp(name) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return std::string(name);
  }();
  return folder;
}

// Row i of the charge table as stored: delete flag, DATUM, SLOT, NUMMER,
// DAUER, EINH, MSN.
inline void MakeChargeRecord(int i, char* rec) {
  std::memset(rec, ' ', kChargeRecordLen);
  char datum[17];
  std::snprintf(datum, sizeof datum, "2004/%02d/%02d %02d/%02d", i / 8640 % 12 + 1, i / 288 % 28 + 1,
                i / 12 % 24, i % 12 * 5);
  std::memcpy(rec + 1, datum, 16);
  rec[17] = static_cast<char>('0' + i % 4);
  std::memcpy(rec + 18, "0301234567", 10);
  c4ltoa45(i % 3600, rec + 48, 6);
  c4ltoa45(i % 50, rec + 54, 6);
  std::memcpy(rec + 60, "4711", 4);
}

}  // namespace bench
