/*
 * Keeps one thread per CAPI application id that waits for signals and hands them to the owner
 * object. NewThread puts an entry in the map and starts SignalHandler, which looks the entry up
 * again by id on every pass, so raising its state or taking it out of the map both end the thread.
 * Entries with a running thread leave the map under the lock but are joined by their destructor
 * after it is released, because the thread needs that lock to finish.
 */
#include "isdnlib/signal_table.h"

#include "isdnlib/capi_trace.h"
#include "isdnlib/isdn2_mfc.h"

CSignalTable gSignalTable;

// An entry whose thread never started is not joinable, and join() would throw for it. Otherwise
// this blocks until the thread ends, so it must not run under the table's lock.
CSignalTableEntry::~CSignalTableEntry() {
  if (m_Thread.joinable()) m_Thread.join();
}

CSignalTableEntry* CSignalTable::Lookup(WORD appId) {
  auto it = m_Map.find(appId);
  return it == m_Map.end() ? nullptr : it->second.get();
}

std::unique_ptr<CSignalTableEntry> CSignalTable::Take(WORD appId) {
  auto it = m_Map.find(appId);
  if (it == m_Map.end()) return nullptr;
  std::unique_ptr<CSignalTableEntry> entry = std::move(it->second);
  m_Map.erase(it);
  // Wakes a TakeOwnEntry that waits on this id: its condition also holds once the entry is gone.
  m_cvChanged.SignalAll();
  return entry;
}

bool CSignalTable::Contains(WORD appId) {
  platform::MutexLock lock(m_cs);
  return Lookup(appId) != nullptr;
}

bool CSignalTable::RequestStop(WORD appId, const CIsdn2Mfc* owner) {
  platform::MutexLock lock(m_cs);
  CSignalTableEntry* entry = Lookup(appId);
  // The states are ordered, so this covers both a stop already requested and a thread already
  // ended.
  if (entry == nullptr || entry->m_nState >= CSignalTableEntry::kStopRequested) return false;
  entry->m_nState = CSignalTableEntry::kStopRequested;
  return entry->m_pOwner == owner;
}

bool CSignalTable::TakeOwnEntry(WORD appId, const CIsdn2Mfc* owner, std::chrono::milliseconds timeout,
                                std::unique_ptr<CSignalTableEntry>& taken, bool& ended) {
  platform::MutexLock lock(m_cs);
  CSignalTableEntry* entry = Lookup(appId);
  if (entry == nullptr || entry->m_pOwner != owner) return false;
  // The wait releases m_cs, so the entry may vanish meanwhile; the condition therefore looks it up
  // anew instead of using the pointer from above.
  ended = m_cvChanged.WaitFor(m_cs, timeout, [&] {
    m_cs.AssertHeld();
    CSignalTableEntry* e = Lookup(appId);
    return e == nullptr || e->m_nState == CSignalTableEntry::kEnded;
  });
  // Taken out even after a time-out, with ended false: the thread then finds no entry and stops,
  // and destroying the taken entry waits for that.
  taken = Take(appId);
  return true;
}

int CSignalTable::GetCount() {
  platform::MutexLock lock(m_cs);
  return static_cast<int>(m_Map.size());
}

bool CSignalTable::Remove(WORD appId) {
  std::unique_ptr<CSignalTableEntry> entry;
  {
    platform::MutexLock lock(m_cs);
    entry = Take(appId);
  }
  return entry != nullptr;  // joined by its destructor, outside the lock
}

void CSignalTable::RemoveAll() {
  std::map<WORD, std::unique_ptr<CSignalTableEntry>> all;
  {
    platform::MutexLock lock(m_cs);
    // The entries move to a local that outlives the lock, so their threads are joined when it goes
    // out of scope at the end of the method.
    all.swap(m_Map);
    m_cvChanged.SignalAll();
  }
}

CSignalTableEntry* CSignalTable::NewThread(WORD appId, CIsdn2Mfc* owner, int /*priority*/, DWORD param) {
  auto entry = std::make_unique<CSignalTableEntry>(owner, param);
  CSignalTableEntry* raw = entry.get();
  platform::MutexLock lock(m_cs);
  if (m_Map.count(appId) != 0) return nullptr;
  m_Map[appId] = std::move(entry);
  try {
    // The thread waits for the running state before it touches CAPI, as a
    // thread created suspended would.
    raw->m_Thread = std::thread(&CSignalTable::SignalHandler, this, appId);
  } catch (const std::system_error&) {
    m_Map.erase(appId);
    return nullptr;
  }
  // The lock has been held since before the thread started, so the thread's first look at the
  // entry already finds it running.
  raw->m_nState = CSignalTableEntry::kRunning;
  m_cvChanged.SignalAll();
  return raw;
}

void CSignalTable::SignalHandler(CSignalTable* table, WORD appId) {
  unsigned r = 0;
  {
    platform::MutexLock lock(table->m_cs);
    table->m_cvChanged.Wait(table->m_cs, [&] {
      table->m_cs.AssertHeld();
      CSignalTableEntry* e = table->Lookup(appId);
      return e == nullptr || e->m_nState != CSignalTableEntry::kCreated;
    });
  }
  for (;;) {
    CIsdn2Mfc* owner = nullptr;
    {
      platform::MutexLock lock(table->m_cs);
      CSignalTableEntry* entry = table->Lookup(appId);
      if (entry == nullptr || entry->m_nState >= CSignalTableEntry::kStopRequested) break;
      owner = entry->m_pOwner;
    }
    // Finite waits: the state is re-checked after each, so the thread stops
    // even when CAPI never answers the wake-up request.
    if (!owner->AcquirePollSemaphore(CIsdn2Mfc::kSignalWaitSlice)) continue;
    r = owner->CAPI_WAIT_FOR_SIGNAL(appId);
    bool stop = false;
    {
      platform::MutexLock lock(table->m_cs);
      CSignalTableEntry* entry = table->Lookup(appId);
      switch (r) {
        case 0:
          if (entry == nullptr) {
            owner->ReleasePollSemaphore();
            stop = true;
            break;
          }
          stop = entry->m_nState == CSignalTableEntry::kStopRequested;
          owner->SignalArrived();  // the poll releases the semaphore
          break;
        case capi::kQueueEmpty:  // the wait's time-out
          owner->ReleasePollSemaphore();
          stop = entry == nullptr || entry->m_nState == CSignalTableEntry::kStopRequested;
          break;
        case capi::kRegisterNotInstalled:
        case capi::kIllegalAppId:
        case capi::kMsgNotInstalled:
          stop = true;
          if (entry != nullptr) owner->SignalFailed(kIsdnErrorSignal, static_cast<WORD>(r));
          owner->ReleasePollSemaphore();
          break;
        case capi::kBusy:
          owner->ReleasePollSemaphore();
          stop = entry == nullptr;
          break;
        default:
          stop = true;
          owner->ReleasePollSemaphore();
          break;
      }
    }
    if (stop) break;
  }
  platform::MutexLock lock(table->m_cs);
  CSignalTableEntry* entry = table->Lookup(appId);
  // An entry taken out meanwhile needs no end state. r is the result of the last CAPI wait, or 0
  // when there was none.
  if (entry != nullptr) {
    entry->m_nState = CSignalTableEntry::kEnded;
    entry->m_nExitCode = r;
  }
  table->m_cvChanged.SignalAll();
}
