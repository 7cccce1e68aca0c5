// The signal threads of all CAPI applications of the process: application id
// -> one CSignalTableEntry with its thread.
//
// The table's lock guards the map and every entry's state; it is never held
// while a thread waits for the poll semaphore, for CAPI or for another
// thread's end. Any thread may call the table.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "isdnlib/capi_types.h"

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
  int m_nState = kCreated;  // guarded by the table's lock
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

  // Callers hold Mutex() while they use the entry.
  CSignalTableEntry* Lookup(WORD appId);
  std::mutex& Mutex() { return m_cs; }
  std::condition_variable& Changed() { return m_cvChanged; }
  // Takes the entry out of the map (caller holds the lock), to be joined
  // without the lock.
  std::unique_ptr<CSignalTableEntry> Take(WORD appId);

 private:
  static void SignalHandler(CSignalTable* table, WORD appId);

  std::mutex m_cs;
  std::condition_variable m_cvChanged;
  std::map<WORD, std::unique_ptr<CSignalTableEntry>> m_Map;
};

extern CSignalTable gSignalTable;
