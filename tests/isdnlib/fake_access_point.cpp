/*
 * Plays the access point's side of the conversation. The installed responder decodes each request
 * the client puts, picks a branch by command and then by function number, and queues the
 * confirmation, for some functions followed by an indication. It runs on the thread that calls
 * PutMessage and works directly on the caller's AccessPointState, so what one request stores, a
 * later one reads back. The small helpers above it build the nested, length-prefixed payloads.
 */
#include "fake_access_point.h"

#include "isdnlib/msg_struct.h"

namespace fake {
namespace {

void PushWord(Bytes* v, WORD w) {
  v->push_back(static_cast<BYTE>(w));
  v->push_back(static_cast<BYTE>(w >> 8));
}

Bytes Result(WORD info, WORD bterror = 0) {
  Bytes v;
  PushWord(&v, info);
  PushWord(&v, bterror);
  return v;
}

// The terminating zero counts towards the length, so "AP" becomes 03 41 50 00.
Bytes Text(const std::string& s) {
  Bytes v(s.begin(), s.end());
  v.push_back(0);
  return Struct(v);
}

}  // namespace

Bytes StatisticsRecord(BYTE addressByte, DWORD duration) {
  Bytes v(42, 0);
  for (int i = 0; i < 6; ++i) v[static_cast<std::size_t>(i)] = static_cast<BYTE>(addressByte + i);
  v[6] = 0xFC;  // -4 dB
  v[7] = 0xFF;
  v[12] = 87;  // quality
  // The duration fills the last four bytes, 38 to 41. Bytes not set here stay zero.
  capi::PutDword(v.data() + 38, duration);
  return v;
}

// The fields have no tags, so their order is the format. The two length-prefixed texts make the
// offsets after them variable.
Bytes DeviceRecord(const AccessPointState& s) {
  Bytes v = Result(0);
  v.insert(v.end(), s.address, s.address + 6);
  Bytes name = Text(s.name);
  v.insert(v.end(), name.begin(), name.end());
  for (int i = 0; i < 8; ++i) v.push_back(static_cast<BYTE>(0x10 + i));  // values 1 and 2
  PushWord(&v, s.lmpVersion);
  PushWord(&v, s.lmpSubversion);
  PushWord(&v, 3);
  PushWord(&v, 4);
  PushWord(&v, 5);
  Bytes text = Text("AP");
  v.insert(v.end(), text.begin(), text.end());
  PushWord(&v, s.hciVersion);
  PushWord(&v, s.firmware);
  return v;
}

void InstallAccessPoint(FakeCapi& capi, AccessPointState& state) {
  capi.SetResponder([&state](const Bytes& put, FakeCapi& c) {
    _cmsg r;
    // Messages that cannot be decoded, and the client's responses, get no answer.
    if (CapiMessageToCmsg(&r, put.data(), put.size()) != 0 || r.Subcommand != capi::kReq) return;
    WORD number = r.Messagenumber;
    if (r.Command == capi::kFacility && r.FacilitySelector == 3) {
      Bytes inner;
      PushWord(&inner, 0);
      Bytes services = {static_cast<BYTE>(state.services), static_cast<BYTE>(state.services >> 8),
                        static_cast<BYTE>(state.services >> 16), static_cast<BYTE>(state.services >> 24)};
      inner.insert(inner.end(), services.begin(), services.end());
      Bytes parameter = {0, 0};
      // With services 0xFF the inner struct is 06 00 00 FF 00 00 00. The zero word in front makes
      // nine bytes, and the outer Struct adds the prefix 09.
      Bytes s = Struct(inner);
      parameter.insert(parameter.end(), s.begin(), s.end());
      Bytes encoded = Struct(parameter);
      c.Queue(Message(capi::kFacility, capi::kConf, number, r.adr, [&](_cmsg& m) {
        m.FacilitySelector = 3;
        m.FacilityConfirmationParameter = encoded.data();
      }));
      return;
    }
    if (r.Command == capi::kInfo) {
      if (state.answerInfoReq) {
        c.Queue(Message(capi::kInfo, capi::kConf, number, r.adr, [](_cmsg& m) { m.Info = 0x2002; }));
      }
      return;
    }
    if (r.Command != capi::kManufacturer || r.ManuData == nullptr) return;
    CMsgStruct manu;
    manu.New(r.ManuData);
    StructReader reader(manu.GetData(), manu.GetLength());
    WORD function = 0;
    const BYTE* content = nullptr;
    std::size_t length = 0;
    if (!reader.Word(&function) || !reader.Struct(&content, &length)) return;
    Bytes data(content, content + length);
    // Repeats the request's message number and function, so the client can match the answer to its
    // request.
    auto conf = [&](const Bytes& payload) {
      c.Queue(BtMessage(capi::kConf, number, BtData(function, payload)));
    };
    switch (function) {
      case 2:
        // Drops the terminating zero. Empty data subtracts nothing, which keeps the range valid.
        state.name.assign(data.begin(), data.end() - (data.empty() ? 0 : 1));
        conf(Result(0));
        break;
      case 3:
        if (data.size() >= 6) {
          state.visibility = capi::GetWord(data.data());
          state.acceptAll = capi::GetWord(data.data() + 2);
          state.isdnAllowed = capi::GetWord(data.data() + 4);
        }
        conf(Result(0));
        break;
      case 4: {
        conf(Result(0));
        Bytes records;
        for (const Bytes& rec : state.statistics) {
          Bytes s = Struct(rec);
          records.insert(records.end(), s.begin(), s.end());
        }
        // Sent after the confirmation and under a number of its own. A 42-byte record takes 43
        // bytes with its prefix, so six records make 258 and need the long length form.
        c.Queue(BtMessage(capi::kInd, 0x10, BtData(4, records)));
        break;
      }
      case 5:
        // A wrong PIN changes only the first word; the second is 0x0005 either way.
        conf(Result(std::string(data.begin(), data.end()) == state.pin ? 0 : 0x0011, 0x0005));
        break;
      case 6:
        state.pin.assign(data.begin(), data.end());
        conf(Result(0));
        break;
      case 7: {
        Bytes entries;
        for (const auto& client : state.clients) {
          // Six address bytes and the name text: "Handy" gives 6 + 7 = 13 bytes, prefixed by 0D.
          Bytes content7 = client.first;
          Bytes name = Text(client.second);
          content7.insert(content7.end(), name.begin(), name.end());
          Bytes s = Struct(content7);
          entries.insert(entries.end(), s.begin(), s.end());
        }
        conf(entries);
        break;
      }
      case 8: {
        state.clients.clear();
        StructReader list(data.data(), data.size());
        const BYTE* entry = nullptr;
        std::size_t n = 0;
        // Seven bytes are the least an entry can have: the address and the name's length byte. A
        // malformed entry ends the list, and those read before it are kept.
        while (list.Remaining() > 0 && list.Struct(&entry, &n) && n >= 7) {
          StructReader e(entry + 6, n - 6);
          const BYTE* name = nullptr;
          std::size_t nameLength = 0;
          if (!e.Struct(&name, &nameLength)) break;
          state.clients.push_back({Bytes(entry, entry + 6), std::string(name, name + nameLength - 1)});
        }
        conf(Result(0));
        break;
      }
      case 9: {
        Bytes v;
        PushWord(&v, state.visibility);
        PushWord(&v, state.acceptAll);
        PushWord(&v, state.isdnAllowed);
        conf(v);
        break;
      }
      case 10:
        conf(Result(0));
        c.Queue(BtMessage(capi::kInd, 0x11, BtData(10, DeviceRecord(state))));
        break;
      default:
        // A function without a case is still confirmed, with 0x0002 as its first word, so the
        // client is not left waiting.
        conf(Result(0x0002));
        break;
    }
  });
}

}  // namespace fake
