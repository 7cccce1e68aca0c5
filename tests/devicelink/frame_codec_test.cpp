#include "devicelink/frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
    s += buf;
  }
  return s;
}

Bytes Encode(CFrameCodec& codec, const Bytes& message) {
  Bytes out;
  if (!codec.EncodeCopy(message.data(), message.size(), out)) return {};
  return out;
}

// Decodes a stream into events: "M:<hex>" for each message, "BAD" for each
// dropped frame.
std::vector<std::string> Decode(CFrameCodec& codec, const Bytes& stream) {
  std::vector<std::string> events;
  for (uint8_t b : stream) {
    const uint8_t* msg = nullptr;
    uint32_t len = 99;
    const uint32_t r = codec.DecodeByte(0, b, &msg, &len);
    if (r == CFrameCodec::kDecodeMessage) {
      events.push_back("M:" + Hex(Bytes(msg, msg + len)));
    } else {
      EXPECT_EQ(len, 0u);
      if (r == CFrameCodec::kDecodeBadFrame) events.push_back("BAD");
    }
  }
  return events;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(FrameCodecTest, TableAndCheckValues) {
  CFrameCodec codec;
  EXPECT_EQ(codec.TableEntry(0), 0x0000);
  EXPECT_EQ(codec.TableEntry(1), 0x1189);
  EXPECT_EQ(codec.TableEntry(128), 0x8408);
  EXPECT_EQ(codec.TableEntry(255), 0x0F78);
  const Bytes ff03{0xFF, 0x03}, ff09{0xFF, 0x09}, abc{'a', 'b', 'c'};
  EXPECT_EQ(codec.Fcs(ff03.data(), 2), 0x32A4);
  EXPECT_EQ(codec.Fcs(ff09.data(), 2), 0x9DFE);
  EXPECT_EQ(codec.Fcs(abc.data(), 3), 0xA86E);
}

// Finds a message FF 00 x whose FCS has `byte` as its high (or low) byte.
Bytes MessageWithFcsByte(CFrameCodec& codec, uint8_t byte, bool high) {
  for (int x = 0; x < 65536; ++x) {
    Bytes m{0xFF, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)};
    const uint16_t f = codec.Fcs(m.data(), m.size());
    if ((high ? f >> 8 : f & 0xFF) == byte) return m;
  }
  return {};
}

struct DecodeCase {
  const char* name;
  Bytes stream;
  std::vector<std::string> events;
};

TEST(FrameCodecTest, DecodeEdgeCases) {
  CFrameCodec enc;
  const Bytes f1 = Encode(enc, {0xFF, 0x03});  // 7E FF 03 32 A4 7E
  const Bytes f2 = Encode(enc, {0xFF, 0x49, 0x00, 0x41});
  const std::string m1 = "M:FF 03", m2 = "M:FF 49 00 41";
  Bytes bad_fcs = f1;
  bad_fcs[3] ^= 0x01;
  Bytes max_body(1024);
  for (size_t i = 0; i < max_body.size(); ++i) max_body[i] = static_cast<uint8_t>(i % 97);  // no escapes
  const Bytes max_frame = Encode(enc, max_body);
  Bytes over = max_frame;  // one more byte between the flags
  over.insert(over.begin() + 5, 0x55);
  over.pop_back();                                   // what follows the drop up to the next flag is ignored
  Bytes esc_flag = Encode(enc, {0xFF, 0x5E, 0x01});  // 5E goes out plain; send it as 7D 7E
  esc_flag[2] = 0x7E;
  esc_flag.insert(esc_flag.begin() + 2, 0x7D);
  const Bytes shared = Cat({Bytes(f1.begin(), f1.end() - 1), f2});  // 7E frame1 7E frame2 7E

  const std::vector<DecodeCase> cases = {
      {"check frame", f1, {m1}},
      {"garbage before the first flag", Cat({{0x01, 0x02, 0x7D, 0x33}, f1}), {m1}},
      {"flag runs", Cat({{0x7E, 0x7E, 0x7E}, f1, {0x7E, 0x7E}, f2, {0x7E}}), {m1, m2}},
      {"two frames sharing one flag", shared, {m1, m2}},
      {"escape then flag is data 5E", esc_flag, {"M:FF 5E 01"}},
      {"bad FCS once, then a good frame", Cat({bad_fcs, f2}), {"BAD", m2}},
      {"fewer than four bytes", {0x7E, 0xFF, 0x03, 0x32, 0x7E}, {"BAD"}},
      {"one byte between flags", {0x7E, 0x01, 0x7E}, {"BAD"}},
      {"1026 bytes between the flags", max_frame, {"M:" + Hex(max_body)}},
      {"1027 bytes drop, then hunt", Cat({over, {0x01, 0x02}, f2}), {"BAD", m2}},
  };
  for (const auto& c : cases) {
    CFrameCodec codec;
    EXPECT_EQ(Decode(codec, c.stream), c.events) << c.name;
  }
}

