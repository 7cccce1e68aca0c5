/*
 * Answers CAPI requests of registered applications and turns the device's bytes into indications.
 * Requests enter at OnMessage, which serves LISTEN, INFO and FACILITY itself and passes the rest
 * to OnManufacturer and OnCallMessage. Device bytes travel either over the manufacturer data
 * channel held by channel_app_ or over the B3 connection of call_, and both end at the same
 * device_ hooks. Confirmations leave through Reply under the request's own number, indications
 * through Indicate under a number counted for each application. An application must register
 * first, and must have sent LISTEN before it can open the data channel.
 */
#include "simulator/controller.h"

#include <algorithm>
#include <cstring>

#include "platform/output.h"

namespace sim {
namespace {

constexpr uint16_t kInfoOk = 0;
constexpr uint16_t kIllegalIdentifier = 0x2002;
constexpr uint16_t kFacilityNotSupported = 0x300B;
constexpr uint16_t kReasonNormal = 0x3490;
constexpr uint16_t kSelectorSupplementary = 3;
constexpr uint32_t kSupportedServices = 0x1F;  // hold, TP, ECT, 3PTY, call forwarding

Bytes MakerManufacturerParams(uint32_t controller, uint32_t cls, uint32_t function, const Bytes& data) {
  ByteWriter w;
  // Four 4-byte fields come before the struct, which is why OnManufacturer echoes 16 bytes of a
  // request it cannot read.
  w.U32(controller).Raw(capi::kMakerId, 4).U32(cls).U32(function).Struct(data);
  return w.Take();
}

}  // namespace

Bytes Controller::Profile() {
  Bytes p(64, 0);
  ByteWriter w;
  w.U16(1).U16(2).U32(0x19).U32(0x03).U32(0x03).U32(0x01);  // 1 controller, 2 B channels
  std::copy(w.bytes().begin(), w.bytes().end(), p.begin());
  p[45] = 3;     // controller model
  p[46] = 1;     // model revision
  p[47] = 0x01;  // D channel: DSS1
  p[49] = 0x02;  // line: point-to-multipoint
  return p;
}

void Controller::OnRegister(int app) {
  // Indications are numbered from 0x8000 up. Registering the same application again starts its
  // count afresh.
  apps_[app] = 0x8000;
}

void Controller::OnRelease(int app) {
  // With the entry gone first, any Indicate to this application during the closing below is
  // dropped.
  apps_.erase(app);
  listening_.erase(app);
  if (channel_app_ == app) CloseChannel(app);
  if (call_.app == app) call_ = Call{};
}

// Confirms a request under its own application id and number, so the sender can match the two.
// Unlike Indicate it does not look the application up; OnMessage has done that before.
void Controller::Reply(int app, const CapiMessage& req, uint8_t command, uint8_t subcommand, Bytes params,
                       Bytes data) {
  CapiMessage m;
  m.appl = req.appl;
  m.command = command;
  m.subcommand = subcommand;
  m.number = req.number;
  m.params = std::move(params);
  m.data = std::move(data);
  sink_.SendToApp(app, m);
}

void Controller::Indicate(int app, uint8_t command, Bytes params, Bytes data) {
  auto it = apps_.find(app);
  if (it == apps_.end()) return;
  CapiMessage m;
  m.appl = static_cast<uint16_t>(app);
  m.command = command;
  m.subcommand = capi::kInd;
  m.number = it->second++;
  // The 16-bit counter wraps to 0 after 0xFFFF was used and is put back, so the numbers stay
  // within 0x8000 to 0xFFFF.
  if (it->second == 0) it->second = 0x8000;
  m.params = std::move(params);
  m.data = std::move(data);
  sink_.SendToApp(app, m);
}

void Controller::OnMessage(int app, const CapiMessage& m) {
  if (!apps_.count(app)) return;
  platform::TraceLog("quarn-sim: application %d %s %02X %s", app, CapiCommandName(m.command), m.subcommand,
                     ToHex(m.params).c_str());
  if (m.subcommand == capi::kResp) return;  // answers to our indications need nothing further
  if (m.subcommand != capi::kReq) return;
  ByteReader r(m.params);
  switch (m.command) {
    case capi::kListen: {
      // The check below compares the low seven bits, so 0x81 is taken as controller 1 just like
      // 0x01.
      uint32_t controller = r.U32();
      r.U32();  // info mask
      uint32_t cip = r.U32();
      ++counters_.listens;
      counters_.last_cip_mask = cip;
      // Only this system's own controller 1 exists.
      uint16_t info = r.ok() && (controller & 0x7F) == kController ? kInfoOk : kIllegalIdentifier;
      // A CIP mask of 0 takes the listen back, and a later channel open then gets
      // kChannelNoListen. A refused LISTEN leaves the earlier setting in force.
      if (info == kInfoOk) listening_[app] = cip != 0;
      Reply(app, m, capi::kListen, capi::kConf, ByteWriter().U32(controller).U16(info).Take());
      return;
    }
    case capi::kInfo: {
      uint32_t address = r.U32();
      ++counters_.infos;
      Reply(app, m, capi::kInfo, capi::kConf, ByteWriter().U32(address).U16(kInfoOk).Take());
      return;
    }
    case capi::kFacility: {
      uint32_t address = r.U32();
      uint16_t selector = r.U16();
      Bytes request = r.Struct();
      ++counters_.facilities;
      ByteWriter w;
      w.U32(address);
      if (!r.ok() || selector != kSelectorSupplementary) {
        w.U16(kFacilityNotSupported).U16(selector).U8(0);
      } else {
        ByteReader q(request);
        uint16_t function = q.U16();
        ByteWriter inner;
        // An unsupported function is reported inside the struct, while the outer info still says
        // that the facility request itself was taken.
        if (q.ok() && function == 0) {
          inner.U16(kInfoOk).U32(kSupportedServices);
        } else {
          inner.U16(kFacilityNotSupported);
        }
        w.U16(kInfoOk).U16(selector).Struct(ByteWriter().U16(function).Struct(inner.bytes()).Take());
      }
      Reply(app, m, capi::kFacility, capi::kConf, w.Take());
      return;
    }
    case capi::kManufacturer:
      OnManufacturer(app, m);
      return;
    default:
      OnCallMessage(app, m);
      return;
  }
}

// Sorts a request by maker id, class and function. The class of the confirmation tells the
// outcome: 0 for a function that was handled, 1 for an unknown class, 2 for an unknown function.
// Bluetooth requests without an access point also end at 2.
void Controller::OnManufacturer(int app, const CapiMessage& m) {
  ByteReader r(m.params);
  uint32_t controller = r.U32();
  Bytes id = r.Take(4);
  uint32_t cls = r.U32();
  uint32_t function = r.U32();
  Bytes data = r.Struct();
  // The size is tested before memcmp, which would read four bytes whatever id holds.
  if (!r.ok() || id.size() != 4 || std::memcmp(id.data(), capi::kMakerId, 4) != 0) {
    // Not ours: confirm with the ids as they came and no data.
    Reply(app, m, capi::kManufacturer, capi::kConf,
          m.params.size() >= 16 ? Bytes(m.params.begin(), m.params.begin() + 16) : Bytes(16, 0));
    return;
  }
  if (cls != 0) {
    Reply(app, m, capi::kManufacturer, capi::kConf, MakerManufacturerParams(controller, 1, function, {}));
    return;
  }
  if (function == kFunctionDataChannel) {
    OnDataChannel(app, m, controller, data);
    return;
  }
  if (function == kFunctionBluetooth && ap_) {
    ++counters_.bt_requests;
    std::vector<Bytes> indications;
    Bytes conf = ap_->HandleRequest(data, indications);
    // The confirmation goes out before the indications that HandleRequest collected, so the
    // application sees them in that order.
    Reply(app, m, capi::kManufacturer, capi::kConf, MakerManufacturerParams(controller, 0, function, conf));
    for (const Bytes& ind : indications) {
      Indicate(app, capi::kManufacturer, MakerManufacturerParams(controller, 0, function, ind));
    }
    return;
  }
  if (function == 98) {
    Reply(app, m, capi::kManufacturer, capi::kConf,
          MakerManufacturerParams(controller, 0, function, ByteWriter().U16(0).Take()));
    return;
  }
  Reply(app, m, capi::kManufacturer, capi::kConf, MakerManufacturerParams(controller, 2, function, {}));
}

// The first word of the data picks open (1), close (2) or data (3). Each path confirms once: data
// requests do it in their own branch, the others at the end.
void Controller::OnDataChannel(int app, const CapiMessage& m, uint32_t controller, const Bytes& data) {
  ByteReader r(data);
  uint16_t sub = r.U16();
  uint16_t result = 0;
  if (!r.ok()) {
    result = kChannelMalformed;
  } else if (controller != kController) {
    result = kChannelWrongController;
  } else if (sub == 1) {
    ++counters_.channel_opens;
    if (!device_ || !device_->AcceptsOpen()) {
      result = kChannelRefused;
    } else if (!listening_[app]) {
      // The controller may disable itself unless the application listens.
      result = kChannelNoListen;
    } else {
      // Taking the channel over from another application closes it first, so the device sees a
      // close and then an open. A second open by the holder succeeds without the device hearing of
      // it.
      if (channel_app_ != 0 && channel_app_ != app) CloseChannel(channel_app_);
      bool was_open = channel_app_ == app;
      channel_app_ = app;
      if (!was_open) device_->OnChannelOpened();
    }
  } else if (sub == 2) {
    ++counters_.channel_closes;
    if (channel_app_ == app) CloseChannel(app);
  } else if (sub == 3) {
    ++counters_.data_requests;
    // A count above 127 is malformed even if that many bytes follow. Each error clears the bytes,
    // so nothing of a refused request reaches the device.
    uint8_t n = r.U8();
    Bytes bytes = r.Take(n);
    if (!r.ok() || n > kManufacturerChunk) {
      result = kChannelMalformed;
      bytes.clear();
    } else if (channel_app_ != app) {
      result = kChannelNotOpen;
      bytes.clear();
    }
    Reply(app, m, capi::kManufacturer, capi::kConf,
          MakerManufacturerParams(controller, 0, kFunctionDataChannel, ByteWriter().U16(result).Take()));
    // Comes after the confirmation because the device may answer from within OnBytes, and those
    // indications are to follow it.
    if (!bytes.empty() && device_) device_->OnBytes(bytes.data(), bytes.size());
    return;
  } else {
    result = kChannelUnknownFunction;
  }
  Reply(app, m, capi::kManufacturer, capi::kConf,
        MakerManufacturerParams(controller, 0, kFunctionDataChannel, ByteWriter().U16(result).Take()));
}

void Controller::CloseChannel(int app) {
  if (channel_app_ != app) return;
  // Cleared before the device is told, so ChannelOpen() is already false inside its callback.
  channel_app_ = 0;
  if (device_) device_->OnChannelClosed();
}

void Controller::DropChannel() {
  if (channel_app_ != 0) CloseChannel(channel_app_);
  if (call_.app != 0 && call_.b3) {
    int app = call_.app;
    call_.b3 = false;
    // The B3 connection ends before the call that carries it, the order in which CAPI takes a
    // connection down.
    Indicate(app, capi::kDisconnectB3, ByteWriter().U32(kNcci).U16(0).U8(0).Take());
    Indicate(app, capi::kDisconnect, ByteWriter().U32(kPlci).U16(kReasonNormal).Take());
    call_ = Call{};
  }
}

// An active B3 connection takes precedence over the data channel. The bytes are cut to the chunk
// size of the way chosen: 2500 bytes go over B3 as 1024, 1024 and 452, while 300 bytes go over the
// data channel as 127, 127 and 46.
bool Controller::DeviceSend(const Bytes& bytes) {
  if (call_.app != 0 && call_.b3) {
    for (size_t pos = 0; pos < bytes.size(); pos += kB3Chunk) {
      size_t n = std::min(kB3Chunk, bytes.size() - pos);
      Indicate(call_.app, capi::kDataB3,
               ByteWriter().U32(kNcci).U32(0).U16(static_cast<uint16_t>(n)).U16(b3_handle_++).U16(0).Take(),
               Bytes(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + n)));
    }
    return true;
  }
  if (channel_app_ == 0) return false;
  for (size_t pos = 0; pos < bytes.size(); pos += kManufacturerChunk) {
    size_t n = std::min(kManufacturerChunk, bytes.size() - pos);
    ByteWriter d;
    d.U16(4).U8(static_cast<uint8_t>(n)).Raw(bytes.data() + pos, n);
    Indicate(channel_app_, capi::kManufacturer,
             MakerManufacturerParams(1, 0, kFunctionDataChannel, d.bytes()));
  }
  return true;
}

