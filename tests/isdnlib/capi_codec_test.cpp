/*
 * Checks how CAPI messages are turned into bytes, read back and printed. Most tests fill a `_cmsg`
 * or a message class, encode it into a buffer and compare exact offsets and lengths; others decode
 * handmade bytes, including ones whose lengths do not add up. The name and info text tables and
 * the builders for parameter structs are tested by their results alone. The trace tests at the end
 * install a callback or a sink in global state, so each must remove its own before its local
 * buffer or sink goes away.
 */
#include "isdnlib/capi_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "isdnlib/capi_msg.h"
#include "isdnlib/capi_trace.h"
#include "isdnlib/msg_struct.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Encoded(const CMsgStruct& s) {
  return s.Encoded();
}

TEST(CapiCodecTest, StructLengthFormSwitchesAt255) {
  // 254 is the last length that fits the single length byte, giving 255 bytes in all. From 255 on
  // the prefix is 0xFF and a WORD, giving 3 + 255 = 258.
  std::string c254(254, 'x'), c255(255, 'y');
  CMsgStruct a, b;
  a.New(c254.data(), 254);
  b.New(c255.data(), 255);
  Bytes ea = Encoded(a), eb = Encoded(b);
  ASSERT_EQ(ea.size(), 255u);
  EXPECT_EQ(ea[0], 254);
  ASSERT_EQ(eb.size(), 258u);
  EXPECT_EQ((Bytes{eb[0], eb[1], eb[2], eb[3]}), (Bytes{0xFF, 0xFF, 0x00, 'y'}));
}

TEST(CapiCodecTest, ComposedStructOf255BytesMovesMembers) {
  // INFO_REQ whose additional info members add up to 255 bytes.
  std::vector<BYTE> keypad(1 + 249, 'k');
  keypad[0] = 249;  // struct of 249 content bytes: 250 encoded, plus four empty members = 254
  std::vector<BYTE> uud = {1, 'u'};  // one more member byte: 255 in all
  _cmsg r;
  CapiCmsgHeader(&r, 1, capi::kInfo, capi::kReq, 1, 0x101);
  r.Keypadfacility = keypad.data();
  r.Useruserdata = uud.data();
  BYTE buf[2048];
  ASSERT_EQ(CapiCmsgToMessage(&r, buf), 0u);
  // header 8, PLCI 4, called party 1, then 0xFF + WORD 255 + members.
  EXPECT_EQ(capi::GetWord(buf), 8 + 4 + 1 + 3 + 255);
  EXPECT_EQ(buf[13], 0xFF);
  EXPECT_EQ(capi::GetWord(buf + 14), 255);
  EXPECT_EQ(buf[16], 0);    // B channel information
  EXPECT_EQ(buf[17], 249);  // keypad facility, moved two bytes on

  _cmsg back;
  ASSERT_EQ(CapiMessageToCmsg(&back, buf, sizeof(buf)), 0u);
  // A composed struct with content comes back marked as such, with its members set one by one.
  EXPECT_EQ(back.AdditionalInfo, CAPI_COMPOSE);
  ASSERT_NE(back.Useruserdata, nullptr);
  EXPECT_EQ(back.Useruserdata[1], 'u');
}

TEST(CapiCodecTest, DefaultComposedStructsAreOneZeroByte) {
  _cmsg r;
  CapiCmsgHeader(&r, 1, capi::kConnect, capi::kReq, 1, 1);
  r.BProtocol = CAPI_DEFAULT;
  r.AdditionalInfo = CAPI_DEFAULT;
  r.B1protocol = 5;  // skipped with its struct
  BYTE buf[2048];
  ASSERT_EQ(CapiCmsgToMessage(&r, buf), 0u);
  // Header 8, controller 4, CIP value 2, four empty party structs, the B protocol, three empty
  // capability structs and the additional info make 23. Each struct takes one zero byte, which
  // puts the B protocol at 18 and the additional info at 22.
  EXPECT_EQ(capi::GetWord(buf), 23);
  EXPECT_EQ(buf[18], 0);  // B protocol
  EXPECT_EQ(buf[22], 0);  // additional info
}