TEST(FrameCodecTest, EncodeEdgeCases) {
  CFrameCodec codec;
  EXPECT_EQ(Hex(Encode(codec, {0xFF, 0x03})), "7E FF 03 32 A4 7E");
  // Each of the four reserved values is escaped in the body.
  const Bytes reserved{0xFF, 0x7E, 0x7D, 0x11, 0x13};
  const Bytes f = Encode(codec, reserved);
  EXPECT_EQ(Hex(Bytes(f.begin(), f.begin() + 10)), "7E FF 7D 5E 7D 5D 7D 31 7D 33");
  // ... and in the FCS.
  for (uint8_t v : {0x11, 0x13, 0x7E, 0x7D}) {
    for (bool high : {true, false}) {
      const Bytes m = MessageWithFcsByte(codec, v, high);
      ASSERT_FALSE(m.empty());
      const Bytes fr = Encode(codec, m);
      const std::string tail = Hex(Bytes(fr.end() - (high ? 4 : 3), fr.end() - (high ? 2 : 1)));
      char want[8];
      snprintf(want, sizeof want, "7D %02X", v ^ 0x20);
      EXPECT_EQ(tail, want) << int(v) << " high=" << high;
      CFrameCodec dec;
      EXPECT_EQ(Decode(dec, fr), std::vector<std::string>{"M:" + Hex(m)});
    }
  }
  // A 1024-byte message of nothing but escapes is the 2054-byte maximum.
  const Bytes all_esc(1024, 0x7E);
  const Bytes big = Encode(codec, all_esc);
  EXPECT_GE(big.size(), 2050u);
  EXPECT_LE(big.size(), CFrameCodec::kMaxFrame);
  EXPECT_TRUE(Encode(codec, Bytes(1025, 0)).empty());
  EXPECT_TRUE(Encode(codec, {}).empty());

  // BuildFrame: payload limit 1022; length is the frame length on return.
  Bytes payload(1022, 0x13);
  uint32_t len = 1022;
  const uint8_t* frame = nullptr;
  EXPECT_TRUE(codec.BuildFrame(0, 0xFF, 0x05, payload.data(), len, &frame));
  const Bytes built(frame, frame + len);
  Bytes message{0xFF, 0x05};
  message.insert(message.end(), payload.begin(), payload.end());
  EXPECT_EQ(built, Encode(codec, message));
  payload.push_back(0);
  len = 1023;
  EXPECT_FALSE(codec.BuildFrame(0, 0xFF, 0x05, payload.data(), len, &frame));
  EXPECT_EQ(len, 1023u);
  len = 0;
  EXPECT_TRUE(codec.BuildFrame(0, 0xFF, 0x03, nullptr, len, &frame));
  EXPECT_EQ(Hex(Bytes(frame, frame + len)), "7E FF 03 32 A4 7E");
  EXPECT_FALSE(codec.BuildFrame(1, 0xFF, 0x03, nullptr, len, &frame));
}

