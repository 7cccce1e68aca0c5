// The signal threads of all CAPI applications of the process: application id
// -> one CSignalTableEntry with its thread.
//
// The table's lock guards the map and every entry's state; it is never held
// while a thread waits for the poll semaphore, for CAPI or for another
// thread's end. Any thread may call the table; no lock leaves it.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "isdnlib/capi_types.h"
#include "platform/mutex.h"

class CIsdn2Mfc;

class CSignalTableEntry {
 public:
  enum State { kCreated = 0, kRunning = 1, kStopRequested = 2, kEnded = 3 };

  CSignalTableEntry(CIsdn2Mfc* owner, DWORD param) : m_pOwner(owner), m_dwParam(param) {}
  ~CSignalTableEntry();
  CSignalTableEntry(const CSignalTableEntry&) = delete;
  CSignalTableEntry& operator=(const CSignalTableEntry&) = delete;

  CIsdn2Mfc* const m_pOwner;
  const DWORD m_dwParam;
  // Both under the table's lock (the analysis cannot name it from here).
  int m_nState = kCreated;
  std::thread m_Thread;
  unsigned m_nExitCode = 0;
};

class CSignalTable {
 public:
  CSignalTable() = default;
  virtual ~CSignalTable() { RemoveAll(); }
  CSignalTable(const CSignalTable&) = delete;
  CSignalTable& operator=(const CSignalTable&) = delete;

  virtual int GetCount();
  // Removes and joins the entry; false when absent.
  virtual bool Remove(WORD appId);
  virtual void RemoveAll();
  // Starts the signal thread of `appId` for `owner`. The priority is not
  // applied on this platform. NULL when the thread cannot be created.
  virtual CSignalTableEntry* NewThread(WORD appId, CIsdn2Mfc* owner, int priority, DWORD param);

  // Whether `appId` has an entry.
  bool Contains(WORD appId);
  // Asks the thread of `appId` to stop (when not asked yet). True when the
  // entry belongs to `owner` and had not been asked before.
  bool RequestStop(WORD appId, const CIsdn2Mfc* owner);
  // When `appId` has an entry of `owner`: waits up to `timeout` for its thread
  // to end, then takes the entry out (`taken`, null when it went meanwhile;
  // join it without the lock) and sets `ended`. False when there is none.
  bool TakeOwnEntry(WORD appId, const CIsdn2Mfc* owner, std::chrono::milliseconds timeout,
                    std::unique_ptr<CSignalTableEntry>& taken, bool& ended);

 private:
  static void SignalHandler(CSignalTable* table, WORD appId);
  CSignalTableEntry* Lookup(WORD appId) REQUIRES(m_cs);
  // Takes the entry out of the map, to be joined without the lock.
  std::unique_ptr<CSignalTableEntry> Take(WORD appId) REQUIRES(m_cs);

  platform::Mutex m_cs;
  platform::CondVar m_cvChanged;
  std::map<WORD, std::unique_ptr<CSignalTableEntry>> m_Map GUARDED_BY(m_cs);
};

extern CSignalTable gSignalTable;