TEST(CapiCodecTest, DecodeStopsAtTheMessageLength) {
  // CONNECT_IND that ends after the PLCI.
  BYTE msg[64] = {12, 0, 1, 0, capi::kConnect, capi::kInd, 5, 0, 0x01, 0x02, 0, 0, 0x10, 0x00, 5, '1'};
  _cmsg r;
  ASSERT_EQ(CapiMessageToCmsg(&r, msg, sizeof(msg)), 0u);
  EXPECT_EQ(r.adr, 0x201u);
  EXPECT_EQ(r.CIPValue, 0);
  EXPECT_EQ(r.CalledPartyNumber, nullptr);

  CCapiMsgIndConnect ind(msg, sizeof(msg));
  EXPECT_EQ(ind.GetPLCI(), 0x201u);
  EXPECT_EQ(ind.GetCIPValue(), 0);
}

TEST(CapiCodecTest, StructRunningPastTheMessageIsRefused) {
  // The last byte announces a struct of 9 bytes where the message ends. The decoder refuses the
  // message as a whole, so the message class reports PLCI 0 although those bytes were there.
  BYTE msg[] = {15, 0, 1, 0, capi::kInfo, capi::kInd, 5, 0, 1, 1, 0, 0, 0x00, 0x40, 9};
  _cmsg r;
  EXPECT_EQ(CapiMessageToCmsg(&r, msg, sizeof(msg)), static_cast<unsigned>(kCodecMalformed));
  CCapiMsgIndInfo ind(msg, sizeof(msg));
  EXPECT_EQ(ind.GetPLCI(), 0u);
  EXPECT_EQ(ind.GetInfoNumber(), 0);
  // The buffer size bounds the read even when the length field claims more.
  BYTE shortmsg[] = {200, 0, 1, 0, capi::kInfo, capi::kConf, 5, 0, 1, 1};
  EXPECT_EQ(CapiMessageToCmsg(&r, shortmsg, sizeof(shortmsg)), static_cast<unsigned>(kCodecMalformed));
}

TEST(CapiCodecTest, UnknownMessagesHaveNoList) {
  EXPECT_EQ(CapiCommandIndex(0x06, capi::kConf), -1);  // the slot MANUFACTURER_REQ lives in
  EXPECT_EQ(CapiCommandIndex(capi::kManufacturer, capi::kReq), 24);
  EXPECT_EQ(CapiCommandIndex(capi::kManufacturer, capi::kResp), 78);
  EXPECT_EQ(CapiCommandIndex(0x40, capi::kReq), -1);
  EXPECT_STREQ(GetCapiMessageName(capi::kConnectB3T90Active, capi::kResp), "CONNECT_B3_T90_ACTIVE_RESP");
  EXPECT_STREQ(GetCapiMessageName(capi::kAlert, capi::kInd), "unknown");
  // Tries every command with the four subcommands 0x80 to 0x83, so a message added to or lost from
  // the table changes the total.
  int lists = 0;
  for (int c = 0; c < 256; ++c) {
    for (int s = 0x80; s <= 0x83; ++s)
      lists += CapiCommandIndex(static_cast<BYTE>(c), static_cast<BYTE>(s)) >= 0;
  }
  EXPECT_EQ(lists, 48);
}

TEST(CapiCodecTest, InfoTexts) {
  // The texts are compared letter for letter, so a change to the wording in the table must be made
  // here too.
  EXPECT_STREQ(GetCapiInfoText(0x3491), "User busy");
  EXPECT_STREQ(GetCapiInfoText(0x1002), "Logical block size to small, must be at least 128 Bytes");
  EXPECT_STREQ(GetCapiInfoText(0x350C), "Error on comression");
  EXPECT_STREQ(GetCapiInfoText(0x8101), "No radio coverage (no service possible)");
  EXPECT_STREQ(GetCapiInfoText(0x8155), "GSM specific local Reason");
  EXPECT_STREQ(GetCapiInfoText(0x3700),
               "Error information regarding context of supplementary service request");
  EXPECT_STREQ(GetCapiInfoText(0x300F), "unknown");
  EXPECT_STREQ(GetCapiInfoText(0x3484), "unknown");
  EXPECT_STREQ(GetCapiCommandName(0x41), "SELECT_B_PROTOCOL");
  EXPECT_STREQ(GetCapiCommandName(0xFF), "unknown");
  EXPECT_STREQ(GetCapiSubCommandName(0x83), "RESP");
  EXPECT_STREQ(GetCapiSubCommandName(0x84), "unknown");
}

