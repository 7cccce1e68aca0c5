// The telephone system's side of the device protocol, one message at a time:
// every request and block write answered from the device's configuration, the
// identification with the PIN, commit and factory reset, the speed dials as a
// stream of indications, the update handshake, and the charge score.
//
// Written blocks go to the working configuration, which answers every read; a
// commit makes it the stored configuration (saved to the state file), a
// restart of the device falls back to the stored one. The exchange's call
// forwardings and served MSNs live outside both ("exch.*"). With a PIN set,
// every message but the identification is refused (12) until the PIN was
// given on this channel; opening, closing and a restart forget it.
// Single-threaded: owned by the simulator's event loop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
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
  unsigned early_forwardings = 0;  // forwarding writes closer together than the exchange's waits
};

class DeviceModel {
 public:
  // The default identification text of the simulated device.
  static const char* const kDefaultIdent;

  DeviceModel(SimState& state, const FaultOptions& faults, DeviceOptions device = {});

  // The data channel was opened at `now_ms` (for the PIN time window).
  void OnChannelOpened(int64_t now_ms);
  void OnChannelClosed();
  // Handles one message from the PC; returns what the device sends back, in order.
  std::vector<DeviceMessage> Handle(uint8_t code, const Bytes& payload, int64_t now_ms);
  // Once after the PC asked the device to restart (0x90 [3]) or a firmware or
  // music-on-hold block was completed: how long the restart takes (-1: the
  // configured restart time). -2 when no restart is due.
  static constexpr int kNoRestart = -2;
  int TakeRestartRequest();

  // After `after` more answers to `code`, the next `count` carry only
  // `status`; count 0 clears.
  void SetStatusFault(uint8_t code, uint8_t status, int count, int after = 0);
  // The next `count` answers to `code` are cut to `length` bytes.
  void SetShortFault(uint8_t code, size_t length, int count);
  // The MSNs the exchange serves; the probe forwarding reports one record each.
  bool SetServedMsns(const std::vector<std::string>& msns);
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
  void HandleIndication(uint8_t code, const Bytes& payload, int64_t now_ms, std::vector<DeviceMessage>& out);
  void SetExternalDiversion(const Bytes& payload, int64_t now_ms);
  void ExternalDiversionRecords(std::vector<DeviceMessage>& out) const;
  uint8_t Identify(const Bytes& pin, int64_t now_ms);
  void UpdateLine(const Bytes& record, std::vector<DeviceMessage>& out);
  void IndexUpdateImage();
  bool Persist();

  // Where a record belongs in the update image: block, extended address,
  // address and record type. A record sent again replaces its first copy.
  using RecordKey = std::tuple<uint32_t, uint32_t, uint16_t, uint8_t>;
  struct UpdateImage {
    int type = 0;                                            // 0: no image indexed
    std::map<RecordKey, std::pair<size_t, size_t>> records;  // key -> offset, length
    uint32_t block = 0;
    uint32_t base = 0;
    size_t block_start = 0;
    size_t last_offset = 0, last_length = 0;  // the record placed last
  };
  void Place(UpdateImage& image, const uint8_t* record, size_t offset, bool& replaced, bool& block_done);

  SimState& state_;
  const FaultOptions& faults_;
  const DeviceOptions device_;
  std::map<std::string, Bytes> working_;
  struct StatusFault {
    uint8_t status = 0;
    int count = 0;
    int after = 0;  // answers still given as usual first
  };
  std::map<uint8_t, StatusFault> status_faults_;
  std::map<uint8_t, std::pair<size_t, int>> short_faults_;
  int64_t opened_ms_ = 0;
  bool identified_ = false;
  int restart_ms_ = kNoRestart;
  int update_type_ = 0;
  bool update_closed_ = true;  // the next announcement starts a new image
  UpdateImage image_;
  int64_t last_forwarding_ms_ = -1;
  int64_t forwarding_gap_ms_ = 0;
  DeviceCounters counters_;
};

}  // namespace sim
