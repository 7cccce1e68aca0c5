/*
 * Acts as a CAPI application on libcapi20 and runs the device's framed messages over it. Register
 * comes first, since the other calls use the application id it obtains. Put and Get move single
 * CAPI messages; Consume acknowledges those that carry device bytes, feeds the bytes to the frame
 * codec and keeps the rest in other_. WaitFor searches other_ for confirmations and indications,
 * while TakeDeviceMessage hands out decoded messages from device_. Both read from the same
 * connection, so each also stores what the other will need.
 */
#include "capi_test_client.h"

#include <sys/time.h>

#include <chrono>
#include <cstring>

namespace simtest {
namespace {

using sim::ByteReader;
using sim::Bytes;
using sim::ByteWriter;
using sim::CapiMessage;
namespace capi = sim::capi;

// A steady clock keeps the deadlines unaffected when the system time is changed.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Bytes Manufacturer(uint32_t function, const Bytes& data, uint32_t controller = 1) {
  return ByteWriter().U32(controller).Raw(capi::kMakerId, 4).U32(0).U32(function).Struct(data).Take();
}

}  // namespace

CapiTestClient::~CapiTestClient() {
  if (appl_ != 0) capi20_release(appl_);
}

unsigned CapiTestClient::Register() {
  codec_.ReleaseChannel(0);
  codec_.ClaimChannel(0);
  return capi20_register(2, 7, 2048, &appl_);
}

unsigned CapiTestClient::Put(uint8_t command, uint8_t subcommand, const Bytes& params, uint16_t number) {
  CapiMessage m;
  m.appl = static_cast<uint16_t>(appl_);
  m.command = command;
  m.subcommand = subcommand;
  // Number 0 asks for the next free number; responses pass the number of the indication they
  // answer.
  m.number = number != 0 ? number : number_++;
  m.params = params;
  Bytes msg = sim::EncodeCapiMessage(m);
  // libcapi20's remote transport reads two bytes past the message and copies
  // DATA_B3 data behind it, into the caller's buffer.
  msg.resize(msg.size() + 2 + 2048, 0);
  return capi20_put_message(appl_, msg.data());
}

// The message carries the address of data, not its bytes, so data must stay alive at least until
// the put returns. The 32-bit pointer field is left 0 and the address follows in 64 bits at the
// end.
unsigned CapiTestClient::PutDataB3(uint32_t ncci, const Bytes& data, uint16_t handle) {
  uint64_t pointer = reinterpret_cast<uintptr_t>(data.data());
  return Put(capi::kDataB3, capi::kReq,
             ByteWriter()
                 .U32(ncci)
                 .U32(0)
                 .U16(static_cast<uint16_t>(data.size()))
                 .U16(handle)
                 .U16(0)
                 .U64(pointer)
                 .Take());
}

// Returns false on a timeout, a library error or an unparseable message alike, so callers loop
// against a deadline of their own. A timeout of 1500 becomes 1 s and 500000 µs.
bool CapiTestClient::Get(CapiMessage& out, int timeout_ms) {
  struct timeval tv {
    timeout_ms / 1000, (timeout_ms % 1000) * 1000
  };
  if (capi20_waitformessage(appl_, &tv) != CapiNoError) return false;
  unsigned char* msg = nullptr;
  if (capi20_get_message(appl_, &msg) != CapiNoError || !msg) return false;
  size_t len = static_cast<size_t>(msg[0] | msg[1] << 8);
  if (!sim::ParseCapiMessage(msg, len, out)) return false;
  // The fields read below take 4 + 4 + 2 + 2 + 2 + 8 = 22 bytes; a shorter message has no 64-bit
  // pointer. The data is copied here because the block may be reused once Consume has sent the
  // response.
  if (out.command == capi::kDataB3 && out.subcommand == capi::kInd && out.params.size() >= 22) {
    ByteReader r(out.params);
    r.U32();
    r.U32();
    uint16_t n = r.U16();
    r.U16();
    r.U16();
    uint64_t pointer = r.U64();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(pointer));
    out.data.assign(p, p + n);
  }
  return true;
}