TEST(CapiCodecTest, PartyNumberStructs) {
  struct Case {
    const char* name;
    std::function<void(CCapiMsgReqConnect&)> set;
    Bytes called, calledSub, calling, callingSub;
  };
  // The called number is preceded by one octet, the calling number by two. In the second of these
  // 0x20 marks the number as restricted, turning 0x80 into 0xA0. When suppression is asked for
  // without a number the two octets are still sent, since the restriction would otherwise be lost;
  // with neither, the struct is empty.
  const std::vector<Case> cases = {
      {"called with subaddress",
       [](CCapiMsgReqConnect& m) { m.SetCalledParty("123", "ab"); },
       {0x80, '1', '2', '3'},
       {0x80, 0x50, 'a', 'b'},
       {},
       {}},
      {"called empty", [](CCapiMsgReqConnect& m) { m.SetCalledParty("", nullptr); }, {}, {}, {}, {}},
      {"calling allowed",
       [](CCapiMsgReqConnect& m) { m.SetCallingParty("9", "", false); },
       {},
       {},
       {0x00, 0x80, '9'},
       {}},
      {"calling restricted",
       [](CCapiMsgReqConnect& m) { m.SetCallingParty("9", nullptr, true); },
       {},
       {},
       {0x00, 0xA0, '9'},
       {}},
      {"suppress without number",
       [](CCapiMsgReqConnect& m) { m.SetCallingParty("", nullptr, true); },
       {},
       {},
       {0x00, 0xA0},
       {}},
      {"no number, no suppress",
       [](CCapiMsgReqConnect& m) { m.SetCallingParty(nullptr, nullptr, false); },
       {},
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCapiMsgReqConnect m;
    c.set(m);
    EXPECT_EQ(m.Params().CalledPartyNumber.Bytes(), c.called);
    EXPECT_EQ(m.Params().CalledPartySubaddress.Bytes(), c.calledSub);
    EXPECT_EQ(m.Params().CallingPartyNumber.Bytes(), c.calling);
    EXPECT_EQ(m.Params().CallingPartySubaddress.Bytes(), c.callingSub);
  }
}

TEST(CapiCodecTest, ControllerRange) {
  CCapiMsgReqConnect m;
  EXPECT_EQ(m.GetAddress(), 1u);
  // Valid controllers are 1 to 127, and a refused value leaves the address as it was. Passing
  // false as the second argument sets bit 7, so 5 becomes 0x85.
  EXPECT_FALSE(m.SetController(0, true));
  EXPECT_FALSE(m.SetController(128, true));
  EXPECT_EQ(m.GetAddress(), 1u);
  EXPECT_TRUE(m.SetController(5, false));
  EXPECT_EQ(m.GetAddress(), 0x85u);
}

TEST(CapiCodecTest, ParameterStructEncodings) {
  CMsgStruct s;
  CB1Configuration b1;
  b1.Build(&s);
  // With nothing set the struct is empty, which encodes as a single zero byte.
  EXPECT_EQ(Encoded(s), Bytes{0});
  b1.m_wMaxBitRate = 9600;
  b1.m_wBitsPerCharacter = 8;
  b1.Build(&s);
  // Four words, low byte first: 9600 is 0x2580 and gives 0x80, 0x25. The extended form appends two
  // more words, 12 bytes in all, the last being the speed negotiation.
  EXPECT_EQ(Encoded(s), (Bytes{8, 0x80, 0x25, 8, 0, 0, 0, 0, 0}));
  b1.m_bExtended = true;
  b1.m_wSpeedNegotiation = 2;
  b1.Build(&s);
  EXPECT_EQ(Encoded(s), (Bytes{12, 0x80, 0x25, 8, 0, 0, 0, 0, 0, 0, 0, 2, 0}));

  CB3Configuration b3;
  b3.m_wWindowSize = 7;
  b3.Build(&s, 2);
  // Protocol 2 takes eight words, 16 bytes. Protocol 0 has no configuration, so the window size
  // set above is dropped and the struct emptied.
  EXPECT_EQ(s.GetLength(), 16);
  b3.Build(&s, 0);
  EXPECT_TRUE(s.IsEmpty());

  CBChannelInformation ch;
  ch.m_wChannel = 9;  // above 4 counts as B channel
  ch.Build(&s);
  EXPECT_EQ(Encoded(s), (Bytes{2, 0, 0}));
  ch.m_wChannel = 3;
  ch.Build(&s);
  // Channel 3 is followed by an operation word and a 31-byte channel mask: 2 + 2 + 31 = 35.
  EXPECT_EQ(s.GetLength(), 35);
}

TEST(CapiCodecTest, GetStringBounds) {
  CMsgStruct s;
  s.New("abc", 3);
  char buf[8] = "zz";
  // A buffer of one byte has no room for a character, so 0 is returned and the buffer is not
  // touched. A start at the end of the content also gives 0.
  EXPECT_EQ(s.GetString(buf, 1), 0u);
  EXPECT_STREQ(buf, "zz");
  EXPECT_EQ(s.GetString(buf, sizeof(buf), 3), 0u);
  EXPECT_EQ(s.GetString(buf, 3, 0), 3u);
  EXPECT_STREQ(buf, "ab");
}

// The trace callback is a plain function without a context argument, so it leaves its last text
// and kind in globals.
std::string gLast;
int gKind = -1;
void Capture(const char* text, int kind, CAPIMSG) {
  gLast = text;
  gKind = kind;
}

TEST(CapiCodecTest, TracePrintsBytesAndBanner) {
  std::vector<char> buffer(9216);
  CapiTraceStart(buffer.data(), buffer.size(), &Capture);
  // Starting the trace calls the callback at once with the banner.
  EXPECT_EQ(gKind, kTraceBanner);
  EXPECT_EQ(gLast.rfind("+---------------------------------------------------------------------\n"
                        "|   COMMON-ISDN-API   Development Kit      Brint-Berlin      Version 2.0\n|\n|",
                        0),
            0u);

  CCapiMsgReqFacility req;
  req.SetAppId(2);
  req.SetMessageNumber(0x10);
  const BYTE p[] = {0x41, 0x42, 0x00, 0x01, 0x43};
  req.SetFacilityParam(p, sizeof(p));
  CapiMsgBuffer m = req.BuildMessage();
  CapiTraceMessage(m.get());
  // Stops the trace before `buffer` is destroyed. The kind checked below is still that of the
  // message, so stopping prints nothing.
  CapiTraceStart(nullptr, 0, nullptr);
  EXPECT_EQ(gKind, kTraceMessage);
  // LEN counts 8 + 4 + 2 and a struct of 1 + 5 bytes, 20 in all. Printable bytes appear as
  // characters, the others in hex between angle brackets.
  EXPECT_EQ(gLast,
            "\nFACILITY_REQ               ID=002 #0x0010 LEN=0020\n"
            "  Controller/PLCI/NCCI             = 0x0\n"
            "  FacilitySelector                 = 0x1\n"
            "  FacilityRequestParameter         = AB<00 01>C\n");
}

}  // namespace

