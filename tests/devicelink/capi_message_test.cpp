/*
 * Checks CCapiMessage in both directions against byte strings and against libcapi20. The first
 * parameterised suite fills one message twice, through a setter and through a _cmsg, and compares
 * the encoded bytes before decoding and re-encoding them; the second lets libcapi20 build
 * controller messages and checks the decoded fields. The plain tests cover long structs, bounds
 * and reuse of an object, which the tables leave out.
 */
#include "devicelink/capi_message.h"

#include <capi20.h>
#include <capiutils.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(CCapiMessage& m) {
  uint8_t buf[CCapiMessage::kMaxMessage];
  const size_t n = m.ToMessage(buf);
  return Bytes(buf, buf + n);
}

Bytes EncodeReference(_cmsg& c) {
  uint8_t buf[CCapiMessage::kMaxMessage] = {};
  capi_cmsg2message(&c, buf);
  return Bytes(buf, buf + (buf[0] | buf[1] << 8));
}

// CAPI structs start with their content length, so the 3 here covers the bytes after it. They are
// not const because the _cmsg fields they are assigned to are pointers to plain bytes.
uint8_t kManuOpen[] = {3, 1, 0, 0};
uint8_t kNcpi[] = {2, 0xAB, 0xCD};
uint8_t kCalling[] = {4, 0x00, 0x80, '1', '2'};
uint8_t kSub[] = {0};

TEST(CapiMessageTest, ManufacturerReqIsTwentyEightBytes) {
  CCapiMessage m(7);
  m.SetManufacturerReq(0x1234, 97, kManuOpen);
  const Bytes got = Encode(m);
  // 8 header bytes, then controller, manufacturer id, class and function at 4 bytes each, then the
  // 4 bytes of kManuOpen: 8 + 16 + 4 = 28. The controller is expected to be 1 though the test
  // passes none.
  const Bytes want = {28,  0,   7, 0, 0xFF, 0x80, 0x34, 0x12, 1, 0, 0, 0, 'B', 'R',
                      'N', '!', 0, 0, 0,    0,    97,   0,    0, 0, 3, 1, 0,   0};
  EXPECT_EQ(got, want);
}

// Every message without a B protocol or additional info, against libcapi20.
struct Case {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  void (*ours)(CCapiMessage&);
  void (*reference)(_cmsg&);
};

// DATA_B3_REQ encodes the address of the data, so both sides must point at this one array for the
// bytes to match.
const uint8_t kFrame[6] = {0x7E, 0xFF, 0x09, 0x12, 0x34, 0x7E};

