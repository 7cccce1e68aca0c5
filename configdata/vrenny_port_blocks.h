// The document's device port over the device link's request engine: each
// block call is the port's block method, with the conversions between the
// port's arguments and the payload structs. Holds a reference to the port
// (not owned; it must outlive this adapter). Same threading as the port's
// block methods: the calling worker thread, one transaction at a time.
#pragma once

#include "configdata/config_device_port.h"
#include "devicelink/vrenny_port.h"

class CVrennYPortBlocks final : public IConfigDevicePort {
 public:
  explicit CVrennYPortBlocks(CVrennYPort& port) : m_Port(port) {}

  bool GetMsnTable(devicelink::GetMsnAnswer& answer) override;
  bool SetMsn(const devicelink::MsnBlock& block) override;
  bool SetMsnTable240(const devicelink::PortNumbers& numbers) override;
  bool GetPreferedDialtone(devicelink::PerPort& values) override;
  bool SetPreferedDialtone(const devicelink::PerPort& values) override;
  bool GetCallWaitingTone(devicelink::PerPort& values) override;
  bool SetCallWaitingTone(const devicelink::PerPort& values) override;
  bool GetRingCircuit(devicelink::RingCircuit& ring) override;
  bool SetRingCircuit(const std::array<uint32_t, 4>& flags, const std::array<uint32_t, 4>& values) override;
  bool GetCLIPCLIR(devicelink::ClipClir& document_form) override;
  bool SetCLIPCLIR(const devicelink::ClipClir& document_form) override;
  bool GetISDNMisc(devicelink::IsdnMisc& isdn) override;
  bool SetISDNMisc(const devicelink::IsdnMisc& isdn) override;
  bool GetRingLock(uint8_t answer[41]) override;
  bool SetRingLock(const devicelink::RingLockBlock& block) override;
  bool GetDivertData(devicelink::DivertData& divert) override;
  bool SetDivertData(const devicelink::DivertData& divert) override;
  bool GetMisc(devicelink::MiscGroups& misc) override;
  bool SetMisc(const devicelink::MiscGroups& misc, bool with_call_through) override;
  bool SetExternalDiversion(const std::string& served, const std::string& target, uint32_t type,
                            uint32_t first_wait_ms) override;
  bool IsHotDialBlockMode() const override { return m_Port.IsHotDialBlockMode(); }
  bool LearnHotDialMode() override { return m_Port.LearnHotDialMode() == 1; }
  bool SetHotDialList(const uint8_t* entries, const uint8_t* number_block) override;
  bool CommitSettings() override { return m_Port.CommitSettings() == 1; }
  std::string GetPin() const override { return m_Port.GetStoredPin(); }
  bool SendPin(const std::string& pin) override;

 private:
  CVrennYPort& m_Port;
};