void Controller::BroadcastBluetooth(const Bytes& manufacturer_data) {
  // Indicate changes only the counters in the map, but SendToApp must not release an application
  // while this loop runs.
  for (const auto& [app, number] : apps_) {
    Indicate(app, capi::kManufacturer,
             MakerManufacturerParams(0x81, 0, kFunctionBluetooth, manufacturer_data));
  }
}

// Keeps one call at a time. CONNECT claims call_, CONNECT_B3 sets b3 and the disconnects undo
// both; each accepted step is confirmed first and then followed by its indication.
void Controller::OnCallMessage(int app, const CapiMessage& m) {
  ByteReader r(m.params);
  switch (m.command) {
    case capi::kConnect: {
      r.U32();
      r.U16();  // CIP value
      Bytes called = r.Struct();
      ++counters_.calls;
      // A call in progress blocks a second one, even from the same application. The called number
      // needs its type byte and at least one digit, hence two bytes.
      if (call_.app != 0 || called.size() < 2) {
        Reply(app, m, capi::kConnect, capi::kConf, ByteWriter().U32(kPlci).U16(kIllegalIdentifier).Take());
        return;
      }
      call_.app = app;
      call_.b3 = false;
      Reply(app, m, capi::kConnect, capi::kConf, ByteWriter().U32(kPlci).U16(kInfoOk).Take());
      Indicate(app, capi::kConnectActive, ByteWriter().U32(kPlci).U8(0).U8(0).U8(0).Take());
      return;
    }
    case capi::kConnectB3: {
      bool ok = call_.app == app && !call_.b3;
      Reply(app, m, capi::kConnectB3, capi::kConf,
            ByteWriter().U32(kNcci).U16(ok ? kInfoOk : kIllegalIdentifier).Take());
      if (ok) {
        call_.b3 = true;
        Indicate(app, capi::kConnectB3Active, ByteWriter().U32(kNcci).U8(0).Take());
        if (device_ && device_->AcceptsOpen()) device_->OnChannelOpened();
      }
      return;
    }
    case capi::kDataB3: {
      uint32_t ncci = r.U32();
      r.U32();  // 32-bit data pointer
      uint16_t length = r.U16();
      uint16_t handle = r.U16();
      // Data longer than the stated length is accepted and cut to it; a length beyond what arrived
      // is refused.
      bool ok = r.ok() && call_.app == app && call_.b3 && ncci == kNcci && m.data.size() >= length;
      Reply(app, m, capi::kDataB3, capi::kConf,
            ByteWriter().U32(ncci).U16(handle).U16(ok ? kInfoOk : kIllegalIdentifier).Take());
      if (ok && device_ && length > 0) device_->OnBytes(m.data.data(), length);
      return;
    }
    case capi::kDisconnectB3: {
      uint32_t ncci = r.U32();
      bool ok = call_.app == app && call_.b3;
      Reply(app, m, capi::kDisconnectB3, capi::kConf,
            ByteWriter().U32(ncci).U16(ok ? kInfoOk : kIllegalIdentifier).Take());
      if (ok) {
        call_.b3 = false;
        if (device_) device_->OnChannelClosed();
        Indicate(app, capi::kDisconnectB3, ByteWriter().U32(kNcci).U16(0).U8(0).Take());
      }
      return;
    }
    case capi::kDisconnect: {
      uint32_t plci = r.U32();
      bool ok = call_.app == app;
      Reply(app, m, capi::kDisconnect, capi::kConf,
            ByteWriter().U32(plci).U16(ok ? kInfoOk : kIllegalIdentifier).Take());
      if (ok) {
        if (call_.b3) {
          if (device_) device_->OnChannelClosed();
          Indicate(app, capi::kDisconnectB3, ByteWriter().U32(kNcci).U16(0).U8(0).Take());
        }
        // Freed before the last indication, so the line can be dialled again as soon as the
        // application hears of the end.
        call_ = Call{};
        Indicate(app, capi::kDisconnect, ByteWriter().U32(kPlci).U16(kReasonNormal).Take());
      }
      return;
    }
    case capi::kAlert:
    case capi::kResetB3:
    default: {
      // Requests this controller does not take: confirmed with "illegal
      // command" on the address they name.
      uint32_t address = r.U32();
      Reply(app, m, m.command, capi::kConf, ByteWriter().U32(address).U16(0x1102).Take());
      return;
    }
  }
}

}  // namespace sim
