/*
 * Plays the device's settings, PIN, forwardings and firmware update. Handle takes one message and
 * returns what to send, in order: the answer first, then any records that belong to it. Settings
 * are changed in working_ and reach state_ under "cfg." with Commit, so a restart brings back the
 * last committed ones; PIN changes, forwardings, charge counts and update images go to state_
 * directly. Once a PIN is set, each channel must identify itself before other messages are served.
 * A restart is only requested here: the caller fetches it with TakeRestartRequest after Handle.
 */
#include "simulator/device_model.h"

#include <algorithm>
#include <ctime>

namespace sim {
namespace {

constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusBadLength = 2;
constexpr uint8_t kStatusPinMissing = 12;
constexpr uint8_t kStatusPinRejected = 13;
constexpr uint8_t kStatusPinTimeout = 14;
constexpr uint8_t kNoHandler = 0xFF;
constexpr size_t kHotDialRecord = 74;
// 100 records of 74 bytes make up the 7400 bytes of the "hotdial" block, so the three numbers must
// change together.
constexpr size_t kHotDialEntries = 100;
constexpr size_t kExtDivWrite = 44;
constexpr size_t kMaxPayload = 1022;
constexpr size_t kMaxUpdateBytes = 32u << 20;
constexpr size_t kMaxPin = 4;
constexpr size_t kMaxServedMsns = 10;
constexpr size_t kMsnField = 21;
// Least pause the exchange needs after a forwarding record before the next
// one: after an immediate forwarding 500 ms (6000 ms for an empty MSN), after
// the others 500 ms (4000 ms for an empty MSN).
constexpr int64_t kForwardingGapMs = 500, kForwardingGapEmptyFirstMs = 6000, kForwardingGapEmptyMs = 4000;
const char* const kForwardingsKey = "exch.forwardings";
const char* const kServedKey = "exch.served";

// Block names and their fixed sizes (0 = variable).
const std::vector<std::pair<std::string, size_t>> kBlocks = {
    {"msn", 250},   {"msn240", 240}, {"dialtone", 4},  {"cwtone", 4},    {"ring", 8},       {"divert", 84},
    {"clip", 16},   {"misc", 60},    {"isdnmisc", 36}, {"ringlock", 40}, {"hotdial", 7400}, {"hotblock", 800},
    {"score", 227}, {"flash4", 0},   {"pin", 0},       {"ident", 0},
};

// Clips the piece to what is there: 10 bytes from offset 8 of a 12-byte block give 4, and an
// offset at or past the end gives none.
Bytes Sub(const Bytes& b, size_t from, size_t n) {
  if (from >= b.size()) return {};
  n = std::min(n, b.size() - from);
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

void PutU16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t GetU32(const Bytes& b, size_t at) {
  // Lowest byte first. The top byte is widened before its shift, because a value of 0x80 or more
  // would run into the sign bit of an int.
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                               static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes five bytes. struct tm counts years from 1900 and months from 0, so February 2004 (104 and
// 1) is stored as 4 and 2.
void PutDate(Bytes& b, size_t at, const struct tm& when) {
  b[at] = static_cast<uint8_t>(when.tm_year % 100);
  b[at + 1] = static_cast<uint8_t>(when.tm_mon + 1);
  b[at + 2] = static_cast<uint8_t>(when.tm_mday);
  b[at + 3] = static_cast<uint8_t>(when.tm_hour);
  b[at + 4] = static_cast<uint8_t>(when.tm_min);
}

}  // namespace

const char* const DeviceModel::kDefaultIdent =
    "$Type: V!Y-V3$Subtype: ISDN$Version: 12.18.85$Date: 01.02.2004$Time: 10:00$Update: 1";

const std::vector<std::pair<std::string, size_t>>& DeviceModel::BlockSizes() {
  return kBlocks;
}

DeviceModel::DeviceModel(SimState& state, const FaultOptions& faults, DeviceOptions device)
    : state_(state), faults_(faults), device_(std::move(device)) {
  LoadWorking();
}

// Gives the factory content of a block: zeros of its fixed size, apart from the cases below. An
// unknown name gives an empty value.
Bytes DeviceModel::Default(const std::string& name) {
  for (const auto& [n, size] : kBlocks) {
    if (n != name) continue;
    Bytes b(size, 0);
    if (name == "hotdial") {
      for (size_t i = 0; i < kHotDialEntries; ++i) b[i * kHotDialRecord] = static_cast<uint8_t>(i);
    } else if (name == "score") {
      // Bytes 33 and 34 hold the year and month being counted. No year modulo 100 is 0xFF, so the
      // first charge makes AddToChargeScore start a new month.
      b[33] = 0xFF;
      b[34] = 1;
    } else if (name == "ident") {
      std::string text = kDefaultIdent;
      b.assign(text.begin(), text.end());
    } else if (name == "flash4") {
      b.assign(64, 0);
    }
    return b;
  }
  return {};
}

void DeviceModel::LoadWorking() {
  working_.clear();
  for (const auto& [name, size] : kBlocks) {
    const std::string key = "cfg." + name;
    Bytes v = state_.Has(key) ? state_.Get(key) : Default(name);
    // A stored value of the wrong length is replaced by the default, since other methods write at
    // fixed offsets and rely on the full size. Blocks listed with size 0 are taken at any length.
    if (size != 0 && v.size() != size) v = Default(name);
    working_[name] = std::move(v);
  }
}

Bytes& DeviceModel::W(const std::string& name) {
  // An unknown name would create an empty block here, so callers must pass a name from kBlocks.
  return working_[name];
}

const Bytes& DeviceModel::Block(const std::string& name) const {
  static const Bytes kEmpty;
  auto it = working_.find(name);
  return it == working_.end() ? kEmpty : it->second;
}

// The length is not checked, so a fixed-size block must be passed at its full size; the request
// and indication handlers index into it.
void DeviceModel::SetBlock(const std::string& name, Bytes value) {
  if (name == "pin") identified_ = false;  // a PIN set at the device must be given anew
  working_[name] = std::move(value);
}

bool DeviceModel::Persist() {
  return state_.Save();
}

bool DeviceModel::Commit() {
  for (const auto& [name, value] : working_) state_.Set("cfg." + name, value);
  return Persist();
}

// Drops uncommitted settings by loading the stored ones. With update_type_ at 0, update lines are
// refused until the next announcement, but image_ and update_closed_ stay as they are, so an
// update can go on after the restart.
void DeviceModel::Restart() {
  LoadWorking();
  update_type_ = 0;
  identified_ = false;
  Persist();
}

void DeviceModel::OnChannelOpened(int64_t now_ms) {
  // The PIN window in Identify is measured from this moment.
  opened_ms_ = now_ms;
  identified_ = false;
}

void DeviceModel::OnChannelClosed() {
  identified_ = false;
}

// Reading clears the request, so one request leads to one restart.
int DeviceModel::TakeRestartRequest() {
  int r = restart_ms_;
  restart_ms_ = kNoRestart;
  return r;
}

// Lets `after` messages of this code pass, then answers the next `count` with the given status:
// after 2 and count 1 spoil the third message only. A count of 0 or less removes the fault.
void DeviceModel::SetStatusFault(uint8_t code, uint8_t status, int count, int after) {
  if (count <= 0) {
    status_faults_.erase(code);
  } else {
    status_faults_[code] = {status, count, after};
  }
}

void DeviceModel::SetShortFault(uint8_t code, size_t length, int count) {
  if (count <= 0) {
    short_faults_.erase(code);
  } else {
    short_faults_[code] = {length, count};
  }
}

bool DeviceModel::SetServedMsns(const std::vector<std::string>& msns) {
  if (msns.size() > kMaxServedMsns) return false;
  Bytes all;
  for (const std::string& msn : msns) {
    // The longest MSN is 20 characters, which leaves room for a closing zero in the 21-byte field.
    if (msn.empty() || msn.size() >= kMsnField) return false;
    Bytes field = TextField(msn, kMsnField);
    all.insert(all.end(), field.begin(), field.end());
  }
  state_.Set(kServedKey, all);
  return Persist();
}

// The status leads the payload and the data follow. The whole is cut at kMaxPayload, which leaves
// at most 1021 bytes of data.
void DeviceModel::Answer(std::vector<DeviceMessage>& out, uint8_t code, uint8_t status, const Bytes& data) {
  DeviceMessage m;
  m.code = code;
  m.payload.push_back(status);
  m.payload.insert(m.payload.end(), data.begin(), data.end());
  if (m.payload.size() > kMaxPayload) m.payload.resize(kMaxPayload);
  out.push_back(std::move(m));
}

std::vector<DeviceMessage> DeviceModel::Handle(uint8_t code, const Bytes& payload, int64_t now_ms) {
  std::vector<DeviceMessage> out;
  // The top two bits give the kind of message: 0x00 request, 0x40 response, 0x80 indication, 0xC0
  // confirmation. An answer is the same code with 0x40 set, so 0x05 is answered by 0x45 and 0x85
  // by 0xC5.
  const uint8_t family = code & 0xC0;
  if (family == 0xC0) {
    ++counters_.confirmations;
    return out;
  }
  if (family == 0x40) return out;  // responses: the device sends no requests, so nothing waits for one
  if (family == 0x00) ++counters_.requests;
  const uint8_t answer = static_cast<uint8_t>(code | 0x40);
  auto fault = status_faults_.find(code);
  if (fault != status_faults_.end() && fault->second.after > 0) {
    --fault->second.after;
    fault = status_faults_.end();
  }
  if (fault != status_faults_.end()) {
    // An injected status takes the place of the handling: the message is answered but not carried
    // out.
    Answer(out, answer, fault->second.status);
    if (--fault->second.count <= 0) status_faults_.erase(fault);
  } else if (code != 0x09 && !identified_ && !Block("pin").empty()) {
    // A PIN is set and was not given on this channel.
    Answer(out, answer, kStatusPinMissing);
  } else {
    // An update runs from its first announcement through the restarts and
    // identifications between its blocks; anything else the PC turns to ends
    // it, so the next announcement starts a new image.
    if (code != 0x09 && code != 0x90 && code != 0x91) update_closed_ = true;
    if (family == 0x00) {
      HandleRequest(code, payload, now_ms, out);
    } else {
      HandleIndication(code, payload, now_ms, out);
    }
  }
  // Shortens only the first message that carries the answer's code; records that follow it keep
  // their length. The count goes down with each such answer, even if it was short enough already.
  auto cut = short_faults_.find(code);
  if (cut != short_faults_.end()) {
    for (DeviceMessage& m : out) {
      if (m.code != answer) continue;
      if (m.payload.size() > cut->second.first) m.payload.resize(cut->second.first);
      if (--cut->second.second <= 0) short_faults_.erase(cut);
      break;
    }
  }
  return out;
}

// The PIN is compared by its exact bytes and length: "12345", "1234" and a
// NUL and "1234" followed by other bytes are all a different PIN.
uint8_t DeviceModel::Identify(const Bytes& pin, int64_t now_ms) {
  // The configured faults are looked at before the stored PIN, so they act even on a device
  // without one.
  ++counters_.idents;
  const Bytes& stored = Block("pin");
  if (faults_.refuse_pin) return pin.empty() ? kStatusPinMissing : kStatusPinRejected;
  if (faults_.pin_timeout && !pin.empty()) return kStatusPinTimeout;
  if (pin.size() > kMaxPin) return kStatusPinRejected;
  if (!stored.empty()) {
    if (pin.empty()) return kStatusPinMissing;
    if (pin != stored) return kStatusPinRejected;
    // A right PIN counts only within this time after the channel was opened; a window of 0 sets no
    // limit.
    if (faults_.pin_window_ms > 0 && now_ms - opened_ms_ > faults_.pin_window_ms) return kStatusPinTimeout;
  }
  // Without a stored PIN, an empty one or any of up to four characters gets here.
  identified_ = true;
  return kStatusOk;
}

void DeviceModel::HandleRequest(uint8_t code, const Bytes& payload, int64_t now_ms,
                                std::vector<DeviceMessage>& out) {
  const uint8_t rsp = static_cast<uint8_t>(code | 0x40);
  // The payload each request takes: none, or one byte for the MSN, speed-dial
  // and flash-data requests; the identification its 0 to 4 PIN characters.
  const bool one_byte = code == 0x01 || code == 0x05 || code == 0x10;
  if (code != 0x09 && payload.size() != (one_byte ? 1u : 0u)) {
    Answer(out, rsp, kStatusBadLength);
    return;
  }
  switch (code) {
    case 0x01:
      Answer(out, rsp, kStatusOk, device_.msn_per_port ? Block("msn240") : Block("msn"));
      return;
    case 0x02:
      Answer(out, rsp, kStatusOk, Block("dialtone"));
      return;
    case 0x03:
      Answer(out, rsp, kStatusOk, Block("cwtone"));
      return;
    case 0x04:
      // The block has 8 bytes, of which this device sends the first ring_size.
      Answer(out, rsp, kStatusOk, Sub(Block("ring"), 0, device_.ring_size));
      return;
    case 0x05: {
      if (device_.hotdial_block) {
        Answer(out, rsp, kStatusOk, Block("hotblock"));
        return;
      }
      // The status goes first, then one 0x85 message for each used record. A record is used when
      // any byte after its index is not 0.
      Answer(out, rsp, kStatusOk);
      const Bytes& table = Block("hotdial");
      for (size_t i = 0; i < kHotDialEntries; ++i) {
        Bytes rec = Sub(table, i * kHotDialRecord, kHotDialRecord);
        bool used = std::any_of(rec.begin() + 1, rec.end(), [](uint8_t b) { return b != 0; });
        if (!used) continue;
        rec[0] = static_cast<uint8_t>(i);
        out.push_back({0x85, rec});
      }
      Bytes end(kHotDialRecord, 0);
      // Indices end at 99, so 0xFF cannot be a record and marks the end. It is sent for an empty
      // table too.
      end[0] = 0xFF;
      out.push_back({0x85, end});
      return;
    }
    case 0x06:
      Answer(out, rsp, kStatusOk, Block("divert"));
      return;
    case 0x07:
      Answer(out, rsp, kStatusOk, Block("clip"));
      return;
    case 0x08:
      Answer(out, rsp, kStatusOk);
      ExternalDiversionRecords(out);
      return;
    case 0x09: {
      uint8_t status = Identify(payload, now_ms);
      if (status != kStatusOk) {
        Answer(out, rsp, status);
        return;
      }
      Bytes text = Sub(Block("ident"), 0, 256);
      text.push_back(0);
      Answer(out, rsp, kStatusOk, text);
      return;
    }
    case 0x0A:
      out.push_back({rsp, Bytes{0}});
      return;
    case 0x0B: {
      // This block has its own place for the status in byte 0, so it is filled in on a copy
      // instead of going through Answer, which would put one more byte in front.
      Bytes score = Block("score");
      score[0] = kStatusOk;
      out.push_back({rsp, score});
      return;
    }
    case 0x0C:
      Answer(out, rsp, kStatusOk, Block("misc"));
      return;
    case 0x0D:
      Answer(out, rsp, kStatusOk, Block("isdnmisc"));
      return;
    case 0x0E:
      Answer(out, rsp, kStatusOk, Block("ringlock"));
      return;
    case 0x10:
      if (payload[0] != 4) {
        Answer(out, rsp, kStatusBadLength);
        return;
      }
      Answer(out, rsp, kStatusOk, Block("flash4"));
      return;
    default:
      Answer(out, rsp, kNoHandler);
      return;
  }
}

void DeviceModel::HandleIndication(uint8_t code, const Bytes& payload, int64_t now_ms,
                                   std::vector<DeviceMessage>& out) {
  const uint8_t cnf = static_cast<uint8_t>(code | 0x40);
  // Each block has one form on this device; any other is refused and changes nothing.
  auto store = [&](const char* name, size_t size) {
    ++counters_.writes;
    if (payload.size() != size) {
      Answer(out, cnf, kStatusBadLength);
      return;
    }
    // Changes the working copy alone; a restart discards it unless 0x89 with mode 1 commits it
    // before.
    Bytes& block = W(name);
    std::copy(payload.begin(), payload.end(), block.begin());
    Answer(out, cnf, kStatusOk);
  };
  switch (code) {
    case 0x81:
      if (device_.msn_per_port) {
        store("msn240", 240);
      } else {
        store("msn", 250);
      }
      return;
    case 0x82:
      store("dialtone", 4);
      return;
    case 0x83:
      store("cwtone", 4);
      return;
    case 0x84:
      // ring_size must stay within the block's 8 bytes, because store checks the payload against
      // this size and then copies it into the block.
      store("ring", device_.ring_size);
      return;
    case 0x85:
      if (device_.hotdial_block) {
        store("hotblock", 800);
        return;
      }
      ++counters_.writes;
      // Both checks keep the copy inside the table: record 99 starts at 99 * 74 = 7326 and ends at
      // 7400, the size of the block.
      if (payload.size() == kHotDialRecord && payload[0] < kHotDialEntries) {
        std::copy(payload.begin(), payload.end(), W("hotdial").begin() + payload[0] * kHotDialRecord);
        Answer(out, cnf, kStatusOk);
      } else {
        Answer(out, cnf, kStatusBadLength);
      }
      return;
    case 0x86:
      store("divert", 84);
      return;
    case 0x87:
      store("clip", 16);
      return;
    case 0x88:
      ++counters_.writes;
      if (payload.size() != kExtDivWrite || payload[0] > 2) {
        Answer(out, cnf, kStatusBadLength);
        return;
      }
      SetExternalDiversion(payload, now_ms);
      // A forwarding is saved at once and needs no commit; status 1 reports that the save failed.
      Answer(out, cnf, Persist() ? kStatusOk : 1);
      return;
    case 0x89: {
      // Mode 1 commits, 2 restores the factory settings and 3 changes the PIN. An empty payload
      // reads as mode 0 and ends as a bad length.
      uint8_t mode = payload.empty() ? 0 : payload[0];
      uint8_t status = kStatusOk;
      if (mode == 1 && payload.size() == 1) {
        ++counters_.commits;
        if (!Commit()) status = 1;
      } else if (mode == 2 && payload.size() == 1) {
        ++counters_.factory_resets;
        // The identification and the PIN are taken out before the defaults overwrite them, so they
        // survive the factory reset.
        Bytes ident = Block("ident");
        Bytes pin = Block("pin");
        for (const auto& [name, size] : kBlocks) working_[name] = Default(name);
        W("ident") = ident;
        W("pin") = pin;
        if (!Commit()) status = 1;
      } else if (mode == 3 && payload.size() == 1 + kMaxPin) {
        Bytes pin(payload.begin() + 1, payload.end());
        // The field has four bytes, and a shorter PIN ends at its first zero: '1', '2', 0, 0 gives
        // "12". Four zeros give an empty PIN, which ends the need to identify.
        pin.erase(std::find(pin.begin(), pin.end(), 0), pin.end());
        W("pin") = pin;
        // Set directly, so the new PIN outlasts a restart while other uncommitted settings are not
        // saved along with it.
        state_.Set("cfg.pin", pin);
        if (!Persist()) status = 1;
      } else {
        status = kStatusBadLength;
      }
      Answer(out, cnf, status);
      return;
    }
    case 0x8C:
      store("misc", 60);
      return;
    case 0x8D:
      store("isdnmisc", 36);
      return;
    case 0x8E:
      store("ringlock", 40);
      return;
    case 0x90: {
      uint8_t type = payload.size() == 1 ? payload[0] : 0;
      ++counters_.update_inits;
      if (type == 3) {
        // -1 makes DeviceChannel::Restart use the configured restart time.
        restart_ms_ = -1;
        Answer(out, cnf, kStatusOk);
      } else if (type == 1 || type == 4 || type == 5) {
        // The image starts empty if other traffic closed the update or the type changed. Otherwise
        // the announcement continues the stored image, as after a restart between two blocks.
        if (update_closed_ || image_.type != type) {
          state_.Set("upd." + std::to_string(type), {});
          image_ = UpdateImage{};
        }
        update_closed_ = false;
        update_type_ = type;
        state_.Set("upd.last", Bytes{type});
        Persist();
        Answer(out, cnf, kStatusOk);
      } else {
        Answer(out, cnf, kStatusBadLength);
      }
      return;
    }
    case 0x91:
      ++counters_.update_lines;
      UpdateLine(payload, out);
      return;
    default:
      Answer(out, cnf, kNoHandler);
      return;
  }
}

// The forwardings are the exchange's: kept apart from the configuration, so
// neither a commit nor a restart of the device touches them. A record with an
// empty target removes the forwarding of that kind and MSN.
void DeviceModel::SetExternalDiversion(const Bytes& payload, int64_t now_ms) {
  // A forwarding that comes too early is counted but still carried out. A negative
  // last_forwarding_ms_ means that none has come yet.
  if (last_forwarding_ms_ >= 0 && now_ms - last_forwarding_ms_ < forwarding_gap_ms_)
    ++counters_.early_forwardings;
  const bool empty_msn = payload[2] == 0;
  // The pause chosen here applies to the next record: after kind 0 with an empty MSN, one that
  // follows within 3000 ms is early, since 6000 are needed.
  forwarding_gap_ms_ = !empty_msn        ? kForwardingGapMs
                       : payload[0] == 0 ? kForwardingGapEmptyFirstMs
                                         : kForwardingGapEmptyMs;
  last_forwarding_ms_ = now_ms;
  Bytes all = state_.Get(kForwardingsKey);
  Bytes kept;
  for (size_t pos = 0; pos + kExtDivWrite <= all.size(); pos += kExtDivWrite) {
    // Compares the kind in byte 0 and the 21 MSN bytes from 2 to 22. Leaving out the match before
    // the new record is appended keeps one record for each kind and MSN.
    bool same =
        all[pos] == payload[0] && std::equal(all.begin() + static_cast<long>(pos + 2),
                                             all.begin() + static_cast<long>(pos + 23), payload.begin() + 2);
    if (!same)
      kept.insert(kept.end(), all.begin() + static_cast<long>(pos),
                  all.begin() + static_cast<long>(pos + kExtDivWrite));
  }
  if (payload[23] != 0) kept.insert(kept.end(), payload.begin(), payload.end());
  state_.Set(kForwardingsKey, std::move(kept));
}

// A forwarding set without an MSN (the probe) makes the exchange report one
// record for each MSN it serves.
void DeviceModel::ExternalDiversionRecords(std::vector<DeviceMessage>& out) const {
  const Bytes& all = state_.Get(kForwardingsKey);
  const Bytes& served = state_.Get(kServedKey);
  for (size_t pos = 0; pos + kExtDivWrite <= all.size(); pos += kExtDivWrite) {
    Bytes rec = Sub(all, pos, kExtDivWrite);
    // Records are stored with 44 bytes but reported with 48, the last four being zero.
    rec.resize(48, 0);
    if (rec[2] != 0 || served.empty()) {
      out.push_back({0xA5, rec});
      continue;
    }
    // With three served MSNs, one stored record without an MSN gives three messages that differ
    // only in bytes 2 to 22.
    for (size_t s = 0; s + kMsnField <= served.size(); s += kMsnField) {
      std::copy(served.begin() + static_cast<long>(s), served.begin() + static_cast<long>(s + kMsnField),
                rec.begin() + 2);
      out.push_back({0xA5, rec});
    }
  }
}

// Walks a record at `offset` of the image: where it belongs, and whether it
// ended its block.
void DeviceModel::Place(UpdateImage& image, const uint8_t* record, size_t offset, bool& replaced,
                        bool& block_done) {
  // A record is a length byte, a 16-bit address with the high byte first, a type and the data, so
  // it takes ll + 4 bytes.
  const uint8_t ll = record[0];
  const uint16_t address = static_cast<uint16_t>(record[1] << 8 | record[2]);
  const uint8_t type = record[3];
  // The key is built before the base moves, so an address record is filed under the base that was
  // in force when it came. The block number keeps equal addresses in different blocks apart.
  const RecordKey key{image.block, image.base, address, type};
  auto it = image.records.find(key);
  replaced = it != image.records.end();
  if (!replaced) image.records[key] = {offset, ll + 4u};
  if ((type == 2 || type == 4) && ll >= 2) {
    const uint32_t value = static_cast<uint32_t>(record[4] << 8 | record[5]);
    // Sets the base for the records that follow: a type 2 value of 0x1000 and a type 4 value of
    // 0x0001 both give 0x10000.
    image.base = type == 2 ? value << 4 : value << 16;
  }
  // An end record that is already known does not count its block a second time.
  block_done = type == 1 && !replaced;
  if (block_done) {
    ++image.block;
    image.base = 0;
  }
}

// Rebuilds the index by placing each stored record again from the start. It stops at a record that
// would run past the end of the bytes, and block_start ends up behind the last end record.
void DeviceModel::IndexUpdateImage() {
  image_ = UpdateImage{};
  image_.type = update_type_;
  const Bytes& bytes = state_.Get("upd." + std::to_string(update_type_));
  size_t pos = 0;
  while (pos + 4 <= bytes.size() && pos + bytes[pos] + 4u <= bytes.size()) {
    bool replaced = false, done = false;
    Place(image_, bytes.data() + pos, pos, replaced, done);
    image_.last_offset = pos;
    image_.last_length = bytes[pos] + 4u;
    pos += bytes[pos] + 4u;
    if (done) image_.block_start = pos;
  }
}

// Records are placed by their address: one sent again (a retry after a lost
// confirmation) replaces its first copy instead of being appended.
void DeviceModel::UpdateLine(const Bytes& record, std::vector<DeviceMessage>& out) {
  const uint8_t cnf = 0xD1;
  // Needs an announced update and a length byte that fits the record: 16 bytes of data make a
  // record of 20.
  if (update_type_ == 0 || record.size() < 4 || record.size() != static_cast<size_t>(record[0]) + 4) {
    Answer(out, cnf, kStatusBadLength);
    return;
  }
  if (image_.type != update_type_) IndexUpdateImage();
  const std::string key = "upd." + std::to_string(update_type_);
  Bytes image = state_.Get(key);
  if (image.size() + record.size() > kMaxUpdateBytes) {
    Answer(out, cnf, kStatusBadLength);
    return;
  }
  // Kept from before Place runs, because block_start moves on when the block ends and the size of
  // the block is measured from here.
  const size_t block_start = image_.block_start;
  // The last record sent again: an address record moved the base since, so
  // its key no longer finds it.
  if (image_.last_length == record.size() && image_.last_offset + record.size() <= image.size() &&
      std::equal(record.begin(), record.end(), image.begin() + static_cast<long>(image_.last_offset))) {
    // A repeat is confirmed as before, with 0xB0 again after an end record, but nothing is stored
    // and no restart is requested.
    Answer(out, cnf, kStatusOk);
    if (record[3] == 1) out.push_back({0xB0, Bytes{0}});
    return;
  }
  const RecordKey rkey{image_.block, image_.base, static_cast<uint16_t>(record[1] << 8 | record[2]),
                       record[3]};
  auto first = image_.records.find(rkey);
  bool replaced = false, done = false;
  if (first != image_.records.end()) {
    // Copied by value, because IndexUpdateImage below throws away the map that `first` points
    // into.
    const auto [offset, length] = first->second;
    image.erase(image.begin() + static_cast<long>(offset),
                image.begin() + static_cast<long>(offset + length));
    image.insert(image.begin() + static_cast<long>(offset), record.begin(), record.end());
    // Stored before the index is rebuilt, since IndexUpdateImage reads the image from state_.
    state_.Set(key, std::move(image));
    if (length != record.size()) IndexUpdateImage();  // later offsets moved
    Place(image_, record.data(), offset, replaced, done);
    image_.last_offset = offset;
  } else {
    // The size before the append is the offset at which the record will stand.
    Place(image_, record.data(), image.size(), replaced, done);
    image_.last_offset = image.size();
    image.insert(image.end(), record.begin(), record.end());
    state_.Set(key, std::move(image));
  }
  image_.last_length = record.size();
  if (done) image_.block_start = state_.Get(key).size();
  Answer(out, cnf, kStatusOk);
  if (record[3] == 1) {  // end record: the block is complete
    // Lines change state_ without saving it; the save comes with the end record.
    Persist();
    out.push_back({0xB0, Bytes{0}});
    if (done && (update_type_ == 1 || update_type_ == 5)) {
      const size_t block_bytes = state_.Get(key).size() - block_start;
      // Without a set time the pause grows with the block: 150000 bytes hold two full units of
      // 65536, so (2 + 1) * 2 + 6 = 12 seconds.
      restart_ms_ = device_.update_restart_ms >= 0
                        ? device_.update_restart_ms
                        : static_cast<int>((block_bytes / 65536 + 1) * 2 + 6) * 1000;
      if (update_type_ == 1 && !device_.updated_version.empty()) {
        std::string ident(Block("ident").begin(), Block("ident").end());
        const std::string tag = "$Version: ";
        const size_t at = ident.find(tag);
        if (at != std::string::npos) {
          const size_t from = at + tag.size();
          // Replaces the text between the tag and the next '$', so the fields after the version
          // stay as they are.
          ident.replace(from, ident.find('$', from) - from, device_.updated_version);
          // Goes to state_ alone, so the old version is reported until Restart loads the blocks
          // again and saves them.
          state_.Set("cfg.ident", Bytes(ident.begin(), ident.end()));
        }
      }
    }
  }
}

Bytes DeviceModel::ChargeRecord(uint8_t port, const std::string& number, uint16_t units, uint16_t seconds,
                                uint8_t msn_plus_one, bool caller_list, const struct tm& when) {
  // The number takes bytes 1 to 32, units and seconds two bytes each from 33 and 35, and the date
  // 39 to 43, which fills the 44 bytes exactly.
  Bytes b(44, 0);
  b[0] = port;
  Bytes n = TextField(number, 32);
  std::copy(n.begin(), n.end(), b.begin() + 1);
  PutU16(b, 33, units);
  PutU16(b, 35, seconds);
  b[37] = msn_plus_one;
  b[38] = caller_list ? 1 : 0;
  PutDate(b, 39, when);
  return b;
}

Bytes DeviceModel::StatusRecord(const uint8_t states[4], const std::string& number, const struct tm& when) {
  Bytes b(97, 0);
  for (int p = 0; p < 4; ++p) {
    b[8 + static_cast<size_t>(p)] = states[p];
    if (states[p] != 0) {
      Bytes n = TextField(number, 20);
      // Each port has 20 bytes from offset 12 on: port 3 starts at 72 and ends just before the
      // date at 92. Every port with a state other than 0 gets the same number.
      std::copy(n.begin(), n.end(), b.begin() + 12 + 20 * p);
    }
  }
  PutDate(b, 92, when);
  return b;
}

Bytes DeviceModel::ExternalDiversionRecord(uint8_t kind, const std::string& msn, const std::string& target) {
  Bytes b(48, 0);
  b[0] = kind;
  Bytes m = TextField(msn, 20), t = TextField(target, 20);
  // MSN and target stand at 2 and 23, the same places as in the records that SetExternalDiversion
  // stores.
  std::copy(m.begin(), m.end(), b.begin() + 2);
  std::copy(t.begin(), t.end(), b.begin() + 23);
  return b;
}

void DeviceModel::AddToChargeScore(uint8_t port, uint16_t units, const struct tm& when) {
  // The block has counters for ports 0 and 1 only.
  if (port > 1) return;
  Bytes& s = W("score");
  uint8_t year = static_cast<uint8_t>(when.tm_year % 100);
  uint8_t month = static_cast<uint8_t>(when.tm_mon + 1);
  if (s[33] != year || s[34] != month) {
    // A new month clears the running counts of both ports, not just that of the port being
    // charged.
    PutU32(s, 17, 0);
    PutU32(s, 21, 0);
    s[33] = year;
    s[34] = month;
  }
  const size_t current = 17 + 4u * port;
  PutU32(s, current, GetU32(s, current) + units);
  // Each port has twelve monthly counts of 4 bytes: port 0 from 35 up to 83, where port 1 begins.
  // March (tm_mon 2) on port 1 is at 83 + 8 = 91.
  const size_t monthly = (port == 0 ? 35u : 83u) + 4u * static_cast<size_t>(when.tm_mon);
  PutU32(s, monthly, GetU32(s, monthly) + units);
  // Stored and saved at once, so charges outlast a restart without a commit.
  state_.Set("cfg.score", s);
  Persist();
}

}  // namespace sim
