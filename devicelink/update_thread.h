// Transfers the blocks of one update file to the telephone system: firmware,
// an LCR table or music on hold. Each block is announced, sent record by
// record, and followed by the device's ready signal (or, where the device
// restarts, a rebuilt CAPI link on which the device is identified again
// before the next announcement); after the last block the transfer waits for
// the restart and identifies the device again. One object per transfer; Run
// executes on a worker thread of the caller's, reporting through a
// CUpdateNotify.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "devicelink/update_file.h"

// What the transfer needs of the device link. Every call blocks the
// transfer's thread; the waits inside go through the clock.
class CUpdateLink {
 public:
  virtual ~CUpdateLink() = default;
  virtual bool IsCapiMode() = 0;   // the link runs over the CAPI channel
  virtual bool IsBluetooth() = 0;  // a Bluetooth device that ends the program when it fails
  virtual bool InitUpdateQuiet(uint32_t type) = 0;
  virtual bool InitUpdate(uint32_t type) = 0;
  virtual bool UpdateLine(const uint8_t* record, size_t length) = 0;
  virtual bool ResetController(bool reconnect) = 0;
  virtual bool WaitNextUpdBlockReady() = 0;
  virtual void CloseCapiChannel() = 0;
  virtual void DisconnectRemote() = 0;
  virtual bool WaitCapiReady() = 0;
  // May throw CCapiException.
  virtual void ConnectRemote() = 0;
  virtual bool ReconnectCapi() = 0;
  // Identification with the stored PIN, copying no text.
  virtual bool Identify() = 0;
};

// Where the transfer reports to (the shell's main window).
class CUpdateNotify {
 public:
  virtual ~CUpdateNotify() = default;
  // A status text; texts come at most every 500 ms.
  virtual void Status(const std::string& text) = 0;
  virtual void Progress(int percent) = 0;
  // The end of the transfer, once: the result code and its text id.
  virtual void Result(int code, uint32_t text_id) = 0;
  // The transfer's thread is about to end; `quit` asks the program to end (a
  // Bluetooth device that did not come back).
  virtual void Finished(bool quit) = 0;
};

class CUpdateThread {
 public:
  enum Type : uint32_t { kFirmware = 1, kLcrTable = 4, kMusicOnHold = 5 };
  enum Result { kFailed = 0, kNotBack = 1, kDone = 2, kBluetoothLost = 4 };

  // Opens and reads the file.
  CUpdateThread(CUpdateNotify* notify, const std::string& file_name, uint32_t type);
  // Takes over an update file built in memory.
  CUpdateThread(CUpdateNotify* notify, std::unique_ptr<CUpdateFile> file, uint32_t type);
  virtual ~CUpdateThread() = default;

  // 0 no readable file; 1 the file's title is not the device type; 2 not
  // newer than the device's firmware; 3 newer.
  int CheckUpdateFile(const std::string& device_type, const std::string& device_version) const;

  // Run, then Finish; returns Run's value.
  static int ThreadProc(CUpdateThread* thread, CUpdateLink* link);
  int Run(CUpdateLink& link);
  void Finish();

  bool IsRunning() const { return m_bRunning.load(); }
  CUpdateFile* GetUpdateFile() const { return m_pUpdateFile.get(); }
  int GetResult() const { return m_nResult; }

  // Set by the shell after construction: per-block progress and status texts.
  bool m_bShowProgress = false;

 protected:
  // Status ids of the transfer's stages; shown by nothing here.
  virtual void SetStatus(uint32_t /*status_id*/) {}

 private:
  bool OpenFile(const std::string& file_name);
  int Update(CUpdateLink& link);
  bool UpdateBlock(CUpdateLink& link, int block);
  bool HandleAfterBlock(CUpdateLink& link, bool capi_mode);
  void SetStatusText(const std::string& text);
  bool ReportResult(int result);
  void PostProgress(int percent);

  CUpdateNotify* m_pNotify;
  std::unique_ptr<CUpdateFile> m_pUpdateFile;
  uint32_t m_nType;
  std::atomic<bool> m_bRunning{false};
  bool m_bCapiMode = false;
  bool m_bBluetooth = false;
  int m_nProgress = 0;
  long long m_nNextStatusTime = 0;
  int m_nResult = 0;
};
