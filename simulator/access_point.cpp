/*
 * Answers the access point's numbered requests from values held under "ap." keys in a SimState it
 * refers to but does not own. The constructor fills in absent keys. HandleRequest then reads a
 * function number and one content struct, applies a forced failure if one is set, and otherwise
 * switches on the number. Changes are stored with Set and written out through Save. The HCI event,
 * statistics and device information go into the caller's indications list, beside the returned
 * answer.
 */
#include "simulator/access_point.h"

#include <algorithm>

namespace sim {
namespace {

constexpr size_t kMaxPassword = 16;
// 6 address bytes, four 16-bit and seven 32-bit fields: 6 + 8 + 28 = 42. Function 4 cuts the
// stored bytes by this size, so it must change together with StatisticsRecord.
constexpr size_t kStatisticsSize = 42;
// libcapi20's remote transport takes messages of at most 4096 bytes; the
// access point keeps every answer well below that.
constexpr size_t kMaxName = 248;
constexpr size_t kMaxClientTable = 3000;
// Each record gains a length byte in the list, so 60 take 60 * 43 = 2580 bytes, or 2585 with the
// outer struct length and the function number.
constexpr size_t kMaxStatistics = 60;

const uint8_t kOwnAddress[6] = {0x31, 0x22, 0x13, 0x0A, 0x1B, 0x00};

}  // namespace

AccessPoint::AccessPoint(SimState& state) : state_(state) {
  Defaults();
}

// Sets a key only when Has does not find it, so values already in the state are kept.
void AccessPoint::Defaults() {
  if (!state_.Has("ap.name")) state_.SetText("ap.name", "Quarn R 7 AP");
  if (!state_.Has("ap.settings")) state_.Set("ap.settings", ByteWriter().U16(0xFFFF).U16(1).U16(1).Take());
  if (!state_.Has("ap.password")) state_.SetText("ap.password", "0000");
  if (!state_.Has("ap.clients")) state_.Set("ap.clients", {});
  if (!state_.Has("ap.stats")) {
    const uint8_t a1[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    state_.Set("ap.stats", StatisticsRecord(a1, 4, -52, 30, 96, 754));
  }
  if (!state_.Has("ap.address")) state_.Set("ap.address", Bytes(kOwnAddress, kOwnAddress + 6));
  // LMP version and subversion, HCI version, firmware version.
  if (!state_.Has("ap.versions"))
    state_.Set("ap.versions", ByteWriter().U16(1).U16(0x0309).U16(1).U16(0x1128).Take());
}

bool AccessPoint::Save() {
  return state_.Save();
}

std::string AccessPoint::Name() const {
  return state_.GetText("ap.name");
}
std::string AccessPoint::Password() const {
  return state_.GetText("ap.password");
}

Bytes AccessPoint::StatisticsRecord(const uint8_t address[6], int16_t tx_power, int16_t field_strength,
                                    uint16_t snr, uint16_t quality, uint32_t duration) {
  // Signed values go out as 16-bit two's complement: -52 becomes 0xFFCC, on the wire CC FF.
  ByteWriter w;
  w.Raw(address, 6)
      .U16(static_cast<uint16_t>(tx_power))
      .U16(static_cast<uint16_t>(field_strength))
      .U16(snr)
      .U16(quality)
      .U32(3)        // errors received
      .U32(1)        // errors sent
      .U32(12000)    // packets received
      .U32(11800)    // packets sent
      .U32(1450000)  // bytes received
      .U32(1390000)  // bytes sent
      .U32(duration);
  return w.Take();
}

Bytes AccessPoint::Result(uint16_t function, uint16_t info, uint16_t bt_error) {
  return WithFunction(function, ByteWriter().U16(info).U16(bt_error).Take());
}

Bytes AccessPoint::WithFunction(uint16_t function, const Bytes& content) {
  return ByteWriter().U16(function).Struct(content).Take();
}

Bytes AccessPoint::DeviceInformation() const {
  Bytes versions = state_.Get("ap.versions");
  // A stored value of another length is padded with zeros or cut to 8 bytes, so the four reads
  // below cannot fail.
  versions.resize(8, 0);
  ByteReader v(versions);
  uint16_t lmp = v.U16(), lmp_sub = v.U16(), hci = v.U16(), firmware = v.U16();
  Bytes name(state_.Get("ap.name"));
  name.push_back(0);
  Bytes text = {'B', 'T', '-', 'A', 'P', 0};
  Bytes address = state_.Get("ap.address");
  address.resize(6, 0);
  ByteWriter w;
  w.U16(0).U16(0).Raw(address).Struct(name).U32(0).U32(0).U16(lmp).U16(lmp_sub).U16(0).U16(0).U16(0);
  w.Struct(text).U16(hci).U16(firmware);
  return w.Take();
}

// Info 0 means success in an answer, so it serves here to remove the entry. HandleRequest looks
// the function up before its switch, so a forced failure adds no indication either.
void AccessPoint::FailFunction(uint16_t function, uint16_t info) {
  if (info == 0) {
    failing_.erase(function);
  } else {
    failing_[function] = info;
  }
}

Bytes AccessPoint::HandleRequest(const Bytes& request, std::vector<Bytes>& indications) {
  ByteReader r(request);
  // A request too short for the function number reads as function 0 and then fails at the struct,
  // so the answer is function 0 with kInfoBadParameter.
  uint16_t function = r.U16();
  Bytes content = r.Struct();
  if (!r.ok()) return Result(function, kInfoBadParameter);
  if (auto failing = failing_.find(function); failing != failing_.end())
    return Result(function, failing->second);
  switch (function) {
    case 0:
      return Result(function, content.size() >= 2 ? 0 : kInfoBadParameter);
    case 1: {
      // Bytes 1 and 2 of the content are echoed as the opcode: 01 03 0C 00 gives the event 04 0E
      // 04 01 03 0C 00, whose last byte is status 0.
      if (content.empty()) return Result(function, kInfoBadParameter);
      // Answers every HCI command with a "command complete" event for its opcode.
      Bytes event = {0x04,
                     0x0E,
                     0x04,
                     0x01,
                     content.size() > 1 ? content[1] : uint8_t{0},
                     content.size() > 2 ? content[2] : uint8_t{0},
                     0x00};
      indications.push_back(WithFunction(1, event));
      return Result(function, 0);
    }
    case 2: {
      // The name ends at the first zero byte, which must be present with at most 248 bytes before
      // it; whatever follows it is dropped.
      auto nul = std::find(content.begin(), content.end(), 0);
      if (nul == content.end() || nul - content.begin() > static_cast<long>(kMaxName))
        return Result(function, kInfoBadParameter);
      state_.Set("ap.name", Bytes(content.begin(), nul));
      return Result(function, Save() ? 0 : kInfoBadParameter);
    }
    case 3: {
      if (content.size() < 6) return Result(function, kInfoBadParameter);
      ByteReader s(content);
      uint16_t visibility = s.U16(), accept_all = s.U16(), isdn = s.U16();
      state_.Set("ap.settings",
                 ByteWriter().U16(visibility).U16(accept_all ? 1 : 0).U16(isdn ? 1 : 0).Take());
      return Result(function, Save() ? 0 : kInfoBadParameter);
    }
    case 4: {
      ByteWriter list;
      const Bytes& stats = state_.Get("ap.stats");
      for (size_t pos = 0; pos + kStatisticsSize <= stats.size() && pos < kMaxStatistics * kStatisticsSize;
           pos += kStatisticsSize) {
        list.Struct(Bytes(stats.begin() + static_cast<long>(pos),
                          stats.begin() + static_cast<long>(pos + kStatisticsSize)));
      }
      indications.push_back(WithFunction(4, list.bytes()));
      return Result(function, 0);
    }
    case 5: {
      // At most 16 bytes are compared, and the length counts: 0000 followed by a zero byte does
      // not match the password 0000.
      std::string given(content.begin(),
                        content.begin() + static_cast<long>(std::min(content.size(), kMaxPassword)));
      return given == Password() ? Result(function, 0)
                                 : Result(function, kInfoWrongPassword, kBtErrorAuthentication);
    }
    case 6: {
      // A password is 1 to 16 letters and digits.
      const bool valid = !content.empty() && content.size() <= kMaxPassword &&
                         std::all_of(content.begin(), content.end(), [](uint8_t c) {
                           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                         });
      if (!valid) return Result(function, kInfoBadParameter);
      state_.Set("ap.password", content);
      return Result(function, Save() ? 0 : kInfoBadParameter);
    }
    case 7:
      // Success returns the table itself in place of the Info and error pair; function 9 does the
      // same with its 6 bytes of settings.
      return WithFunction(function, state_.Get("ap.clients"));
    case 8: {
      // Keeps only well-formed entries: 6 address bytes and a name struct each.
      ByteReader list(content);
      ByteWriter kept;
      // One malformed entry refuses the whole list and leaves the stored table as it was. The
      // check must sit inside the loop, because remaining() drops to 0 after a failed read and
      // would end the loop as if the list were complete. Empty content clears the table.
      while (list.remaining() > 0) {
        Bytes entry = list.Struct();
        if (!list.ok() || entry.size() < 7) return Result(function, kInfoBadParameter);
        ByteReader e(entry);
        e.Take(6);
        e.Struct();
        if (!e.ok()) return Result(function, kInfoBadParameter);
        kept.Struct(entry);
      }
      if (kept.bytes().size() > kMaxClientTable) return Result(function, kInfoBadParameter);
      state_.Set("ap.clients", kept.Take());
      return Result(function, Save() ? 0 : kInfoBadParameter);
    }
    case 9: {
      Bytes settings = state_.Get("ap.settings");
      settings.resize(6, 0);
      return WithFunction(function, settings);
    }
    case 10:
      indications.push_back(WithFunction(10, DeviceInformation()));
      return Result(function, 0);
    default:
      return Result(function, kInfoBadParameter);
  }
}

}  // namespace sim
