// Queues of data blocks of one B3 connection.
//
// A queue either owns its blocks' buffers (send and confirmation queues:
// allocated with new[], freed with delete[]) or not (the receive queue: the
// data lie in CAPI's buffer). Owner's thread only.
#pragma once

#include <deque>

#include "isdnlib/capi_types.h"

struct CIsdn2DataBlock {
  BYTE* data = nullptr;
  WORD length = 0;
  WORD handle = 0;
  WORD flags = 0;
};

class CIsdn2DataQueue {
 public:
  explicit CIsdn2DataQueue(bool ownsData) : m_bOwnsData(ownsData) {}
  virtual ~CIsdn2DataQueue() { RemoveAll(); }
  CIsdn2DataQueue(const CIsdn2DataQueue&) = delete;
  CIsdn2DataQueue& operator=(const CIsdn2DataQueue&) = delete;

  bool AddTail(BYTE* data, WORD length, WORD handle, WORD flags);
  bool AddHead(BYTE* data, WORD length, WORD handle, WORD flags);
  // Copies the head's values out and removes it; the data pass to the caller.
  bool RemoveHead(BYTE** data, WORD* length, WORD* handle, WORD* flags);
  const CIsdn2DataBlock* FindByHandle(WORD handle) const;
  // Removes the block and frees its data when the queue owns them.
  bool RemoveByHandle(WORD handle);
  // Deletes every block (and, for an owning queue, its data).
  virtual void RemoveAll();

  bool IsEmpty() const { return m_Blocks.empty(); }
  int GetCount() const { return static_cast<int>(m_Blocks.size()); }

 private:
  void Free(CIsdn2DataBlock& block) const;

  bool m_bOwnsData;
  std::deque<CIsdn2DataBlock> m_Blocks;
};
