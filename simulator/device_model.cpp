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
constexpr size_t kHotDialEntries = 100;
constexpr size_t kExtDivWrite = 44;
constexpr size_t kMaxPayload = 1022;
constexpr size_t kMaxUpdateBytes = 32u << 20;

// Block names and their fixed sizes (0 = variable).
const std::vector<std::pair<std::string, size_t>> kBlocks = {
    {"msn", 250},    {"msn240", 240},   {"msnform", 1}, {"dialtone", 4},  {"cwtone", 4},
    {"ring", 8},     {"divert", 84},    {"clip", 16},   {"misc", 60},     {"isdnmisc", 36},
    {"ringlock", 40}, {"hotdial", 7400}, {"hotblock", 800}, {"hotmode", 1}, {"extdiv", 0},
    {"score", 227},  {"flash4", 0},     {"pin", 0},     {"ident", 0},
};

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
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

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

const std::vector<std::pair<std::string, size_t>>& DeviceModel::BlockSizes() { return kBlocks; }

DeviceModel::DeviceModel(SimState& state, const FaultOptions& faults) : state_(state), faults_(faults) {
  LoadWorking();
}

Bytes DeviceModel::Default(const std::string& name) {
  for (const auto& [n, size] : kBlocks) {
    if (n != name) continue;
    Bytes b(size, 0);
    if (name == "hotdial") {
      for (size_t i = 0; i < kHotDialEntries; ++i) b[i * kHotDialRecord] = static_cast<uint8_t>(i);
    } else if (name == "score") {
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
    if (size != 0 && v.size() != size) v = Default(name);
    working_[name] = std::move(v);
  }
}

Bytes& DeviceModel::W(const std::string& name) { return working_[name]; }

const Bytes& DeviceModel::Block(const std::string& name) const {
  static const Bytes kEmpty;
  auto it = working_.find(name);
  return it == working_.end() ? kEmpty : it->second;
}

void DeviceModel::SetBlock(const std::string& name, Bytes value) { working_[name] = std::move(value); }

bool DeviceModel::Persist() { return state_.Save(); }

bool DeviceModel::Commit() {
  for (const auto& [name, value] : working_) state_.Set("cfg." + name, value);
  return Persist();
}

void DeviceModel::Restart() {
  LoadWorking();
  update_type_ = 0;
  Persist();
}

void DeviceModel::OnChannelOpened(int64_t now_ms) { opened_ms_ = now_ms; }

bool DeviceModel::TakeRestartRequest() {
  bool r = restart_requested_;
  restart_requested_ = false;
  return r;
}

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
  switch (code & 0xC0) {
    case 0x00:
      ++counters_.requests;
      HandleRequest(code, payload, now_ms, out);
      break;
    case 0x80:
      HandleIndication(code, payload, out);
      break;
    case 0xC0:
      ++counters_.confirmations;
      break;
    default:  // responses: the device sends no requests, so nothing waits for one
      break;
  }
  return out;
}

uint8_t DeviceModel::Identify(const Bytes& pin, int64_t now_ms) {
  ++counters_.idents;
  std::string given(pin.begin(), pin.end());
  given = given.substr(0, given.find('\0'));
  const Bytes& stored_bytes = Block("pin");
  std::string stored(stored_bytes.begin(), stored_bytes.end());
  stored = stored.substr(0, stored.find('\0'));
  if (faults_.refuse_pin) return given.empty() ? kStatusPinMissing : kStatusPinRejected;
  if (faults_.pin_timeout && !given.empty()) return kStatusPinTimeout;
  if (stored.empty()) return kStatusOk;
  if (given.empty()) return identified_ ? kStatusOk : kStatusPinMissing;
  if (given != stored) return kStatusPinRejected;
  if (faults_.pin_window_ms > 0 && now_ms - opened_ms_ > faults_.pin_window_ms) return kStatusPinTimeout;
  identified_ = true;
  return kStatusOk;
}

