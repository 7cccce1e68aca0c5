/*
 * Keeps connection records in a vector of slots whose position is the connection's index, so an
 * index stays valid until its entry is removed. Removing empties the slot without shifting the
 * others, and Add hands the index out again later.
 */
#include "devicelink/capi_connection_table.h"

#include "platform/value_string.h"

namespace {

constexpr platform::ValueString kConnectionStateNames[] = {
    {CCapiConnection::kFree, "free"},
    {CCapiConnection::kSetUp, "set up"},
    {CCapiConnection::kB3Cleared, "B3 cleared"},
    {CCapiConnection::kB3SettingUp, "B3 setting up"},
    {CCapiConnection::kB3Active, "B3 active"},
    {CCapiConnection::kB3Clearing, "B3 clearing"},
    {CCapiConnection::kDisconnecting, "disconnecting"},
};

}  // namespace

const char* CCapiConnection::StateName(uint32_t state) {
  return platform::ValueName(kConnectionStateNames, static_cast<int>(state), "unknown");
}

int CCapiConnectionTable::Add() {
  size_t i = 0;
  while (i < slots_.size() && slots_[i]) ++i;
  // Growing moves only the owning pointers, not the records, so pointers from Get stay valid; a
  // full table of 2 becomes 4 and the entry takes index 2.
  if (i == slots_.size()) slots_.resize(slots_.size() + 2);
  slots_[i] = std::make_unique<CCapiConnection>();
  slots_[i]->index = static_cast<uint32_t>(i);
  return static_cast<int>(i);
}

CCapiConnection* CCapiConnectionTable::Get(int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(index)].get();
}

CCapiConnection* CCapiConnectionTable::FindByNcci(uint32_t ncci) {
  // Searching for kNone returns the first entry that has no NCCI yet.
  for (auto& e : slots_) {
    if (e && e->ncci == ncci) return e.get();
  }
  return nullptr;
}

CCapiConnection* CCapiConnectionTable::FindByPlci(uint32_t plci) {
  for (auto& e : slots_) {
    if (e && e->plci == plci) return e.get();
  }
  return nullptr;
}

void CCapiConnectionTable::Remove(int64_t index) {
  if (index >= 0 && static_cast<uint64_t>(index) < slots_.size()) slots_[static_cast<size_t>(index)].reset();
}

void CCapiConnectionTable::RemoveAll() {
  for (auto& e : slots_) e.reset();
}
