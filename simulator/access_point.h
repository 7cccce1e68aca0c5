// The Bluetooth access point of the telephone system behind the maker's
// manufacturer function 9: requests 0 to 10 (HCI mode and data, device name,
// global settings, statistics, password check and change, accepted clients,
// device information), with its settings kept in the state file ("ap.*").
//
// Single-threaded: owned by the simulator's event loop.
#pragma once

#include <map>

#include "simulator/controller.h"
#include "simulator/sim_state.h"

namespace sim {

class AccessPoint : public AccessPointPeer {
 public:
  static constexpr uint16_t kInfoWrongPassword = 0x0001;
  static constexpr uint16_t kBtErrorAuthentication = 0x0005;
  static constexpr uint16_t kInfoBadParameter = 0x2007;

  explicit AccessPoint(SimState& state);

  Bytes HandleRequest(const Bytes& request, std::vector<Bytes>& indications) override;
  // From now on `function` fails with `info` and changes nothing (0 ends it).
  void FailFunction(uint16_t function, uint16_t info);

  std::string Name() const;
  std::string Password() const;
  // One 42-byte statistics record (the control interface adds clients).
  static Bytes StatisticsRecord(const uint8_t address[6], int16_t tx_power, int16_t field_strength,
                                uint16_t snr, uint16_t quality, uint32_t duration);
  // The device-information record of function 10.
  Bytes DeviceInformation() const;

 private:
  void Defaults();
  static Bytes Result(uint16_t function, uint16_t info, uint16_t bt_error = 0);
  static Bytes WithFunction(uint16_t function, const Bytes& content);
  bool Save();

  SimState& state_;
  std::map<uint16_t, uint16_t> failing_;  // function -> forced Info
};

}  // namespace sim