TEST(FrameCodecTest, ChannelClaim) {
  CFrameCodec codec;
  EXPECT_NE(codec.GetChannel(0), nullptr);
  EXPECT_EQ(codec.GetChannel(1), nullptr);
  EXPECT_FALSE(codec.ClaimChannel(0));
  EXPECT_FALSE(codec.ClaimChannel(1));
  codec.ReleaseChannel(0);
  EXPECT_EQ(codec.GetChannel(0), nullptr);
  const uint8_t* m = nullptr;
  uint32_t len = 5;
  EXPECT_EQ(codec.DecodeByte(0, 0x7E, &m, &len), 0u);
  EXPECT_EQ(len, 0u);
  EXPECT_TRUE(codec.ClaimChannel(0));
}

// A long stream of random frames with garbage and flag runs between them
// yields exactly the messages encoded, in order.
TEST(FrameCodecTest, RandomStreamRoundTrip) {
  std::mt19937 rng(12345);
  CFrameCodec enc, dec;
  Bytes stream;
  std::vector<std::string> want;
  int garbage_chunks = 0;
  auto any_byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
  for (int i = 0; i < 3000; ++i) {
    const size_t len = (rng() % 8 == 0) ? 2 + rng() % 1023 : 2 + rng() % 40;
    Bytes m(len);
    for (auto& b : m)
      b = (rng() % 4 == 0) ? std::array<uint8_t, 4>{0x7E, 0x7D, 0x11, 0x13}[rng() % 4] : any_byte();
    const Bytes f = Encode(enc, m);
    ASSERT_FALSE(f.empty());
    stream.insert(stream.end(), f.begin(), f.end());
    want.push_back("M:" + Hex(m));
    switch (rng() % 4) {
      case 0:  // a run of flags
        stream.insert(stream.end(), 1 + rng() % 5, 0x7E);
        break;
      case 1: {  // garbage that cannot pass as a frame, closed by a flag
        Bytes g(1 + rng() % (rng() % 10 == 0 ? 1500 : 30));
        for (auto& b : g) do
            b = any_byte();
          while (b == 0x7E || b == 0x7D);
        if (g.size() >= 4 && enc.Fcs(g.data(), g.size() - 2) == ((g[g.size() - 2] << 8) | g.back()))
          g.back() ^= 1;
        stream.insert(stream.end(), g.begin(), g.end());
        stream.push_back(0x7E);
        ++garbage_chunks;
        // An overlong chunk makes the decoder hunt: that flag opens the next frame.
        break;
      }
      default:
        break;
    }
  }
  std::vector<std::string> got = Decode(dec, stream);
  std::vector<std::string> messages;
  int bad = 0;
  for (auto& e : got) (e == "BAD" ? (void)++bad : messages.push_back(e));
  EXPECT_EQ(messages, want);
  EXPECT_EQ(bad, garbage_chunks);
}

// The plain byte-at-a-time codec, written straight from the frame rules, that
// the word-at-a-time codec must match byte for byte.
struct ReferenceCodec {
  static uint16_t Fcs(const Bytes& m) {
    uint32_t crc = 0xFFFF;
    for (uint8_t b : m) {
      uint32_t c = (crc ^ static_cast<uint8_t>(~b)) & 0xFF;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x8408 : c >> 1;
      crc = (crc >> 8) ^ c;
    }
    return static_cast<uint16_t>(~crc & 0xFFFF);
  }
  static Bytes Encode(const Bytes& m) {
    Bytes out{0x7E};
    auto put = [&](uint8_t b) {
      if (b == 0x7E || b == 0x7D || b == 0x11 || b == 0x13) {
        out.push_back(0x7D);
        out.push_back(b ^ 0x20);
      } else {
        out.push_back(b);
      }
    };
    for (uint8_t b : m) put(b);
    const uint16_t f = Fcs(m);
    put(static_cast<uint8_t>(f >> 8));
    put(static_cast<uint8_t>(f));
    out.push_back(0x7E);
    return out;
  }
  // Events as Decode() above prints them.
  static std::vector<std::string> Decode(const Bytes& stream) {
    std::vector<std::string> events;
    int state = 0;
    Bytes body;
    for (uint8_t b : stream) {
      if (state == 0) {
        if (b == 0x7E) state = 1;
        continue;
      }
      if (state == 1 && b == 0x7E) continue;
      if (state == 1) body.clear();
      if (state != 3 && b == 0x7D) {
        state = 3;
        continue;
      }
      if (state != 3 && b == 0x7E) {
        state = 1;
        const bool ok = body.size() >= 4 && Fcs(Bytes(body.begin(), body.end() - 2)) ==
                                                ((body[body.size() - 2] << 8) | body.back());
        events.push_back(ok ? "M:" + Hex(Bytes(body.begin(), body.end() - 2)) : "BAD");
        continue;
      }
      body.push_back(state == 3 ? b ^ 0x20 : b);
      state = 2;
      if (body.size() >= 1027) {
        events.push_back("BAD");
        state = 0;
      }
    }
    return events;
  }
};

