// The telephone system's side of the device protocol, one message at a time:
// every request and block write answered from the device's configuration, the
// identification with the PIN, commit and factory reset, the speed dials as a
// stream of indications, the update handshake, and the charge score.
//
// Written blocks go to the working configuration, which answers every read; a
// commit makes it the stored configuration (saved to the state file), a
// restart of the device falls back to the stored one.
// Single-threaded: owned by the simulator's event loop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulator/bytes.h"
#include "simulator/options.h"
#include "simulator/sim_state.h"

namespace sim {

struct DeviceMessage {
  uint8_t code = 0;
  Bytes payload;
};

struct DeviceCounters {
  unsigned requests = 0;
  unsigned writes = 0;
  unsigned idents = 0;
  unsigned commits = 0;
  unsigned factory_resets = 0;
  unsigned update_inits = 0;
  unsigned update_lines = 0;
  unsigned confirmations = 0;
};

class DeviceModel {
 public:
  // The default identification text of the simulated device.
  static const char* const kDefaultIdent;

  DeviceModel(SimState& state, const FaultOptions& faults);

  // The data channel was opened at `now_ms` (for the PIN time window).
  void OnChannelOpened(int64_t now_ms);
  // Handles one message from the PC; returns what the device sends back, in order.
  std::vector<DeviceMessage> Handle(uint8_t code, const Bytes& payload, int64_t now_ms);
  // True once after the PC asked the device to restart (0x90 [3]) or an update
  // that ends in a restart was completed.
  bool TakeRestartRequest();
  // The device restarted: uncommitted changes are gone.
  void Restart();

  // Working-configuration value of one block (for the control interface).
  const Bytes& Block(const std::string& name) const;
  void SetBlock(const std::string& name, Bytes value);
  // Makes the working configuration the stored one and saves the state file.
  bool Commit();

  // Indications the device sends on its own.
  static Bytes ChargeRecord(uint8_t port, const std::string& number, uint16_t units, uint16_t seconds,
                            uint8_t msn_plus_one, bool caller_list, const struct tm& when);
  static Bytes StatusRecord(const uint8_t states[4], const std::string& number, const struct tm& when);
  static Bytes ExternalDiversionRecord(uint8_t kind, const std::string& msn, const std::string& target);
  // Adds a charged call to the charge score.
  void AddToChargeScore(uint8_t port, uint16_t units, const struct tm& when);

  const DeviceCounters& counters() const { return counters_; }
  static const std::vector<std::pair<std::string, size_t>>& BlockSizes();

 private:
  void LoadWorking();
  static Bytes Default(const std::string& name);
  Bytes& W(const std::string& name);
  void Answer(std::vector<DeviceMessage>& out, uint8_t code, uint8_t status, const Bytes& data = {});
  void HandleRequest(uint8_t code, const Bytes& payload, int64_t now_ms, std::vector<DeviceMessage>& out);
  void HandleIndication(uint8_t code, const Bytes& payload, std::vector<DeviceMessage>& out);
  uint8_t Identify(const Bytes& pin, int64_t now_ms);
  bool Persist();

  SimState& state_;
  const FaultOptions& faults_;
  std::map<std::string, Bytes> working_;
  int64_t opened_ms_ = 0;
  bool identified_ = false;
  bool restart_requested_ = false;
  int update_type_ = 0;
  DeviceCounters counters_;
};

}  // namespace sim