namespace {

class CollectingTrace : public CIsdn2Trace {
 public:
  void Write(const char* text) override { lines += text; }
  std::string lines;
};

TEST(CapiTraceSinkTest, LevelsAndLongValues) {
  CollectingTrace sink;
  EXPECT_EQ(Isdn2TraceLevel(0, "nobody %d", 1), 0);  // no sink installed
  gpIsdn2Trace = &sink;
  // Only level 1 is switched off; level 2 still gets through.
  sink.SetLevel(1, false);
  Isdn2TraceLevel(1, "hidden");
  Isdn2TraceLevel(2, "shown %d", 2);
  EXPECT_EQ(sink.lines, "shown 2");
  sink.lines.clear();

  ASSERT_TRUE(sink.Open());
  std::string element(40, 'e');
  // A length byte and 40 characters; the first 'e' is overwritten by the length.
  std::vector<BYTE> encoded(element.size() + 1, 'e');
  encoded[0] = static_cast<BYTE>(element.size());
  _cmsg r;
  CapiCmsgHeader(&r, 1, capi::kInfo, capi::kInd, 3, 0x101);
  r.InfoNumber = 0x1C;
  r.InfoElement = encoded.data();
  BYTE buf[2048];
  ASSERT_EQ(CapiCmsgToMessage(&r, buf), 0u);
  Isdn2TraceMessage(buf);
  sink.Close();
  // The global pointer refers to a local object, so it is cleared before the test ends.
  gpIsdn2Trace = nullptr;
  EXPECT_NE(sink.lines.find("INFO_IND"), std::string::npos);
  // The value has 40 characters; the trace line shows the first 28 and three dots.
  EXPECT_NE(sink.lines.find("  InfoElement                      = " + std::string(28, 'e') + "...\n"),
            std::string::npos)
      << sink.lines;
}

}  // namespace
