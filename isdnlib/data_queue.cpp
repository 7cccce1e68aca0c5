/*
 * Keeps data blocks in order in a deque that stores buffer pointers, not copies of the data.
 * Removal by handle and RemoveAll go through Free, which deletes the buffer only in an owning
 * queue, while RemoveHead hands the pointer to the caller undeleted.
 */
#include "isdnlib/data_queue.h"

#include <algorithm>

void CIsdn2DataQueue::Free(CIsdn2DataBlock& block) const {
  if (m_bOwnsData) delete[] block.data;
  block.data = nullptr;
}

bool CIsdn2DataQueue::AddTail(BYTE* data, WORD length, WORD handle, WORD flags) {
  m_Blocks.push_back(CIsdn2DataBlock{data, length, handle, flags});
  return true;
}

bool CIsdn2DataQueue::AddHead(BYTE* data, WORD length, WORD handle, WORD flags) {
  m_Blocks.push_front(CIsdn2DataBlock{data, length, handle, flags});
  return true;
}

bool CIsdn2DataQueue::RemoveHead(BYTE** data, WORD* length, WORD* handle, WORD* flags) {
  if (m_Blocks.empty()) return false;
  const CIsdn2DataBlock& b = m_Blocks.front();
  *data = b.data;
  *length = b.length;
  *handle = b.handle;
  *flags = b.flags;
  m_Blocks.pop_front();
  return true;
}

// With duplicate handles the block nearest the head is found. The returned pointer ends with that
// block's removal.
const CIsdn2DataBlock* CIsdn2DataQueue::FindByHandle(WORD handle) const {
  auto it = std::find_if(m_Blocks.begin(), m_Blocks.end(),
                         [&](const CIsdn2DataBlock& b) { return b.handle == handle; });
  return it == m_Blocks.end() ? nullptr : &*it;
}

bool CIsdn2DataQueue::RemoveByHandle(WORD handle) {
  auto it = std::find_if(m_Blocks.begin(), m_Blocks.end(),
                         [&](const CIsdn2DataBlock& b) { return b.handle == handle; });
  if (it == m_Blocks.end()) return false;
  // Must come before erase, which would discard the only pointer to the buffer.
  Free(*it);
  m_Blocks.erase(it);
  return true;
}

void CIsdn2DataQueue::RemoveAll() {
  for (CIsdn2DataBlock& b : m_Blocks) Free(b);
  m_Blocks.clear();
}
