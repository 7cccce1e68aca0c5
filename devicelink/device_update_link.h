// The update transfer's view of the device link.
#pragma once

#include "devicelink/device_link.h"
#include "devicelink/update_thread.h"

// Forwards each update step to the device link and turns its int results into bool. It keeps no
// state of its own, so the order of the steps is up to the caller.
class CDeviceUpdateLink final : public CUpdateLink {
 public:
  // `link` must outlive this object; it is used on the transfer's thread only
  // while the transfer runs.
  explicit CDeviceUpdateLink(CDeviceLink& link) : m_Link(link) {}

  // State 4, left by a channel close the device did not confirm, counts as CAPI mode too.
  bool IsCapiMode() override { return m_Link.GetCapiState() > 3; }
  bool IsBluetooth() override { return m_Link.IsBluetoothDevice(); }
  bool InitUpdateQuiet(uint32_t type) override {
    return m_Link.InitUpdateQuiet(static_cast<uint8_t>(type)) != 0;
  }
  bool InitUpdate(uint32_t type) override { return m_Link.InitUpdate(static_cast<uint8_t>(type)) != 0; }
  bool UpdateLine(const uint8_t* record, size_t length) override {
    return m_Link.UpdateLine(record, static_cast<uint32_t>(length)) != 0;
  }
  bool ResetController(bool reconnect) override { return m_Link.ResetController(reconnect ? 1 : 0) != 0; }
  bool WaitNextUpdBlockReady() override { return m_Link.WaitNextUpdBlockReady() != 0; }
  void CloseCapiChannel() override { m_Link.CloseCapiChannel(); }
  // Blocks for another 20 s after hanging up if a B3 connection was up.
  void DisconnectRemote() override { m_Link.DisconnectRemote(); }
  bool WaitCapiReady() override { return m_Link.WaitCapiReady() != 0; }
  // The result is dropped here; a failed call shows up only in later steps.
  void ConnectRemote() override { m_Link.ConnectRemote(); }
  bool ReconnectCapi() override { return m_Link.ReconnectCapi() != 0; }
  // Runs quietly with the stored PIN and discards the ident text.
  bool Identify() override { return m_Link.Identify(nullptr, 1) != 0; }

 private:
  CDeviceLink& m_Link;
};
