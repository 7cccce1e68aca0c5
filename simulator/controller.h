// The simulated CAPI controller 1 of the telephone system: answers the CAPI
// messages of the registered applications (LISTEN, INFO, FACILITY with the
// supplementary-services selector, the maker's manufacturer messages, and an
// ISDN call with its B3 connection) and carries the device's data channel.
//
// Single-threaded: owned and driven by the simulator's event loop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulator/capi_message.h"

namespace sim {

// Where the controller's answers go: the transport, one application at a time.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void SendToApp(int app, const CapiMessage& m) = 0;
};

// The device behind the data channel.
class DataChannelPeer {
 public:
  virtual ~DataChannelPeer() = default;
  // False while the device cannot open a channel (it is restarting).
  virtual bool AcceptsOpen() = 0;
  virtual void OnChannelOpened() = 0;
  virtual void OnChannelClosed() = 0;
  // Frame bytes from the PC, in order, as they arrive.
  virtual void OnBytes(const uint8_t* data, size_t size) = 0;
};

// The Bluetooth access point behind function 9.
class AccessPointPeer {
 public:
  virtual ~AccessPointPeer() = default;
  // Handles one request (the manufacturer data: function word and struct).
  // Returns the manufacturer data of the confirmation and appends those of any
  // indications that follow it.
  virtual Bytes HandleRequest(const Bytes& request, std::vector<Bytes>& indications) = 0;
};

struct ControllerCounters {
  unsigned listens = 0;
  uint32_t last_cip_mask = 0;
  unsigned infos = 0;
  unsigned facilities = 0;
  unsigned channel_opens = 0;
  unsigned channel_closes = 0;
  unsigned data_requests = 0;
  unsigned bt_requests = 0;
  unsigned calls = 0;
};

class Controller {
 public:
  static constexpr uint16_t kFunctionDataChannel = 97;
  static constexpr uint16_t kFunctionBluetooth = 9;
  static constexpr uint32_t kPlci = 0x0101;
  static constexpr uint32_t kNcci = 0x00010101;
  static constexpr size_t kManufacturerChunk = 127;
  static constexpr size_t kB3Chunk = 1024;
  static constexpr uint32_t kController = 1;
  // Results of the data channel's requests.
  static constexpr uint16_t kChannelMalformed = 1, kChannelRefused = 2, kChannelNotOpen = 3,
                            kChannelUnknownFunction = 4, kChannelWrongController = 5, kChannelNoListen = 6;

  explicit Controller(MessageSink& sink) : sink_(sink) {}

  void SetDevice(DataChannelPeer* device) { device_ = device; }
  void SetAccessPoint(AccessPointPeer* ap) { ap_ = ap; }

  void OnRegister(int app);
  void OnRelease(int app);
  void OnMessage(int app, const CapiMessage& m);

  // Sends device bytes to the application holding the data channel (or the B3
  // connection); false when none does.
  bool DeviceSend(const Bytes& bytes);
  // Closes the data channel from the device's side (a restart).
  void DropChannel();
  bool ChannelOpen() const { return channel_app_ != 0; }
  bool CallUp() const { return call_.app != 0 && call_.b3; }
  // Sends an unsolicited function-9 indication to every registered application.
  void BroadcastBluetooth(const Bytes& manufacturer_data);

  const ControllerCounters& counters() const { return counters_; }

  // The 64-byte profile of controller 1 (controller 0 gives the same bytes;
  // its first word is the number of controllers).
  static Bytes Profile();

 private:
  struct Call {
    int app = 0;
    bool b3 = false;
  };
  void Reply(int app, const CapiMessage& req, uint8_t command, uint8_t subcommand, Bytes params,
             Bytes data = {});
  void Indicate(int app, uint8_t command, Bytes params, Bytes data = {});
  void OnManufacturer(int app, const CapiMessage& m);
  void OnDataChannel(int app, const CapiMessage& m, uint32_t controller, const Bytes& data);
  void OnCallMessage(int app, const CapiMessage& m);
  void CloseChannel(int app);

  MessageSink& sink_;
  DataChannelPeer* device_ = nullptr;
  AccessPointPeer* ap_ = nullptr;
  std::map<int, uint16_t> apps_;   // application -> next indication number
  std::map<int, bool> listening_;  // application -> a LISTEN with a CIP mask is set on controller 1
  int channel_app_ = 0;
  Call call_;
  uint16_t b3_handle_ = 0;
  ControllerCounters counters_;
};

}  // namespace sim
