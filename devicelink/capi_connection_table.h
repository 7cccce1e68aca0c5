// CCapiConnectionTable: the B-channel connections of one CAPI application (the
// remote variant of the device link uses one). Entries are owned by the table.
// Not thread-safe: the application guards it with its table lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct CCapiConnection {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  // 0 free or cleared, 1 set up (D channel), 2 B3 cleared, 3 B3 being set up,
  // 4 B3 active, 5 B3 being cleared, 6 being disconnected.
  enum State : uint32_t { kFree, kSetUp, kB3Cleared, kB3SettingUp, kB3Active, kB3Clearing, kDisconnecting };
  // The state's name for traces and test output ("unknown" for others).
  static const char* StateName(uint32_t state);

  uint32_t ncci = kNone;
  uint32_t plci = kNone;
  uint32_t controller = 0;
  uint32_t index = 0;
  uint32_t state = kFree;
  std::vector<uint8_t> calledNumber;   // whole CAPI struct, length byte first
  std::vector<uint8_t> callingNumber;  // whole CAPI struct, length byte first
  uint8_t initiatedHere = 0;
};

class CCapiConnectionTable {
 public:
  // Puts a new entry into the first empty slot (or at the end); its index.
  int Add();
  // The entry at `index`, or nullptr when the slot is empty or outside.
  CCapiConnection* Get(int64_t index);
  CCapiConnection* FindByNcci(uint32_t ncci);
  CCapiConnection* FindByPlci(uint32_t plci);
  void Remove(int64_t index);
  void RemoveAll();
  size_t Size() const { return slots_.size(); }

 private:
  std::vector<std::unique_ptr<CCapiConnection>> slots_ = std::vector<std::unique_ptr<CCapiConnection>>(2);
};
