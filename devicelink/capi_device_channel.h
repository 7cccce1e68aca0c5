// CDeviceCapiChannel: the manufacturer data channel to the telephone system on
// CAPI controller 1, and the remote variant over the B channel of an ISDN call.
// Frames go out in MANUFACTURER_REQ chunks (or DATA_B3_REQ while the B3 link
// is up); the device's bytes arrive in MANUFACTURER_IND (or DATA_B3_IND) and
// are handed to OnManufacturerData, which the device port replaces to feed its
// pipe.
//
// Threads: the requests (ForbidAutoDisable, Open, Close, PermitAutoDisable,
// CapiConnect) run on one sending thread at a time; CapiSendFrame may be
// called from several threads and sends one frame after the other; the
// handlers, SendManufacturerResp and OnManufacturerData run on the receive
// thread. A derived class must call Shutdown in its destructor.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "devicelink/capi_application.h"

class CDeviceCapiChannel : public CCapiApplication {
 public:
  static constexpr uint32_t kFunction = 97;     // 0x61: the data channel
  static constexpr uint32_t kFunctionAlt = 98;  // answered with the CONF's info
  static constexpr uint32_t kRequestWaitMs = 2000;
  static constexpr size_t kManufacturerChunk = 127;
  static constexpr size_t kB3Chunk = 1999;
  static constexpr size_t kReceiveArea = 256;
  static constexpr size_t kB3Buffer = 2048;

  explicit CDeviceCapiChannel(CapiLibraryLoader& loader = CapiLibraryLoader::System());
  ~CDeviceCapiChannel() override;

  std::string GetManufacturerName() override { return "Brint-GmbH"; }
  std::string GetManufacturerPrefix() override { return "Brint Berlin"; }

  bool ForbidAutoDisable();
  // The manufacturer open and close of the data channel (states 4 <-> 5).
  bool Open();
  bool Close();
  bool PermitAutoDisable();
  bool PermitAutoDisableForce();
  // 0 sent; -2 data window full; the confirmation's result, -1 (no
  // confirmation in 2000 ms) or -3 (put failed, or no open channel).
  int CapiSendFrame(const uint8_t* frame, size_t length, int connectionIndex);
  int SendManufacturerResp(uint32_t messageNumber);
  uint32_t GetEnableCount() const { return m_enableCount; }
  // 1 when the manufacturer channel is open (see the connect sequence).
  int CapiConnect();

  // The remote B-channel link: while set, frames travel as DATA_B3 on the
  // given connection and the channel counts as open.
  void SetB3Connection(int index);
  void ClearB3Connection();
  bool IsB3() const { return m_b3.load(); }

 protected:
  int HandleManufacturerConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2) override;
  int HandleManufacturerInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2) override;
  void OnData(const uint8_t* data, uint16_t length, uint16_t handle) override;
  void OnConnectionDown(uint32_t index) override;
  // The device's bytes (receive thread); -1 = nothing for a waiting sender.
  virtual int OnManufacturerData(const uint8_t* data, size_t length, uint32_t& out1, uint32_t& out2);

 private:
  int SendListen(uint32_t cipMask);
  int SendManufacturer(const uint8_t* manuData);
  uint16_t NextMessageNumber() { return m_messageNumber++; }

  uint32_t m_enableCount = 0;
  std::atomic<uint16_t> m_messageNumber{0};
  // Held across all chunks of one frame: the reader thread's confirmations
  // and a worker's requests share the channel, and a frame must reach the
  // device whole.
  platform::Mutex m_frameLock;
  std::atomic<bool> m_b3{false};
  std::atomic<int> m_b3Index{-1};
  // Used by the receive thread only.
  std::array<uint8_t, kReceiveArea> m_receiveArea{};
  std::array<uint8_t, kB3Buffer> m_b3Receive{};
};
