// The text control interface of quarn-sim: one command a line, one answer a
// line ("OK ..." or "ERR ..."). The command list is in the usage text.
#include <charconv>
#include <ctime>
#include <sstream>
#include <vector>

#include "simulator/simulator.h"

namespace sim {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// Takes a whole decimal number only: "12x", "+5" and an empty string fail. A number outside lo to
// hi has already been written to out when this returns false, so callers must not use out then.
bool Int(const std::string& s, long lo, long hi, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

// Needs exactly two hex digits, such as A3; "3" or "A3B0" fails and leaves out unchanged.
bool HexByte(const std::string& s, uint8_t& out) {
  Bytes b;
  if (!FromHex(s, b) || b.size() != 1) return false;
  out = b[0];
  return true;
}

struct tm Now() {
  time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  return local;
}

}  // namespace

// Tries the forms in order: status or short by name, bt with exactly four words, then NAME VALUE.
// A bt command of three words therefore ends as an unknown fault.
std::string Simulator::ExecuteFault(const std::vector<std::string>& w) {
  if (w.size() >= 2 && (w[1] == "status" || w[1] == "short")) {
    uint8_t code = 0;
    long value = 0, count = 1, after = 0;
    const bool status = w[1] == "status";
    // The word counts come first, so the later indexes exist. Status takes 4 to 6 words and short
    // 4 or 5, with N defaulting to 1 and AFTER to 0. A code with bit 0x40 set is refused: 23
    // passes, 63 does not.
    if (w.size() < 4 || w.size() > (status ? 6u : 5u) || !HexByte(w[2], code) || (code & 0x40) != 0 ||
        !Int(w[3], 0, status ? 255 : 1023, value) || (w.size() >= 5 && !Int(w[4], 0, 1000000, count)) ||
        (w.size() == 6 && !Int(w[5], 0, 1000000, after)))
      return status ? "ERR fault status CODE S [N [AFTER]]" : "ERR fault short CODE LEN [N]";
    if (status) {
      model_->SetStatusFault(code, static_cast<uint8_t>(value), static_cast<int>(count),
                             static_cast<int>(after));
    } else {
      model_->SetShortFault(code, static_cast<size_t>(value), static_cast<int>(count));
    }
    return "OK";
  }
  if (w.size() == 4 && w[1] == "bt") {
    long function = 0;
    Bytes info;
    if (!Int(w[2], 0, 10, function) || !FromHex(w[3], info) || info.size() != 2)
      return "ERR fault bt FUNCTION INFO";
    // The two bytes are read high byte first, as the number is written: 2007 becomes 0x2007. Info
    // 0000 ends the forced failure.
    ap_->FailFunction(static_cast<uint16_t>(function), static_cast<uint16_t>((info[0] << 8) | info[1]));
    return "OK";
  }
  if (w.size() != 3) return "ERR fault NAME VALUE";
  FaultOptions& f = options_.faults;
  bool* flag = w[1] == "silent"        ? &f.silent
               : w[1] == "refuse-pin"  ? &f.refuse_pin
               : w[1] == "pin-timeout" ? &f.pin_timeout
                                       : nullptr;
  if (flag) {
    if (w[2] != "on" && w[2] != "off") return "ERR on or off";
    *flag = w[2] == "on";
    return "OK";
  }
  long v = 0;
  int* target = nullptr;
  // The upper bound for targets that set none of their own. The largest bound, 86400000 (one day
  // in milliseconds), still fits an int, so the cast below loses nothing.
  long hi = 100;
  if (w[1] == "drop")
    target = &f.drop;
  else if (w[1] == "corrupt")
    target = &f.corrupt;
  else if (w[1] == "delay")
    target = &f.delay;
  else if (w[1] == "duplicate")
    target = &f.duplicate;
  else if (w[1] == "delay-ms")
    target = &f.delay_ms, hi = 600000;
  else if (w[1] == "pin-window")
    target = &f.pin_window_ms, hi = 86400000;
  else if (w[1] == "restart-ms")
    target = &f.restart_ms, hi = 600000;
  if (!target) return "ERR unknown fault " + w[1];
  // Checked before the store, so a bad value leaves the old setting in force.
  if (!Int(w[2], 0, hi, v)) return "ERR bad value";
  *target = static_cast<int>(v);
  return "OK";
}

// The first word picks the command, and each branch returns its own answer, so a line that matches
// none falls through to the last return. The numbers a to d start at 0, which stands in for
// arguments left out.
std::string Simulator::Execute(const std::string& line) {
  std::vector<std::string> w = Words(line);
  if (w.empty()) return "ERR empty command";
  const std::string& cmd = w[0];
  long a = 0, b = 0, c = 0, d = 0;
  if (cmd == "ping") return "OK pong";
  if (cmd == "quit") {
    Stop();
    return "OK bye";
  }
  if (cmd == "save") return state_.Save() ? "OK" : "ERR cannot write the state file";
  if (cmd == "channel") {
    // A call takes precedence over the open channel, and a restart is reported only when the
    // channel is not open.
    if (controller_->CallUp()) return "OK call";
    return controller_->ChannelOpen() ? "OK open" : (channel_->Restarting() ? "OK restarting" : "OK closed");
  }
  if (cmd == "counters") {
    const ChannelCounters& ch = channel_->counters();
    const ControllerCounters& co = controller_->counters();
    const DeviceCounters& dv = model_->counters();
    std::ostringstream o;
    o << "OK frames_in=" << ch.frames_in << " bad_frames_in=" << ch.bad_frames_in
      << " frames_out=" << ch.frames_out << " dropped=" << ch.dropped << " corrupted=" << ch.corrupted
      << " delayed=" << ch.delayed << " duplicated=" << ch.duplicated << " restarts=" << ch.restarts
      << " listens=" << co.listens << " cip_mask=" << co.last_cip_mask << " infos=" << co.infos
      << " facilities=" << co.facilities << " opens=" << co.channel_opens << " closes=" << co.channel_closes
      << " data=" << co.data_requests << " bt=" << co.bt_requests << " calls=" << co.calls
      << " requests=" << dv.requests << " writes=" << dv.writes << " idents=" << dv.idents
      << " commits=" << dv.commits << " factory_resets=" << dv.factory_resets
      << " update_inits=" << dv.update_inits << " update_lines=" << dv.update_lines
      << " confirmations=" << dv.confirmations << " resent=" << ch.resent
      << " confirm_faults=" << ch.confirm_faults << " early_forwardings=" << dv.early_forwardings;
    return o.str();
  }
  if (cmd == "confirms") {
    std::string out = "OK";
    for (const std::string& entry : channel_->confirms()) out += " " + entry;
    return out;
  }
  if (cmd == "served") {
    // Without arguments this passes an empty list.
    if (!model_->SetServedMsns(std::vector<std::string>(w.begin() + 1, w.end())))
      return "ERR served MSN... (at most 10 of at most 20 characters)";
    return "OK";
  }
  if (cmd == "ind") {
    uint8_t code = 0;
    Bytes payload;
    // The payload is a single word, since Words splits at blanks: A0 0102 is accepted, A0 01 02 is
    // one word too many. Without HEX the payload stays empty.
    if (w.size() < 2 || w.size() > 3 || !HexByte(w[1], code) || (w.size() == 3 && !FromHex(w[2], payload)) ||
        payload.size() > 1022)
      return "ERR ind CODE [HEX]";
    return channel_->SendMessage(code, payload) ? "OK" : "ERR no channel";
  }
  if (cmd == "charge" || cmd == "caller") {
    const bool charge = cmd == "charge";
    // The word count without the optional MSN, and so also the index of the MSN: w[5] for charge,
    // w[3] for caller. It is a number from 0 to 10, and d stays 0 when it is missing.
    const size_t fixed = charge ? 5 : 3;
    if (w.size() < fixed || w.size() > fixed + 1 || !Int(w[1], 0, 3, a) ||
        (charge && (!Int(w[3], 0, 65535, b) || !Int(w[4], 0, 65535, c))) ||
        (w.size() == fixed + 1 && !Int(w[fixed], 0, 10, d)))
      return charge ? "ERR charge PORT NUMBER UNITS SECONDS [MSN]" : "ERR caller PORT NUMBER [MSN]";
    struct tm now = Now();
    Bytes rec = DeviceModel::ChargeRecord(static_cast<uint8_t>(a), w[2], static_cast<uint16_t>(b),
                                          static_cast<uint16_t>(c), static_cast<uint8_t>(d), !charge, now);
    // The score is raised before sending, so the units count even when the answer is "ERR no
    // channel". The record and the score share one time, so they cannot fall on different days.
    if (charge) model_->AddToChargeScore(static_cast<uint8_t>(a), static_cast<uint16_t>(b), now);
    return channel_->SendMessage(0xA3, rec) ? "OK" : "ERR no channel";
  }
  if (cmd == "status") {
    uint8_t states[4];
    if (w.size() < 5 || w.size() > 6) return "ERR status S0 S1 S2 S3 [NUMBER]";
    for (int i = 0; i < 4; ++i) {
      if (!Int(w[1 + static_cast<size_t>(i)], 0, 255, a)) return "ERR bad state";
      states[i] = static_cast<uint8_t>(a);
    }
    Bytes rec = DeviceModel::StatusRecord(states, w.size() == 6 ? w[5] : "", Now());
    return channel_->SendMessage(0xA0, rec) ? "OK" : "ERR no channel";
  }
  if (cmd == "extdiv") {
    if (w.size() < 3 || w.size() > 4 || !Int(w[1], 0, 2, a)) return "ERR extdiv KIND MSN [TARGET]";
    Bytes rec =
        DeviceModel::ExternalDiversionRecord(static_cast<uint8_t>(a), w[2], w.size() == 4 ? w[3] : "");
    return channel_->SendMessage(0xA5, rec) ? "OK" : "ERR no channel";
  }
  if (cmd == "restart") {
    channel_->Restart();
    return "OK";
  }
  if (cmd == "bt") {
    Bytes data;
    if (w.size() != 2 || !FromHex(w[1], data)) return "ERR bt HEX";
    controller_->BroadcastBluetooth(data);
    return "OK";
  }
  if (cmd == "fault") return ExecuteFault(w);
  if (cmd == "ident" || cmd == "pin") {
    // Taken from the raw line, because Words would lose blanks. One blank after the command is
    // dropped and the rest belongs to the text: "pin" with two blanks and 12 gives a blank and 12,
    // three characters. The command alone stores an empty text.
    std::string text = line.substr(line.find(cmd) + cmd.size());
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    if (cmd == "pin" && text.size() > 4) return "ERR a PIN has at most 4 characters";
    if (text.size() > 256) return "ERR too long";
    Bytes v(text.begin(), text.end());
    // The model and the state must be set together: get reads cfg. keys from the model, while Save
    // writes the state.
    model_->SetBlock(cmd, v);
    state_.Set("cfg." + cmd, v);
    return state_.Save() ? "OK" : "ERR cannot write the state file";
  }
  if (cmd == "keys") {
    std::string out = "OK";
    for (const auto& [key, value] : state_.values()) out += " " + key;
    return out;
  }
  if (cmd == "get") {
    if (w.size() != 2) return "ERR get KEY";
    // The prefix is 4 characters long, so cfg.pin asks the model for block pin. Other keys come
    // from the state.
    if (w[1].rfind("cfg.", 0) == 0) return "OK " + ToHex(model_->Block(w[1].substr(4)));
    if (!state_.Has(w[1])) return "ERR no such key";
    return "OK " + ToHex(state_.Get(w[1]));
  }
  if (cmd == "set") {
    Bytes v;
    if (w.size() < 2 || w.size() > 3 || !SimState::ValidKey(w[1]) || (w.size() == 3 && !FromHex(w[2], v)))
      return "ERR set KEY [HEX]";
    if (w[1].rfind("cfg.", 0) == 0) {
      const std::string name = w[1].substr(4);
      for (const auto& [block, size] : DeviceModel::BlockSizes()) {
        if (block != name) continue;
        // Size 0 marks a block without a fixed length. For the others an omitted HEX counts as 0
        // bytes and is refused, before the model or the state has changed.
        if (size != 0 && v.size() != size) return "ERR " + name + " takes " + std::to_string(size) + " bytes";
        model_->SetBlock(name, v);
        state_.Set(w[1], v);
        return state_.Save() ? "OK" : "ERR cannot write the state file";
      }
      return "ERR no such block";
    }
    // Keys outside cfg. are stored without a length check, and an omitted HEX stores an empty
    // value.
    state_.Set(w[1], v);
    return state_.Save() ? "OK" : "ERR cannot write the state file";
  }
  return "ERR unknown command " + cmd;
}

}  // namespace sim