void CapiTestClient::Feed(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* message = nullptr;
    uint32_t length = 0;
    if (codec_.DecodeByte(0, p[i], &message, &length) == CFrameCodec::kDecodeMessage && length >= 2) {
      device_.push_back({message[1], Bytes(message + 2, message + length)});
      const uint8_t code = message[1];
      // Codes 0x80 to 0xBF except 0xB0 are queued for confirmation: 0x85 & 0xC0 is 0x80 and
      // counts, 0xC5 gives 0xC0 and does not.
      if (auto_confirm_ && (code & 0xC0) == 0x80 && code != 0xB0) to_confirm_.push_back(code);
    }
  }
}

void CapiTestClient::Consume(const CapiMessage& m) {
  if (m.command == capi::kManufacturer && m.subcommand == capi::kInd) {
    ByteReader r(m.params);
    r.U32();
    r.Take(4);
    uint32_t cls = r.U32();
    uint32_t function = r.U32();
    Bytes data = r.Struct();
    if (cls == 0 && function == 97) {
      Put(capi::kManufacturer, capi::kResp,
          ByteWriter().U32(1).Raw(capi::kMakerId, 4).U32(0).U32(97).U8(0).Take(), m.number);
      ByteReader d(data);
      if (d.U16() == 4) {
        uint8_t n = d.U8();
        Bytes bytes = d.Take(n);
        // A chunk whose stated length runs past the data is dropped whole, so the decoder never
        // gets part of one.
        if (d.ok()) Feed(bytes.data(), bytes.size());
      }
      return;
    }
  }
  if (m.command == capi::kDataB3 && m.subcommand == capi::kInd) {
    Feed(m.data.data(), m.data.size());
    ByteReader r(m.params);
    uint32_t ncci = r.U32();
    r.U32();
    r.U16();
    uint16_t handle = r.U16();
    Put(capi::kDataB3, capi::kResp, ByteWriter().U32(ncci).U16(handle).Take(), m.number);
    return;
  }
  other_.push_back(m);
}

// Looks through other_ before reading, so a message that came in during an earlier wait is still
// found, even with a timeout of 0. The match is on command and subcommand, not on the number, so
// only one request of a kind should be open at a time.
bool CapiTestClient::WaitFor(uint8_t command, uint8_t subcommand, CapiMessage& out, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    for (auto it = other_.begin(); it != other_.end(); ++it) {
      if (it->command == command && it->subcommand == subcommand) {
        out = *it;
        other_.erase(it);
        return true;
      }
    }
    int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    CapiMessage m;
    if (Get(m, static_cast<int>(left))) Consume(m);
  }
}

bool CapiTestClient::TakeDeviceMessage(sim::DeviceMessage& out, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (device_.empty()) {
    int64_t left = deadline - NowMs();
    if (left <= 0) {
      FlushConfirms();
      return false;
    }
    CapiMessage m;
    if (Get(m, static_cast<int>(left))) Consume(m);
  }
  out = device_.front();
  device_.pop_front();
  FlushConfirms();
  return true;
}

// Sent only here, between requests, so that a confirmation's own CONF cannot
// be taken for the CONF another request waits for.
void CapiTestClient::FlushConfirms() {
  std::vector<uint8_t> codes;
  // Sending a frame waits for its confirmation and may decode further messages that add to
  // to_confirm_. Swapping the list out first keeps this loop's list unchanged; new codes wait for
  // the next flush.
  codes.swap(to_confirm_);
  for (uint8_t code : codes) {
    Bytes frame;
    const uint8_t status = 0;
    // Setting bit 0x40 turns a code into its confirmation, 0x85 into 0xC5, with a single status
    // byte of 0.
    if (codec_.BuildFrameCopy(0xFF, static_cast<uint8_t>(code | 0x40), &status, 1, frame)) SendFrame(frame);
  }
}