// Random messages, dense in reserved bytes or not, encode exactly as the
// reference does.
TEST(FrameCodecTest, EncodeMatchesReference) {
  std::mt19937 rng(99);
  CFrameCodec codec;
  for (int i = 0; i < 4000; ++i) {
    const size_t len = 1 + rng() % 1024;
    const int reserved_share = static_cast<int>(rng() % 4);  // 0: plain random
    Bytes m(len);
    for (auto& b : m)
      b = (reserved_share > 0 && static_cast<int>(rng() % 8) < reserved_share)
              ? std::array<uint8_t, 4>{0x7E, 0x7D, 0x11, 0x13}[rng() % 4]
              : static_cast<uint8_t>(rng());
    ASSERT_EQ(Encode(codec, m), ReferenceCodec::Encode(m)) << "message " << i;
    ASSERT_EQ(codec.Fcs(m.data(), m.size()), ReferenceCodec::Fcs(m));
  }
}

// The block decoder, fed in pieces of random size and mixed with the byte
// decoder, yields what the reference decoder yields on a stream of frames,
// corrupted frames, overlong frames, stray escapes and flag runs.
TEST(FrameCodecTest, DecodeBytesMatchesReference) {
  std::mt19937 rng(4242);
  Bytes stream;
  for (int i = 0; i < 2000; ++i) {
    const size_t len = rng() % 6 == 0 ? 1000 + rng() % 40 : 1 + rng() % 300;
    Bytes m(len);
    for (auto& b : m)
      b = rng() % 16 == 0 ? std::array<uint8_t, 4>{0x7E, 0x7D, 0x11, 0x13}[rng() % 4]
                          : static_cast<uint8_t>(rng());
    Bytes f = ReferenceCodec::Encode(m);
    switch (rng() % 8) {
      case 0:  // a flipped bit
        f[1 + rng() % (f.size() - 2)] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // an escape just before the closing flag
        f.insert(f.end() - 1, 0x7D);
        break;
      case 2:  // the opening flag lost
        f.erase(f.begin());
        break;
      case 3:  // a run of flags
        f.insert(f.end(), rng() % 4, 0x7E);
        break;
      default:
        break;
    }
    stream.insert(stream.end(), f.begin(), f.end());
  }
  const std::vector<std::string> want = ReferenceCodec::Decode(stream);
  CFrameCodec byte_codec;
  EXPECT_EQ(Decode(byte_codec, stream), want);

  CFrameCodec codec;
  std::vector<std::string> got;
  size_t at = 0;
  while (at < stream.size()) {
    const uint8_t* msg = nullptr;
    uint32_t len = 99;
    uint32_t r;
    size_t used = 1;
    if (rng() % 5 == 0) {
      r = codec.DecodeByte(0, stream[at], &msg, &len);
    } else {
      const size_t piece = std::min<size_t>(stream.size() - at, 1 + rng() % 3000);
      r = codec.DecodeBytes(0, stream.data() + at, piece, &used, &msg, &len);
      ASSERT_GE(used, 1u);
      ASSERT_LE(used, piece);
      if (r == CFrameCodec::kDecodeNothing) {
        ASSERT_EQ(used, piece);
      }
    }
    at += used;
    if (r == CFrameCodec::kDecodeMessage) {
      got.push_back("M:" + Hex(Bytes(msg, msg + len)));
    } else {
      ASSERT_EQ(len, 0u);
      if (r == CFrameCodec::kDecodeBadFrame) got.push_back("BAD");
    }
  }
  EXPECT_EQ(got, want);
}

}  // namespace
