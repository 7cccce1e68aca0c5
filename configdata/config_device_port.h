// What the configuration document needs from the device port to read and
// write the configuration blocks. The device link's port (through a small
// adapter) implements it; tests use a scripted device. Each call is one
// transaction with the port's retries and time-outs; TRUE when the device
// answered with status 0. Payloads are in the device link's struct form,
// except where the port's own calls take the document's (ring circuit, misc):
// the port converts those, once.
//
// Called on the command worker thread that runs the transfer (one at a time).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devicelink/payloads.h"

class IConfigDevicePort {
 public:
  virtual ~IConfigDevicePort() = default;

  virtual bool GetMsnTable(devicelink::GetMsnAnswer& answer) = 0;           // 0x01
  virtual bool SetMsn(const devicelink::MsnBlock& block) = 0;               // 0x81, 250 bytes
  virtual bool SetMsnTable240(const devicelink::PortNumbers& numbers) = 0;  // 0x81, 240 bytes
  virtual bool GetPreferedDialtone(devicelink::PerPort& values) = 0;        // 0x02
  virtual bool SetPreferedDialtone(const devicelink::PerPort& values) = 0;  // 0x82
  virtual bool GetCallWaitingTone(devicelink::PerPort& values) = 0;         // 0x03
  virtual bool SetCallWaitingTone(const devicelink::PerPort& values) = 0;   // 0x83
  virtual bool GetRingCircuit(devicelink::RingCircuit& ring) = 0;           // 0x04
  // The document's group flags and ring-on-all values.
  virtual bool SetRingCircuit(const std::array<uint32_t, 4>& flags,
                              const std::array<uint32_t, 4>& values) = 0;   // 0x84
  virtual bool GetCLIPCLIR(devicelink::ClipClir& document_form) = 0;        // 0x07
  virtual bool SetCLIPCLIR(const devicelink::ClipClir& document_form) = 0;  // 0x87
  virtual bool GetISDNMisc(devicelink::IsdnMisc& isdn) = 0;                 // 0x0D
  virtual bool SetISDNMisc(const devicelink::IsdnMisc& isdn) = 0;           // 0x8D
  // The 41 bytes of the answer, status first.
  virtual bool GetRingLock(uint8_t answer[41]) = 0;                      // 0x0E
  virtual bool SetRingLock(const devicelink::RingLockBlock& block) = 0;  // 0x8E
  virtual bool GetDivertData(devicelink::DivertData& divert) = 0;        // 0x06
  virtual bool SetDivertData(const devicelink::DivertData& divert) = 0;  // 0x86
  virtual bool GetMisc(devicelink::MiscGroups& misc) = 0;                // 0x0C
  // Without the Call Through numbers the port sends the ones it holds from
  // its last misc read (or its initial 0xFF bytes).
  virtual bool SetMisc(const devicelink::MiscGroups& misc, bool with_call_through) = 0;  // 0x8C
  // The three records of one exchange forwarding (0x88), then `first_wait_ms`.
  virtual bool SetExternalDiversion(const std::string& served, const std::string& target, uint32_t type,
                                    uint32_t first_wait_ms) = 0;
  virtual bool IsHotDialBlockMode() const = 0;
  // Makes the device's speed-dial mode known (asking the device when no
  // answer told it yet); false when it stays unknown.
  virtual bool LearnHotDialMode() { return true; }
  // The 7400-byte entry table (record mode: entries whose marker is below 255
  // are sent) and the 2000-byte number block (block mode: its 800 bytes from
  // offset 1000).
  virtual bool SetHotDialList(const uint8_t* entries, const uint8_t* number_block) = 0;  // 0x85
  // Settings message mode 1 when the device settings changed.
  virtual bool CommitSettings() = 0;  // 0x89
  // The PIN the device object holds (the one typed on the Call Through page,
  // or the one it logged in with).
  virtual std::string GetPin() const = 0;
  // Makes `pin` the device object's PIN and sends settings message mode 3
  // with its four characters.
  virtual bool SendPin(const std::string& pin) = 0;  // 0x89
};
