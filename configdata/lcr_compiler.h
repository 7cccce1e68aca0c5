// Compiles an LCR text file (".lcr") into the telephone system's binary LCR
// table and writes it as one Intel-HEX update file (".dat") per device name.
// Error and summary lines go to the given stream (standard error by default);
// the caller sees only the result code. All state is local to one compile, so
// compiles may run at the same time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// Result codes of LcrCompile.
enum LcrCompileResult {
  kLcrOk = 0,
  kLcrNoInput = 1,
  kLcrNoOutput = 2,
  kLcrTreeFull = 10,
  kLcrDuplicate = 12,
  kLcrSyntax = 13,
  kLcrInconsistent = 14,
};

// Layout of the compiled table (little-endian); the device's LCR image has
// the same layout.
namespace lcr_table {
constexpr size_t kProviderSlots = 240;
constexpr size_t kSlotBytes = 11;
constexpr size_t kAreas = 64;
constexpr size_t kTimeValues = 48;
constexpr size_t kProviderOffset = 4;
constexpr size_t kFlagsTimerOffset = 2692;
constexpr size_t kRestrictionOffset = 2756;
constexpr size_t kTimeOffset = 2820;
constexpr size_t kTreeOffset = 5892;
constexpr size_t kNodeBytes = 21;
constexpr size_t kMaxNodes = 499;
constexpr uint8_t kNoArea = 255;
}  // namespace lcr_table

struct LcrCompileOutput {
  std::vector<uint8_t> table;      // the compiled table
  std::vector<std::string> files;  // update files written, in device-name order
  std::vector<std::string> device_names;
  std::string version;
  size_t node_count = 0;
};

// Compiles `path` (".lcr" is appended when the path itself cannot be opened).
int LcrCompile(const std::string& path);
// The same, with the messages going to `messages` and the result kept in
// `output` (may be null).
int LcrCompile(const std::string& path, std::ostream& messages, LcrCompileOutput* output);
// Compiles only: the same checks, messages and table, but no update file is
// written (`output->files` stays empty).
int LcrCompileTable(const std::string& path, std::ostream& messages, LcrCompileOutput* output);

// Start address of the table in the device for a device name.
uint32_t LcrStartAddress(const std::string& device_name);
