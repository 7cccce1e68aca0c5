// A scripted CAPI for the library's tests: records every put, answers through
// a responder, and hands queued messages to the library. Thread-safe: the
// signal thread waits in WaitForSignal while the test thread puts and gets.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "isdnlib/capi_binding.h"
#include "isdnlib/capi_codec.h"
#include "isdnlib/isdn_notify.h"

namespace fake {

using Bytes = std::vector<BYTE>;

// Builds a message with our codec; `fill` sets the parameters.
Bytes Message(BYTE command, BYTE subcommand, WORD number, DWORD adr,
              const std::function<void(_cmsg&)>& fill = {});
// The encoded struct of `content`.
Bytes Struct(const Bytes& content);
// Manufacturer data of a Bluetooth answer: WORD function + struct(content).
Bytes BtData(WORD function, const Bytes& content);
// MANUFACTURER_CONF/IND "BRN!" class `cls` function 9 with `data`.
Bytes BtMessage(BYTE subcommand, WORD number, const Bytes& data, DWORD cls = 0);

class FakeCapi : public CapiBinding {
 public:
  using Responder = std::function<void(const Bytes& put, FakeCapi& capi)>;

  unsigned Register(unsigned maxLogicalConnection, unsigned maxBDataBlocks, unsigned maxBDataLen,
                    unsigned* appId) override;
  unsigned Release(unsigned appId) override;
  unsigned PutMessage(unsigned appId, BYTE* message) override;
  unsigned GetMessage(unsigned appId, const BYTE** message) override;
  unsigned WaitForSignal(unsigned appId, std::chrono::milliseconds timeout) override;
  char* GetManufacturer(unsigned controller, char* buffer) override;
  DWORD* GetVersion(unsigned controller, DWORD* version) override;
  char* GetSerialNumber(unsigned controller, char* buffer) override;
  unsigned GetProfile(unsigned controller, BYTE* buffer) override;
  unsigned IsInstalled() override;

  // Queues a message for the library (any thread).
  void Queue(const Bytes& message);
  std::vector<Bytes> Puts();
  std::size_t PutCount();
  void SetResponder(Responder responder);

  // Scripted results and texts (set before use).
  unsigned installed = 0;
  unsigned registerResult = 0;
  unsigned appId = 7;
  unsigned releaseResult = 0;
  std::function<unsigned(const Bytes&)> putResult;  // default 0
  unsigned getResult = 0;                           // returned instead of a message when not 0
  unsigned profileResult = 0;
  std::atomic<unsigned> waitResult{0};  // returned by WaitForSignal when not 0
  BYTE profile[64] = {};
  std::string manufacturer = "Brint GmbH CAPI 2.0 for the Quarn R 7 access point";
  DWORD version[4] = {2, 0, 0x31, 0x05};
  std::string serial = "1234567";

  int registerCalls = 0;
  int releaseCalls = 0;
  int getCalls = 0;

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Bytes> incoming_;
  Bytes current_;
  std::vector<Bytes> puts_;
  Responder responder_;
};

// Records the messages the library posts and sends.
class Recorder : public CIsdnNotifyWindow {
 public:
  struct Entry {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;
  };
  void PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

  std::vector<Entry> Entries();
  std::vector<Entry> Take();  // and clears
  // Waits (real time, bounded) until `count` messages with this code were posted.
  bool WaitForPosted(unsigned message, int count);

  // Called during a send, on the sending thread; returns the send's result.
  std::function<LRESULT(unsigned, WPARAM, LPARAM)> onSend;
  // Copies of sent WM_BT_ERROR records.
  std::vector<BtErrorRecord> btErrors;

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Entry> entries_;
};

}  // namespace fake
