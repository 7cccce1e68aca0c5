// Our message classes against libcapi20's own codec, for every message the
// access-point configurator sends or receives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "isdnlib/capi_msg.h"
#include "libcapi_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr DWORD kBrn = 0x214E5242;  // "BRN!" in wire order

// Copies as many bytes as the total length in the message's first word says. A null buffer gives
// an empty vector, so a failed build shows up as a mismatch instead of a crash.
Bytes ToBytes(const CapiMsgBuffer& buffer) {
  if (!buffer) return {};
  std::size_t n = capi::GetWord(buffer.get());
  return Bytes(buffer.get(), buffer.get() + n);
}

// The application id 3 and message number 0x1234 must stay equal to what Finish sets, since both
// end up in the compared bytes. Fields not set here keep the defaults of ref::Message, so a case
// names only what differs from them.
ref::Message Header(unsigned command, unsigned sub, uint32_t adr) {
  ref::Message m;
  m.appId = 3;
  m.command = command;
  m.subcommand = sub;
  m.number = 0x1234;
  m.adr = adr;
  return m;
}

// A message we send: our object and libcapi20's record of the same message.
struct SentCase {
  const char* name;
  // Runs inside the test loop, not while the table is filled, so a failure during construction is
  // reported under the case's name.
  std::function<std::unique_ptr<CCapiMsg>()> build;
  ref::Message expected;
};

// Stamps the id and number that Header puts into the expected record, then gives the message up as
// a base-class pointer. The setters run on T before the conversion, so they need not be members of
// CCapiMsg.
template <class T>
std::unique_ptr<CCapiMsg> Finish(std::unique_ptr<T> m) {
  m->SetAppId(3);
  m->SetMessageNumber(0x1234);
  return m;
}