const Case kCases[] = {
    {"MANUFACTURER_REQ", [](CCapiMessage& m) { m.SetManufacturerReq(5, 97, kManuOpen); },
     [](_cmsg& c) {
       // The 9 must equal the application id the parameterised test gives CCapiMessage, or the two
       // headers would differ.
       capi_cmsg_header(&c, 9, 0xFF, 0x80, 5, 1);
       // Written low byte first this gives 42 52 4E 21, the letters BRN! seen in the byte arrays.
       c.ManuID = 0x214E5242;
       c.Class = 0;
       c.Function = 97;
       c.ManuData = kManuOpen;
     }},
    {"MANUFACTURER_RESP", [](CCapiMessage& m) { m.SetManufacturerResp(6, 0, 97); },
     [](_cmsg& c) {
       capi_cmsg_header(&c, 9, 0xFF, 0x83, 6, 1);
       c.ManuID = 0x214E5242;
       c.Function = 97;
     }},
    {"LISTEN_REQ", [](CCapiMessage& m) { m.SetListenReq(7, 1, 0x400, 0x11, 0x22, kCalling, kSub); },
     [](_cmsg& c) {
       capi_cmsg_header(&c, 9, 0x05, 0x80, 7, 1);
       c.CIPmask = 0x400;
       c.InfoMask = 0x11;
       c.CIPmask2 = 0x22;
       c.CallingPartyNumber = kCalling;
       c.CallingPartySubaddress = kSub;
     }},
    {"CONNECT_ACTIVE_RESP", [](CCapiMessage& m) { m.SetConnectActiveResp(8, 0x101); },
     [](_cmsg& c) { capi_cmsg_header(&c, 9, 0x03, 0x83, 8, 0x101); }},
    {"CONNECT_B3_REQ", [](CCapiMessage& m) { m.SetConnectB3Req(9, 0x101, kNcpi); },
     [](_cmsg& c) {
       capi_cmsg_header(&c, 9, 0x82, 0x80, 9, 0x101);
       c.NCPI = kNcpi;
     }},
    {"CONNECT_B3_RESP", [](CCapiMessage& m) { m.SetConnectB3Resp(10, 0x10101, 0, nullptr); },
     [](_cmsg& c) { capi_cmsg_header(&c, 9, 0x82, 0x83, 10, 0x10101); }},
    {"CONNECT_B3_ACTIVE_RESP", [](CCapiMessage& m) { m.SetConnectB3ActiveResp(11, 0x10101); },
     [](_cmsg& c) { capi_cmsg_header(&c, 9, 0x83, 0x83, 11, 0x10101); }},
    {"DATA_B3_REQ", [](CCapiMessage& m) { m.SetDataB3Req(12, 0x10101, kFrame, 6, 3, 0); },
     [](_cmsg& c) {
       capi_cmsg_header(&c, 9, 0x86, 0x80, 12, 0x10101);
       c.Data = const_cast<uint8_t*>(kFrame);
       c.Data32 = 0;
       c.Data64 = reinterpret_cast<uintptr_t>(kFrame);
       c.DataLength = 6;
       c.DataHandle = 3;
     }},
    {"DATA_B3_RESP", [](CCapiMessage& m) { m.SetDataB3Resp(13, 0x10101, 3); },
     [](_cmsg& c) {
       capi_cmsg_header(&c, 9, 0x86, 0x83, 13, 0x10101);
       c.DataHandle = 3;
     }},
    {"DISCONNECT_B3_REQ", [](CCapiMessage& m) { m.SetDisconnectB3Req(14, 0x10101, nullptr); },
     [](_cmsg& c) { capi_cmsg_header(&c, 9, 0x84, 0x80, 14, 0x10101); }},
    {"DISCONNECT_B3_RESP", [](CCapiMessage& m) { m.SetDisconnectB3Resp(15, 0x10101); },
     [](_cmsg& c) { capi_cmsg_header(&c, 9, 0x84, 0x83, 15, 0x10101); }},
    {"DISCONNECT_REQ",
     [](CCapiMessage& m) { m.SetDisconnectReq(16, 0x101, nullptr, nullptr, nullptr, nullptr); },
     [](_cmsg& c) {
       capi_cmsg_header(&c, 9, 0x04, 0x80, 16, 0x101);
       // Zero in this field would mean that the composite is to be built from its members;
       // CAPI_DEFAULT has libcapi20 write one empty struct, which is what four null pointers must
       // yield.
       c.AdditionalInfo = CAPI_DEFAULT;
     }},
    {"DISCONNECT_RESP", [](CCapiMessage& m) { m.SetDisconnectResp(17, 0x101); },
     [](_cmsg& c) { capi_cmsg_header(&c, 9, 0x04, 0x83, 17, 0x101); }},
};

class CapiMessageReferenceTest : public ::testing::TestWithParam<Case> {};

TEST_P(CapiMessageReferenceTest, EncodesLikeLibcapi20AndDecodesBack) {
  CCapiMessage m(9);
  GetParam().ours(m);
  _cmsg c;
  std::memset(&c, 0, sizeof c);
  GetParam().reference(c);
  const Bytes ours = Encode(m);
  EXPECT_EQ(ours, EncodeReference(c));

  CCapiMessage back(0);
  ASSERT_TRUE(back.FromMessage(ours.data(), ours.size()));
  EXPECT_EQ(back.applId, 9);
  EXPECT_EQ(back.command, m.command);
  EXPECT_EQ(back.subcommand, m.subcommand);
  EXPECT_EQ(back.messageNumber, m.messageNumber);
  EXPECT_EQ(back.address, m.address);
  // Re-encoding catches parameters that the checks above do not compare. The bytes in ours must
  // stay alive until then, since decoded struct pointers can lead into the input buffer.
  CCapiMessage again = back;
  EXPECT_EQ(Encode(again), ours);
}