int CapiTestClient::Listen(uint32_t cip_mask) {
  Put(capi::kListen, capi::kReq, ByteWriter().U32(1).U32(0).U32(cip_mask).U32(0).U8(0).U8(0).Take());
  CapiMessage conf;
  if (!WaitFor(capi::kListen, capi::kConf, conf)) return -1;
  ByteReader r(conf.params);
  r.U32();
  return r.U16();
}

int CapiTestClient::ChannelRequest(const Bytes& data, uint32_t controller) {
  Put(capi::kManufacturer, capi::kReq, Manufacturer(97, data, controller));
  CapiMessage conf;
  if (!WaitFor(capi::kManufacturer, capi::kConf, conf)) return -1;
  ByteReader r(conf.params);
  r.U32();
  r.Take(4);
  r.U32();
  r.U32();
  Bytes d = r.Struct();
  ByteReader q(d);
  uint16_t result = q.U16();
  // A confirmation too short to hold the result gives -1, as a timeout does, and is not mistaken
  // for result 0.
  return q.ok() ? result : -1;
}

bool CapiTestClient::SendFrame(const Bytes& frame, uint32_t ncci) {
  if (ncci != 0) {
    static uint16_t handle = 0;
    if (PutDataB3(ncci, frame, handle++) != CapiNoError) return false;
    CapiMessage conf;
    if (!WaitFor(capi::kDataB3, capi::kConf, conf)) return false;
    ByteReader r(conf.params);
    r.U32();
    r.U16();
    return r.U16() == 0;
  }
  // Without an ncci the frame goes out in pieces of at most 127 bytes, each confirmed before the
  // next: 300 bytes go as 127, 127 and 46.
  for (size_t pos = 0; pos < frame.size(); pos += 127) {
    size_t n = std::min<size_t>(127, frame.size() - pos);
    Bytes data = ByteWriter().U16(3).U8(static_cast<uint8_t>(n)).Raw(frame.data() + pos, n).Take();
    if (ChannelRequest(data) != 0) return false;
  }
  return true;
}

bool CapiTestClient::Transact(uint8_t code, const Bytes& payload, uint8_t answer_code, Bytes& answer,
                              int tries, int timeout_ms, uint32_t ncci) {
  Bytes frame;
  if (!codec_.BuildFrameCopy(0xFF, code, payload.data(), payload.size(), frame)) return false;
  for (int t = 0; t < tries; ++t) {
    // Messages left from before this try are dropped, so an old answer with the same code cannot
    // pass for the new one. The frame is built once, and each retry sends the same bytes.
    device_.clear();
    if (!SendFrame(frame, ncci)) return false;
    const int64_t deadline = NowMs() + timeout_ms;
    sim::DeviceMessage m;
    while (TakeDeviceMessage(m, static_cast<int>(std::max<int64_t>(0, deadline - NowMs())))) {
      if (m.code == answer_code) {
        answer = m.payload;
        return true;
      }
    }
  }
  return false;
}

bool CapiTestClient::Bluetooth(const Bytes& request, Bytes& conf_data, std::vector<Bytes>* inds,
                               int ind_wait_ms) {
  Put(capi::kManufacturer, capi::kReq,
      ByteWriter().U32(0x81).Raw(capi::kMakerId, 4).U32(0).U32(9).Struct(request).Take());
  CapiMessage conf;
  if (!WaitFor(capi::kManufacturer, capi::kConf, conf)) return false;
  ByteReader r(conf.params);
  r.U32();
  r.Take(4);
  r.U32();
  r.U32();
  conf_data = r.Struct();
  if (inds) {
    CapiMessage ind;
    // Gathers indications until none arrives for ind_wait_ms, so a call with a list lasts at least
    // that long. Any already waiting in other_ are taken too.
    while (WaitFor(capi::kManufacturer, capi::kInd, ind, ind_wait_ms)) {
      ByteReader q(ind.params);
      q.U32();
      q.Take(4);
      q.U32();
      q.U32();
      inds->push_back(q.Struct());
    }
  }
  return r.ok();
}

}  // namespace simtest