std::vector<SentCase> SentCases() {
  std::vector<SentCase> cases;
  {
    ref::Message m = Header(0xFF, 0x80, 0x01);
    m.ManuID = kBrn;
    m.Function = 9;
    // Struct contents are written here without their length prefix, which the encoder adds. These
    // three bytes are the function word 0x000A, low byte first, and an empty inner struct.
    m.structs["ManuData"] = {0x0A, 0x00, 0x00};
    cases.push_back({"MANUFACTURER_REQ",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqManufacturer>();
                       r->SetController(1, true);
                       r->SetManuID(kBrn);
                       r->SetClass(0);
                       r->SetFunction(9);
                       const BYTE data[] = {0x0A, 0x00, 0x00};
                       r->SetManuData(data, 3);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    // The second argument of SetController shows up in bit 7 of the address: true goes with 0x01
    // for controller 1 in the request above, false with 0x81 here.
    ref::Message m = Header(0xFF, 0x83, 0x81);
    m.ManuID = kBrn;
    cases.push_back({"MANUFACTURER_RESP",
                     [] {
                       auto r = std::make_unique<CCapiMsgRespManufacturer>();
                       r->SetController(1, false);
                       r->SetManuID(kBrn);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x80, 0x80, 0x01);
    m.FacilitySelector = 3;
    m.structs["FacilityParameter"] = {0x00, 0x00, 0x00};
    cases.push_back({"FACILITY_REQ",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqFacility>();
                       r->SetController(1, true);
                       r->SetFacilitySelector(3);
                       const BYTE p[] = {0, 0, 0};
                       r->SetFacilityParam(p, 3);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x80, 0x83, 0x10101);
    // The builder sets only the NCCI, so selector 1 has to come from the message class's own
    // default.
    m.FacilitySelector = 1;
    cases.push_back({"FACILITY_RESP",
                     [] {
                       auto r = std::make_unique<CCapiMsgRespFacility>();
                       r->SetNCCI(0x10101);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x08, 0x80, 0);
    cases.push_back({"INFO_REQ wake-up",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqInfo>();
                       r->SetPLCI(0);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x08, 0x80, 0x101);
    // SetCalledParty has to put the 0x80 octet in front of the digits, so "12" becomes three
    // bytes. Keypad and facility data go through unchanged.
    m.structs["CalledPartyNumber"] = {0x80, '1', '2'};
    m.structs["Keypadfacility"] = {'*', '7'};
    m.structs["Facilitydataarray"] = {0x1C, 0x01, 0x91};
    // Switches the reference from its default form of the additional info to one composed of the
    // structs set above.
    m.additionalInfoDefault = false;
    cases.push_back({"INFO_REQ composed additional info",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqInfo>();
                       r->SetPLCI(0x101);
                       r->SetCalledParty("12");
                       const BYTE k[] = {'*', '7'};
                       r->SetKeypadFacility(k, 2);
                       const BYTE f[] = {0x1C, 0x01, 0x91};
                       r->SetFacilityData(f, 3);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x08, 0x83, 0x101);
    cases.push_back({"INFO_RESP",
                     [] {
                       auto r = std::make_unique<CCapiMsgRespInfo>();
                       r->SetPLCI(0x101);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x05, 0x80, 0x01);
    m.InfoMask = 127;
    m.CIPmask = 0x1FFF03FF;
    // The number gets two leading octets, 0x00 and 0x80, and the subaddress gets 0x80 and 0x50, so
    // "4711" takes six bytes and "x" takes three.
    m.structs["CallingPartyNumber"] = {0x00, 0x80, '4', '7', '1', '1'};
    m.structs["CallingPartySubaddress"] = {0x80, 0x50, 'x'};
    cases.push_back({"LISTEN_REQ",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqListen>();
                       r->SetController(1, true);
                       r->SetInfoMask(127);
                       r->SetCIPMask(0x1FFF03FF);
                       r->SetCallingParty("4711", "x");
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    // The builder never sets a controller, so address 0x01 checks the default of
    // CCapiMsgReqConnect.
    ref::Message m = Header(0x02, 0x80, 0x01);
    m.CIPValue = 16;
    m.structs["CalledPartyNumber"] = {0x80, '0', '3', '0', '1'};
    // With true as the third argument the second octet is 0xA0, where the LISTEN_REQ case, which
    // passes no such argument, has 0x80.
    m.structs["CallingPartyNumber"] = {0x00, 0xA0, '5', '5'};
    cases.push_back({"CONNECT_REQ default B protocol",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqConnect>();
                       r->SetCIPValue(16);
                       r->SetCalledParty("0301", nullptr);
                       r->SetCallingParty("55", nullptr, true);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x02, 0x83, 0x201);
    m.Reject = 3;
    cases.push_back({"CONNECT_RESP reject",
                     [] {
                       auto r = std::make_unique<CCapiMsgRespConnect>();
                       r->SetPLCI(0x201);
                       r->SetReject(3);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x02, 0x83, 0x201);
    // Reject is set on neither side, so an accepting answer depends on both defaults encoding
    // alike. The connected number and subaddress get the same leading octets as the calling party
    // in LISTEN_REQ.
    m.structs["ConnectedNumber"] = {0x00, 0x80, '9'};
    m.structs["ConnectedSubaddress"] = {0x80, 0x50, 's'};
    cases.push_back({"CONNECT_RESP accept",
                     [] {
                       auto r = std::make_unique<CCapiMsgRespConnect>();
                       r->SetPLCI(0x201);
                       r->SetConnected("9", "s");
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x01, 0x80, 0x201);
    m.structs["Useruserdata"] = {'h', 'i'};
    m.additionalInfoDefault = false;
    cases.push_back({"ALERT_REQ",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqAlert>();
                       r->SetPLCI(0x201);
                       const BYTE u[] = {'h', 'i'};
                       r->SetUserUserData(u, 2);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x04, 0x80, 0x201);
    cases.push_back({"DISCONNECT_REQ",
                     [] {
                       auto r = std::make_unique<CCapiMsgReqDisconnect>();
                       r->SetPLCI(0x201);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    ref::Message m = Header(0x04, 0x83, 0x201);
    cases.push_back({"DISCONNECT_RESP",
                     [] {
                       auto r = std::make_unique<CCapiMsgRespDisconnect>();
                       r->SetPLCI(0x201);
                       return Finish(std::move(r));
                     },
                     m});
  }
  {
    // Static, because the builder runs after this function has returned and uses the array without
    // a capture. Both sides encode its address, so they must refer to the same object.
    static const BYTE payload[] = {1, 2, 3};
    ref::Message m = Header(0x86, 0x80, 0x10201);
    m.Data64 = reinterpret_cast<uintptr_t>(payload);
    m.DataLength = 3;
    m.DataHandle = 7;
    m.Flags = 4;
    cases.push_back({"DATA_B3_REQ 64-bit",
                     [] { return Finish(std::make_unique<CCapiMsgReqDataB3>(0x10201, payload, 3, 7, 4)); },
                     m});
  }
  return cases;
}

TEST(CapiMsgReferenceTest, SentMessagesMatchLibcapi20Bytes) {
  for (const SentCase& c : SentCases()) {
    SCOPED_TRACE(c.name);
    // The temporary message object lives until the end of this statement, so ToBytes has copied
    // the buffer before the object is destroyed.
    Bytes ours = ToBytes(c.build()->BuildMessage());
    Bytes theirs = ref::Encode(c.expected);
    // Without this check a failed reference encoding would equal the empty vector that ToBytes
    // returns for a null buffer, and the case would pass. The assertion ends the whole test, so
    // later cases are not run.
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
    // Reading our bytes back through libcapi20 checks the expected record too: a struct name that
    // the encoder skipped would be missing from the decoded map even if both byte strings matched.
    ref::Message back = ref::Decode(ours);
    EXPECT_EQ(back.structs, c.expected.structs);
    EXPECT_EQ(back.adr, c.expected.adr);
    EXPECT_EQ(back.number, 0x1234u);
  }
}

// A message we receive: libcapi20 encodes it, our factory decodes it into the
// named class, and re-encoding the object gives the same bytes.
struct ReceivedCase {
  const char* name;
  ref::Message message;
  // Receives the base class, so the dynamic_cast in each check proves which class the factory
  // chose, while the getters are called on CCapiMsg.
  std::function<void(const CCapiMsg&)> check;
};

std::vector<ReceivedCase> ReceivedCases() {
  std::vector<ReceivedCase> cases;
  {
    ref::Message m = Header(0xFF, 0x81, 0x01);
    m.ManuID = kBrn;
    m.Function = 9;
    // Nine bytes: the function word 9, the inner length 6, then the words 0xFFFF, 1 and 0.
    // GetLength reports 9, so the outer length prefix is not counted.
    m.structs["ManuData"] = {0x09, 0x00, 0x06, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00};
    cases.push_back({"MANUFACTURER_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfManufacturer*>(&c), nullptr);
                       EXPECT_EQ(c.GetManuID(), kBrn);
                       EXPECT_EQ(c.GetFunction(), 9u);
                       EXPECT_EQ(c.GetManuData().GetLength(), 9);
                     }});
  }
  {
    ref::Message m = Header(0xFF, 0x82, 0x01);
    m.ManuID = kBrn;
    m.Class = 2;
    m.Function = 9;
    m.structs["ManuData"] = {0x04, 0x00, 0x00};
    cases.push_back({"MANUFACTURER_IND", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgIndManufacturer*>(&c), nullptr);
                       EXPECT_EQ(c.GetClass(), 2u);
                     }});
  }
  {
    ref::Message m = Header(0x80, 0x81, 0x01);
    m.FacilitySelector = 3;
    // A zero word, the inner length 6, another zero word and the services as a double word, 0xFF
    // stored as FF 00 00 00. 2 + 1 + 2 + 4 gives the 9 checked below.
    m.structs["FacilityParameter"] = {0x00, 0x00, 0x06, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
    cases.push_back({"FACILITY_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfFacility*>(&c), nullptr);
                       EXPECT_EQ(c.GetFacilitySelector(), 3);
                       EXPECT_EQ(c.GetFacilityParameter().GetLength(), 9);
                     }});
  }
  {
    ref::Message m = Header(0x80, 0x82, 0x101);
    m.FacilitySelector = 1;
    m.structs["FacilityParameter"] = {'1', '2', '#'};
    cases.push_back({"FACILITY_IND", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgIndFacility*>(&c), nullptr);
                       EXPECT_EQ(c.GetFacilityParameter().Bytes(), (std::vector<BYTE>{'1', '2', '#'}));
                     }});
  }
  {
    ref::Message m = Header(0x08, 0x81, 0);
    m.Info = 0x2002;
    cases.push_back({"INFO_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfInfo*>(&c), nullptr);
                       EXPECT_EQ(c.GetInfo(), 0x2002);
                     }});
  }
  {
    ref::Message m = Header(0x08, 0x82, 0x101);
    m.InfoNumber = 0x4000;
    m.structs["InfoElement"] = {0x0A, 0x00, 0x00, 0x00};
    cases.push_back({"INFO_IND", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgIndInfo*>(&c), nullptr);
                       EXPECT_EQ(c.GetInfoNumber(), 0x4000);
                       EXPECT_EQ(c.GetInfoElement().GetLength(), 4);
                     }});
  }
  {
    ref::Message m = Header(0x05, 0x81, 0x01);
    cases.push_back({"LISTEN_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfListen*>(&c), nullptr);
                     }});
  }
  {
    ref::Message m = Header(0x02, 0x81, 0x201);
    m.Info = 0x2003;
    cases.push_back({"CONNECT_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfConnect*>(&c), nullptr);
                       EXPECT_EQ(c.GetPLCI(), 0x201u);
                       EXPECT_EQ(c.GetInfo(), 0x2003);
                     }});
  }
  {
    ref::Message m = Header(0x01, 0x81, 0x201);
    cases.push_back({"ALERT_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfAlert*>(&c), nullptr);
                     }});
  }
  {
    ref::Message m = Header(0x04, 0x81, 0x201);
    cases.push_back({"DISCONNECT_CONF", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgConfDisconnect*>(&c), nullptr);
                     }});
  }
  {
    ref::Message m = Header(0x04, 0x82, 0x201);
    m.Reason = 0x3490;
    cases.push_back({"DISCONNECT_IND", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgIndDisconnect*>(&c), nullptr);
                       EXPECT_EQ(c.GetReason(), 0x3490);
                     }});
  }
  {
    ref::Message m = Header(0x86, 0x82, 0x10201);
    // The upper half is not zero, so cutting the address to 32 bits would be noticed. The test
    // only compares the pointer and does not read through it.
    m.Data64 = 0x00007F0011223344ull;
    m.DataLength = 100;
    m.DataHandle = 9;
    cases.push_back({"DATA_B3_IND 64-bit", m, [](const CCapiMsg& c) {
                       EXPECT_NE(dynamic_cast<const CCapiMsgIndDataB3*>(&c), nullptr);
                       EXPECT_EQ(reinterpret_cast<uintptr_t>(c.GetDataPointer()), 0x00007F0011223344ull);
                       EXPECT_EQ(c.GetDataLength(), 100);
                     }});
  }
  return cases;
}

TEST(CapiMsgReferenceTest, ReceivedMessagesDecodeAndRoundTrip) {
  for (const ReceivedCase& c : ReceivedCases()) {
    SCOPED_TRACE(c.name);
    Bytes theirs = ref::Encode(c.message);
    ASSERT_FALSE(theirs.empty());
    // Subcommand kConf picks the confirmation factory and everything else counts as an indication,
    // so a request or response in the table would go to the wrong one. The encoded bytes are
    // declared first and so outlive the object built from them.
    std::unique_ptr<CCapiMsg> obj = c.message.subcommand == capi::kConf
                                        ? MakeCapiConfirmation(theirs.data(), theirs.size())
                                        : MakeCapiIndication(theirs.data(), theirs.size());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetCommand(), c.message.command);
    EXPECT_EQ(obj->GetAppId(), 3);
    EXPECT_EQ(obj->GetMessageNumber(), 0x1234);
    EXPECT_EQ(obj->GetAddress(), c.message.adr);
    c.check(*obj);
    // Re-encoding covers fields that the case's own check does not look at, since a value lost in
    // decoding changes the bytes.
    EXPECT_EQ(ToBytes(obj->BuildMessage()), theirs);
  }
}

// Our B protocol has no global configuration member; libcapi20's has one more
// (empty) byte inside the composed struct.
TEST(CapiMsgReferenceTest, ComposedBProtocolLacksGlobalConfiguration) {
  CCapiMsgReqConnect ours;
  ours.SetAppId(3);
  ours.SetMessageNumber(0x1234);
  ours.SetCIPValue(16);
  ours.SetB1Protocol(1);
  ours.SetB2Protocol(1);
  Bytes mine = ToBytes(ours.BuildMessage());
  // The first byte is the total, 0x20 for 32 bytes. Offset 12 holds the CIP value 16, offsets 14
  // to 17 four empty structs and offset 18 the B protocol length 9: three protocol words, then
  // three empty configurations. Four more empty structs end the message.
  const Bytes expected = {0x20, 0x00, 0x03, 0x00, 0x02, 0x80, 0x34, 0x12, 0x01, 0x00, 0x00,
                          0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x01, 0x00, 0x01,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(mine, expected);

  ref::Message m = Header(0x02, 0x80, 0x01);
  m.CIPValue = 16;
  m.B1protocol = 1;
  m.B2protocol = 1;
  m.bprotocolDefault = false;
  Bytes theirs = ref::Encode(m);
  ASSERT_EQ(theirs.size(), mine.size() + 1);
  // Ten content bytes follow at offsets 19 to 28. The extra one is the last of them, which is why
  // the erase below takes offset 28.
  EXPECT_EQ(theirs[18], 0x0A);
  // Drop libcapi20's global configuration byte and its share of both lengths.
  theirs.erase(theirs.begin() + 18 + 10);
  theirs[18] = 0x09;
  // The total goes from 33 to 32. Changing the low byte alone is enough because the length stays
  // below 256.
  theirs[0] = static_cast<uint8_t>(theirs[0] - 1);
  EXPECT_EQ(theirs, mine);
}

// CONNECT_IND carries a second calling party number after the additional
// info; libcapi20 has no such parameter.
TEST(CapiMsgReferenceTest, ConnectIndSecondCallingNumber) {
  ref::Message m = Header(0x02, 0x82, 0x201);
  m.CIPValue = 1;
  m.structs["CalledPartyNumber"] = {0x80, '2', '2'};
  m.structs["CallingPartyNumber"] = {0x21, 0x83, '1', '2', '3'};
  Bytes theirs = ref::Encode(m);
  CCapiMsgIndConnect ind(theirs.data(), theirs.size());
  char buf[16];
  WORD type = 0;
  // The returned count includes the terminating zero, so "123" gives 4. The type joins the two
  // leading octets with the first one low: 0x21 and 0x83 give 0x8321.
  EXPECT_EQ(ind.GetCallingPartyNumber(buf, sizeof(buf), &type), 4u);
  EXPECT_STREQ(buf, "123");
  EXPECT_EQ(type, 0x8321);
  EXPECT_EQ(ind.GetCalledPartyNumber(buf, sizeof(buf)), 3u);
  EXPECT_STREQ(buf, "22");
  // A missing number gives 0, not the 1 that an empty string with its terminator would count as.
  EXPECT_EQ(ind.GetSecondCallingPartyNumber(buf, sizeof(buf)), 0u);

  // Ours re-encodes with the (empty) second number: one byte more.
  Bytes mine = ToBytes(ind.BuildMessage());
  Bytes longer = theirs;
  // An empty struct is just the length byte 0. The message is short, so raising the low byte of
  // the total needs no carry.
  longer.push_back(0);
  longer[0] = static_cast<uint8_t>(longer[0] + 1);
  EXPECT_EQ(mine, longer);

  // A second number after the additional info is read; libcapi20 skips it.
  Bytes with_second = theirs;
  // 5 is the struct length: two leading octets and three digits.
  for (BYTE b : std::initializer_list<BYTE>{0x05, 0x01, 0x80, '7', '7', '7'}) with_second.push_back(b);
  with_second[0] = static_cast<uint8_t>(with_second.size());
  CCapiMsgIndConnect ind2(with_second.data(), with_second.size());
  EXPECT_EQ(ind2.GetSecondCallingPartyNumber(buf, sizeof(buf), &type), 4u);
  EXPECT_STREQ(buf, "777");
  // The decoded map must equal the one without the second number, which shows that the trailing
  // struct disturbs none of the known parameters.
  EXPECT_EQ(ref::Decode(with_second).structs, m.structs);
}

}  // namespace