void DeviceModel::HandleRequest(uint8_t code, const Bytes& payload, int64_t now_ms,
                                std::vector<DeviceMessage>& out) {
  const uint8_t rsp = static_cast<uint8_t>(code | 0x40);
  switch (code) {
    case 0x01:
      if (Block("msnform").at(0) == 1) {
        Answer(out, rsp, kStatusOk, Block("msn240"));
      } else {
        Answer(out, rsp, kStatusOk, Block("msn"));
      }
      return;
    case 0x02: Answer(out, rsp, kStatusOk, Block("dialtone")); return;
    case 0x03: Answer(out, rsp, kStatusOk, Block("cwtone")); return;
    case 0x04: Answer(out, rsp, kStatusOk, Block("ring")); return;
    case 0x05: {
      if (Block("hotmode").at(0) == 1) {
        Answer(out, rsp, kStatusOk, Block("hotblock"));
        return;
      }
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
      end[0] = 0xFF;
      out.push_back({0x85, end});
      return;
    }
    case 0x06: Answer(out, rsp, kStatusOk, Block("divert")); return;
    case 0x07: Answer(out, rsp, kStatusOk, Block("clip")); return;
    case 0x08: {
      Answer(out, rsp, kStatusOk);
      const Bytes& all = Block("extdiv");
      for (size_t pos = 0; pos + kExtDivWrite <= all.size(); pos += kExtDivWrite) {
        Bytes rec = Sub(all, pos, kExtDivWrite);
        rec.resize(48, 0);
        out.push_back({0xA5, rec});
      }
      return;
    }
    case 0x09: {
      uint8_t status = Identify(Sub(payload, 0, 4), now_ms);
      if (status != kStatusOk) {
        Answer(out, rsp, status);
        return;
      }
      Bytes text = Sub(Block("ident"), 0, 256);
      text.push_back(0);
      Answer(out, rsp, kStatusOk, text);
      return;
    }
    case 0x0A: out.push_back({rsp, Bytes{0}}); return;
    case 0x0B: {
      Bytes score = Block("score");
      score[0] = kStatusOk;
      out.push_back({rsp, score});
      return;
    }
    case 0x0C: Answer(out, rsp, kStatusOk, Block("misc")); return;
    case 0x0D: Answer(out, rsp, kStatusOk, Block("isdnmisc")); return;
    case 0x0E: Answer(out, rsp, kStatusOk, Block("ringlock")); return;
    case 0x10: {
      uint8_t selector = payload.empty() ? 0 : payload[0];
      if (selector != 4) {
        Answer(out, rsp, kStatusBadLength);
        return;
      }
      Answer(out, rsp, kStatusOk, Block("flash4"));
      return;
    }
    default:
      Answer(out, rsp, kNoHandler);
      return;
  }
}