INSTANTIATE_TEST_SUITE_P(All, CapiMessageReferenceTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Commands fill 18 slots per subcommand, and 0x80 to 0x83 add 0, 18, 36 and 54: 0x86 with 0x82
// gives 15 + 36 = 51. Codes without a slot, such as 0x09 and 0x89, must give -1 and not a
// neighbour's slot.
TEST(CapiMessageTest, CommandIndexSlots) {
  EXPECT_EQ(CCapiMessage::CommandIndex(0xFF, 0x80), 0);
  EXPECT_EQ(CCapiMessage::CommandIndex(0x05, 0x81), 5 + 18);
  EXPECT_EQ(CCapiMessage::CommandIndex(0x41, 0x80), 10);
  EXPECT_EQ(CCapiMessage::CommandIndex(0x86, 0x82), 15 + 36);
  EXPECT_EQ(CCapiMessage::CommandIndex(0x88, 0x83), 17 + 54);
  EXPECT_EQ(CCapiMessage::CommandIndex(0x09, 0x80), -1);
  EXPECT_EQ(CCapiMessage::CommandIndex(0x89, 0x80), -1);
}

TEST(CapiMessageTest, LongStructIsCopiedWithItsThreeByteHeader) {
  std::vector<uint8_t> s(3 + 300, 0x5A);
  // A first byte of 0xFF says that a 16-bit length follows, low byte first: 300 is FF 2C 01. The
  // setter gets only a pointer, so the encoder must work out the 303 bytes from this header.
  s[0] = 0xFF;
  s[1] = 300 & 0xFF;
  s[2] = 300 >> 8;
  CCapiMessage m(1);
  m.SetManufacturerReq(1, 97, s.data());
  const Bytes got = Encode(m);
  ASSERT_EQ(got.size(), 24u + 303u);
  EXPECT_TRUE(std::equal(s.begin(), s.end(), got.begin() + 24));
}

TEST(CapiMessageTest, LongCompositeGetsThreeByteHeader) {
  std::vector<uint8_t> uud(1 + 254, 0x11);
  // 254 is the largest length a single byte can hold, as 0xFF is the escape. This member keeps its
  // short header while the composite around it needs the long one.
  uud[0] = 254;
  CCapiMessage m(1);
  m.SetDisconnectReq(1, 0x101, nullptr, nullptr, uud.data(), nullptr);
  const Bytes got = Encode(m);
  // 12 header bytes, then FF n n: 1 + 1 + 255 + 1 = 258 content bytes.
  ASSERT_EQ(got.size(), 12u + 3u + 258u);
  EXPECT_EQ(got[12], 0xFF);
  EXPECT_EQ(got[13] | got[14] << 8, 258);
  CCapiMessage back(0);
  ASSERT_TRUE(back.FromMessage(got.data(), got.size()));
  EXPECT_EQ(back.additionalInfo, CCapiMessage::kPresent);
  ASSERT_NE(back.userUserData, nullptr);
  EXPECT_EQ(back.userUserData[0], 254);
  // A member left null in a present composite comes back as a pointer to a zero length byte, not
  // as null.
  EXPECT_EQ(back.bChannelInformation[0], 0);
}

TEST(CapiMessageTest, ReceivedEmptyStructPointsAtZeroByte) {
  const uint8_t ind[] = {25,  0,   1,   0, 0xFF, 0x82, 2, 0,  1, 0, 0, 0, 'B',
                         'R', 'N', '!', 0, 0,    0,    0, 97, 0, 0, 0, 0};
  CCapiMessage m(0);
  ASSERT_TRUE(m.FromMessage(ind, sizeof ind));
  ASSERT_NE(m.manufacturerData, nullptr);
  // An empty struct is still a received one: the pointer must lead to its length byte, the last of
  // the 25 input bytes, and not be null.
  EXPECT_EQ(m.manufacturerData, ind + 24);
  EXPECT_EQ(m.function, 97u);
}

TEST(CapiMessageTest, EncoderRefusesWhatDoesNotFit) {
  std::vector<uint8_t> s(3 + 4000, 0);
  s[0] = 0xFF;
  s[1] = 4000 & 0xFF;
  s[2] = 4000 >> 8;
  CCapiMessage m(1);
  m.SetManufacturerReq(1, 97, s.data());
  uint8_t buf[CCapiMessage::kMaxMessage];
  // The message would take 24 + 4003 = 4027 bytes. The encoder must answer 0 and not a shortened
  // message.
  EXPECT_EQ(m.ToMessage(buf), 0u);
}

// Decoding stays inside the message's own length and each struct's.
TEST(CapiMessageTest, DecoderStaysInsideItsBounds) {
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  // The length field sets the bounds even when the buffer is longer: in "composite past the end"
  // 14 bytes are given but the message claims 13, so the composite's one content byte at offset 13
  // lies outside. Parameters missing altogether are accepted, as in "header only", while one cut
  // in the middle is refused. With the extra member, four empty structs and 2 9 9 make up the 7
  // content bytes, and the surplus must not fail the decode.
  const std::vector<Bad> cases = {
      {"shorter than a header", {8, 0, 1, 0}, false},
      {"length beyond the buffer", {30, 0, 1, 0, 0xFF, 0x82, 0, 0}, false},
      {"length below 8", {4, 0, 1, 0, 0xFF, 0x82, 0, 0}, false},
      {"struct past the end",
       {26, 0, 1, 0, 0xFF, 0x82, 0, 0, 1, 0, 0, 0, 'B', 'R', 'N', '!', 0, 0, 0, 0, 97, 0, 0, 0, 9, 1},
       false},
      {"long struct header cut",
       {26, 0, 1, 0, 0xFF, 0x82, 0, 0, 1, 0, 0, 0, 'B', 'R', 'N', '!', 0, 0, 0, 0, 97, 0, 0, 0, 0xFF, 1},
       false},
      {"dword cut", {10, 0, 1, 0, 0xFF, 0x82, 0, 0, 1, 0}, false},
      {"header only", {8, 0, 1, 0, 0xFF, 0x82, 0, 0}, true},
      {"unknown command", {12, 0, 1, 0, 0x42, 0x82, 0, 0, 1, 2, 3, 4}, true},
      // A composite shorter than its members: the rest stay none.
      {"short composite", {14, 0, 1, 0, 0x04, 0x80, 0, 0, 1, 1, 0, 0, 1, 0}, true},
      {"composite past the end", {13, 0, 1, 0, 0x04, 0x80, 0, 0, 1, 1, 0, 0, 1, 0}, false},
      {"composite with extra member",
       {20, 0, 1, 0, 0x04, 0x80, 0, 0, 1, 1, 0, 0, 7, 0, 0, 0, 0, 2, 9, 9},
       true},
  };
  for (const auto& c : cases) {
    CCapiMessage m(0);
    EXPECT_EQ(m.FromMessage(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
  }
}

TEST(CapiMessageTest, DecodeResetsOlderParameters) {
  const uint8_t conf[] = {14, 0, 1, 0, 0x05, 0x81, 3, 0, 1, 0, 0, 0, 0x34, 0x12};
  const uint8_t shortConf[] = {12, 0, 1, 0, 0x05, 0x81, 4, 0, 1, 0, 0, 0};
  CCapiMessage m(0);
  ASSERT_TRUE(m.FromMessage(conf, sizeof conf));
  EXPECT_EQ(m.info, 0x1234);
  ASSERT_TRUE(m.FromMessage(shortConf, sizeof shortConf));
  // The second message ends after the controller, so info has to go back to 0; 0x1234 would be a
  // value left over from the first decode.
  EXPECT_EQ(m.info, 0);
  EXPECT_EQ(m.messageNumber, 4u);
}

}  // namespace

namespace {

uint8_t kNumber[] = {5, 0x01, 0x80, '1', '2', '3'};
uint8_t kElement[] = {3, 0xAA, 0xBB, 0xCC};

// Messages the controller sends, built by libcapi20, decoded by us.
struct DecodeCase {
  const char* name;
  void (*reference)(_cmsg&);
  void (*check)(const CCapiMessage&);
};

const DecodeCase kDecodeCases[] = {
    {"LISTEN_CONF",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x05, 0x81, 20, 1);
       c.Info = 0x2002;
     },
     [](const CCapiMessage& m) { EXPECT_EQ(m.info, 0x2002); }},
    {"DISCONNECT_IND",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x04, 0x82, 21, 0x101);
       c.Reason = 0x3490;
     },
     [](const CCapiMessage& m) { EXPECT_EQ(m.reason, 0x3490); }},
    {"CONNECT_ACTIVE_IND",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x03, 0x82, 22, 0x101);
       c.ConnectedNumber = kNumber;
       c.LLC = kElement;
     },
     [](const CCapiMessage& m) {
       ASSERT_NE(m.connectedNumber, nullptr);
       EXPECT_EQ(Bytes(m.connectedNumber, m.connectedNumber + 6), Bytes(kNumber, kNumber + 6));
       // The reference sets no subaddress, yet it has its place in the message as an empty struct,
       // so the pointer is set and its length is 0.
       ASSERT_NE(m.connectedSubaddress, nullptr);
       EXPECT_EQ(m.connectedSubaddress[0], 0);
       EXPECT_EQ(m.llc[3], 0xCC);
     }},
    {"DISCONNECT_B3_IND",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x84, 0x82, 23, 0x10101);
       c.Reason_B3 = 0x3301;
       c.NCPI = kNcpi;
     },
     [](const CCapiMessage& m) {
       EXPECT_EQ(m.reasonB3, 0x3301);
       EXPECT_EQ(m.ncpi[2], 0xCD);
     }},
    {"DATA_B3_CONF",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x86, 0x81, 24, 0x10101);
       c.DataHandle = 9;
       c.Info = 0x300A;
     },
     [](const CCapiMessage& m) {
       EXPECT_EQ(m.dataHandle, 9);
       EXPECT_EQ(m.info, 0x300A);
     }},
    {"INFO_IND",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x08, 0x82, 25, 0x101);
       c.InfoNumber = 0x0028;
       c.InfoElement = kElement;
     },
     [](const CCapiMessage& m) {
       EXPECT_EQ(m.infoNumber, 0x28);
       EXPECT_EQ(m.infoElement[1], 0xAA);
     }},
    {"FACILITY_CONF",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0x80, 0x81, 26, 1);
       c.Info = 0;
       c.FacilitySelector = 3;
       c.FacilityConfirmationParameter = kElement;
     },
     [](const CCapiMessage& m) {
       EXPECT_EQ(m.facilitySelector, 3);
       EXPECT_EQ(m.facilityConfirmationParameter[0], 3);
     }},
    {"MANUFACTURER_IND",
     [](_cmsg& c) {
       capi_cmsg_header(&c, 3, 0xFF, 0x82, 27, 1);
       c.ManuID = 0x214E5242;
       c.Function = 97;
       c.ManuData = kElement;
     },
     [](const CCapiMessage& m) {
       EXPECT_EQ(m.manufacturerId, 0x214E5242u);
       EXPECT_EQ(m.function, 97u);
       EXPECT_EQ(m.manufacturerData[3], 0xCC);
     }},
};

class CapiMessageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CapiMessageDecodeTest, DecodesWhatLibcapi20Builds) {
  _cmsg c;
  std::memset(&c, 0, sizeof c);
  GetParam().reference(c);
  const Bytes msg = EncodeReference(c);
  // Starts with application id 0, so the 3 checked below can only have come from the message.
  CCapiMessage m(0);
  ASSERT_TRUE(m.FromMessage(msg.data(), msg.size()));
  EXPECT_EQ(m.applId, 3);
  EXPECT_EQ(m.command, c.Command);
  EXPECT_EQ(m.subcommand, c.Subcommand);
  EXPECT_EQ(m.messageNumber, c.Messagenumber);
  EXPECT_EQ(m.address, c.adr.adrController);
  GetParam().check(m);
}

INSTANTIATE_TEST_SUITE_P(All, CapiMessageDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
