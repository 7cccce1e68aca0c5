// An in-process stand-in for libcapi20, handed to CCapiApplication through a
// CapiLibraryLoader. One FakeCapi exists at a time (the C entry points find it
// through a global). Messages the application puts are recorded; a responder
// may queue messages for the application's receive thread, which takes them
// with waitformessage / get_message.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/capi_library.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

class FakeCapi final : public CapiLibraryLoader {
 public:
  FakeCapi();
  ~FakeCapi() override;

  // CapiLibraryLoader.
  void* Open(const std::string& path) override;
  void* Symbol(void* handle, const char* name) override;
  bool Close(void* handle) override;

  // Behaviour.
  bool loadable = true;
  std::string missingSymbol;
  unsigned installed = 0;
  unsigned controllers = 1;
  unsigned registerResult = 0;
  unsigned putResult = 0;
  std::string manufacturer = "Brint Berlin CAPI";
  bool manufacturerFails = false;
  // Called (on the putting thread) for every message put, after recording.
  std::function<void(const Bytes&)> responder;

  // Queues a message for the receive thread (its length is taken from it).
  void Deliver(const Bytes& message);
  // Makes the next get_message return `error` once.
  void FailNextGet(unsigned error);

  std::vector<Bytes> Puts();
  size_t PutCount();
  // Waits (bounded, real time) until at least `n` messages were put.
  bool WaitForPuts(size_t n);
  // Messages put after the registration was released.
  size_t PutsAfterRelease();
  int opens = 0, closes = 0, registers = 0, releases = 0;
  bool loaded = false;

  // C entry points.
  static unsigned Register(unsigned, unsigned, unsigned, unsigned* applId);
  static unsigned Release(unsigned);
  static unsigned Put(unsigned, unsigned char* message);
  static unsigned Get(unsigned, unsigned char** message);
  static unsigned WaitForMessage(unsigned, struct timeval* timeout);
  static unsigned char* GetManufacturer(unsigned, unsigned char* buffer);
  static unsigned char* GetVersion(unsigned, unsigned char* buffer);
  static unsigned char* GetSerial(unsigned, unsigned char* buffer);
  static unsigned GetProfile(unsigned, unsigned char* buffer);
  static unsigned IsInstalled();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Bytes> queue_;
  Bytes current_;
  unsigned nextGetError_ = 0;
  std::vector<Bytes> puts_;
  bool released_ = false;
  size_t putsAfterRelease_ = 0;
};

// Builders of messages as the controller sends them.
Bytes ManufacturerConf(uint16_t applId, uint16_t number, uint16_t result, uint32_t function = 97);
Bytes ManufacturerInd(uint16_t applId, uint16_t number, const Bytes& manuData, uint32_t function = 97,
                      uint32_t classValue = 0);
Bytes InfoConf(uint8_t command, uint16_t applId, uint16_t number, uint32_t address, uint16_t info);
uint16_t MessageNumber(const Bytes& m);

}  // namespace testsupport