void DeviceModel::HandleIndication(uint8_t code, const Bytes& payload, std::vector<DeviceMessage>& out) {
  const uint8_t cnf = static_cast<uint8_t>(code | 0x40);
  auto store = [&](const char* name, size_t size) {
    ++counters_.writes;
    if (payload.size() != size) {
      Answer(out, cnf, kStatusBadLength);
      return;
    }
    W(name) = payload;
    Answer(out, cnf, kStatusOk);
  };
  switch (code) {
    case 0x81:
      ++counters_.writes;
      if (payload.size() == 250) {
        W("msn") = payload;
        W("msnform") = Bytes{0};
      } else if (payload.size() == 240) {
        W("msn240") = payload;
        W("msnform") = Bytes{1};
      } else {
        Answer(out, cnf, kStatusBadLength);
        return;
      }
      Answer(out, cnf, kStatusOk);
      return;
    case 0x82: store("dialtone", 4); return;
    case 0x83: store("cwtone", 4); return;
    case 0x84:
      if (payload.size() == 4) {
        ++counters_.writes;
        std::copy(payload.begin(), payload.end(), W("ring").begin());
        Answer(out, cnf, kStatusOk);
        return;
      }
      store("ring", 8);
      return;
    case 0x85:
      ++counters_.writes;
      if (payload.size() == 800) {
        W("hotblock") = payload;
        Answer(out, cnf, kStatusOk);
      } else if (payload.size() == kHotDialRecord && payload[0] < kHotDialEntries) {
        std::copy(payload.begin(), payload.end(), W("hotdial").begin() + payload[0] * kHotDialRecord);
        Answer(out, cnf, kStatusOk);
      } else {
        Answer(out, cnf, kStatusBadLength);
      }
      return;
    case 0x86: store("divert", 84); return;
    case 0x87: store("clip", 16); return;
    case 0x88: {
      ++counters_.writes;
      if (payload.size() != kExtDivWrite || payload[0] > 2) {
        Answer(out, cnf, kStatusBadLength);
        return;
      }
      Bytes& all = W("extdiv");
      Bytes kept;
      for (size_t pos = 0; pos + kExtDivWrite <= all.size(); pos += kExtDivWrite) {
        bool same = all[pos] == payload[0] &&
                    std::equal(all.begin() + static_cast<long>(pos + 2), all.begin() + static_cast<long>(pos + 23),
                               payload.begin() + 2);
        if (!same) kept.insert(kept.end(), all.begin() + static_cast<long>(pos),
                               all.begin() + static_cast<long>(pos + kExtDivWrite));
      }
      if (payload[23] != 0) kept.insert(kept.end(), payload.begin(), payload.end());
      all = std::move(kept);
      Answer(out, cnf, kStatusOk);
      return;
    }
    case 0x89: {
      uint8_t mode = payload.empty() ? 0 : payload[0];
      uint8_t status = kStatusOk;
      if (mode == 1) {
        ++counters_.commits;
        if (!Commit()) status = 1;
      } else if (mode == 2) {
        ++counters_.factory_resets;
        Bytes ident = Block("ident");
        Bytes pin = Block("pin");
        for (const auto& [name, size] : kBlocks) working_[name] = Default(name);
        W("ident") = ident;
        W("pin") = pin;
        if (!Commit()) status = 1;
      } else if (mode == 3 && payload.size() == 5) {
        Bytes pin(payload.begin() + 1, payload.end());
        pin.erase(std::find(pin.begin(), pin.end(), 0), pin.end());
        W("pin") = pin;
        state_.Set("cfg.pin", pin);
        if (!Persist()) status = 1;
      } else {
        status = kStatusBadLength;
      }
      Answer(out, cnf, status);
      return;
    }
    case 0x8C: store("misc", 60); return;
    case 0x8D: store("isdnmisc", 36); return;
    case 0x8E: store("ringlock", 40); return;
    case 0x90: {
      uint8_t type = payload.empty() ? 0 : payload[0];
      ++counters_.update_inits;
      if (type == 3) {
        restart_requested_ = true;
        Answer(out, cnf, kStatusOk);
      } else if (type == 1 || type == 4 || type == 5) {
        if (update_type_ != type) state_.Set("upd." + std::to_string(type), {});
        update_type_ = type;
        state_.Set("upd.last", Bytes{type});
        Persist();
        Answer(out, cnf, kStatusOk);
      } else {
        Answer(out, cnf, kStatusBadLength);
      }
      return;
    }
    case 0x91: {
      ++counters_.update_lines;
      if (update_type_ == 0 || payload.size() < 4 || payload.size() != static_cast<size_t>(payload[0]) + 4) {
        Answer(out, cnf, kStatusBadLength);
        return;
      }
      const std::string key = "upd." + std::to_string(update_type_);
      Bytes data = state_.Get(key);
      if (data.size() + payload.size() > kMaxUpdateBytes) {
        Answer(out, cnf, kStatusBadLength);
        return;
      }
      data.insert(data.end(), payload.begin(), payload.end());
      state_.Set(key, std::move(data));
      Answer(out, cnf, kStatusOk);
      if (payload[3] == 1) {  // end record: the block is complete
        Persist();
        out.push_back({0xB0, Bytes{0}});
      }
      return;
    }
    default:
      Answer(out, cnf, kNoHandler);
      return;
  }
}

Bytes DeviceModel::ChargeRecord(uint8_t port, const std::string& number, uint16_t units, uint16_t seconds,
                                uint8_t msn_plus_one, bool caller_list, const struct tm& when) {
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
  std::copy(m.begin(), m.end(), b.begin() + 2);
  std::copy(t.begin(), t.end(), b.begin() + 23);
  return b;
}

void DeviceModel::AddToChargeScore(uint8_t port, uint16_t units, const struct tm& when) {
  if (port > 1) return;
  Bytes& s = W("score");
  uint8_t year = static_cast<uint8_t>(when.tm_year % 100);
  uint8_t month = static_cast<uint8_t>(when.tm_mon + 1);
  if (s[33] != year || s[34] != month) {
    PutU32(s, 17, 0);
    PutU32(s, 21, 0);
    s[33] = year;
    s[34] = month;
  }
  const size_t current = 17 + 4u * port;
  PutU32(s, current, GetU32(s, current) + units);
  const size_t monthly = (port == 0 ? 35u : 83u) + 4u * static_cast<size_t>(when.tm_mon);
  PutU32(s, monthly, GetU32(s, monthly) + units);
  state_.Set("cfg.score", s);
  Persist();
}

}  // namespace sim
