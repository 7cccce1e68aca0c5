// The connection engine: registration, polling, the call state machine, the
// send window and CCBS, against the fake CAPI.
#include <gtest/gtest.h>

#include <memory>

#include "fake_capi.h"
#include "isdnlib/isdn2_mfc.h"
#include "isdnlib/signal_table.h"
#include "platform/clock.h"

namespace {

using fake::Bytes;

// Joins a raw prefix to a second byte string; the tests use it to put a function word or a leading
// byte in front of an already encoded struct.
Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out;
  out.reserve(a.size() + b.size());
  for (BYTE x : a) out.push_back(x);
  for (BYTE x : b) out.push_back(x);
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  // Fills the profile before the engine is built, as the fake wants its scripted values set before
  // use. Bytes 12 and 13 are the low bytes of one little-endian DWORD of B2 protocol bits, so
  // protocols 0 to 15 are offered, including the 8 that one test selects. The engine is still
  // unregistered afterwards.
  void SetUp() override {
    capi.profile[4] = 0x08;  // DTMF
    capi.profile[8] = 0xFF;
    capi.profile[12] = 0xFF;
    capi.profile[13] = 0xFF;
    capi.profile[16] = 0xFF;
    isdn = std::make_unique<CIsdn2Mfc>(capi, &table);
  }

  // Registers the engine, then attaches the window. A failed ASSERT in a helper leaves just the
  // helper, so the calling test would run on with an unregistered engine.
  void Registered() {
    ASSERT_EQ(isdn->Register(10, 1024, 1, true), 0);
    isdn->SetNotifyWindow(&window);
  }

  // Hands one message to the engine and polls for exactly one. The poll runs on the test's own
  // thread, so states, puts and window entries can be checked as soon as this returns.
  void Deliver(const Bytes& message) {
    capi.Queue(message);
    WORD n = 1;
    isdn->DoPoll(&n);
  }

  // Decodes the newest put, so at least one must exist. Struct parameters in a _cmsg are pointers,
  // hence the bytes are kept in the member `last` and not in a local; the next call replaces them,
  // so use such pointers before calling again.
  _cmsg LastPut() {
    last = capi.Puts().back();
    _cmsg r;
    EXPECT_EQ(CapiMessageToCmsg(&r, last.data(), last.size()), 0u);
    return r;
  }

  // Lists the new-state codes in recorded order since the last Take, so comparing the whole vector
  // catches a missing, extra or swapped transition.
  std::vector<LPARAM> States() {
    std::vector<LPARAM> out;
    for (const auto& e : window.Entries()) {
      if (e.message == WM_ISDN_NEW_STATE) out.push_back(e.lParam);
    }
    return out;
  }

  // Counts posted and sent messages alike; each comparison adds 0 or 1.
  int CountOf(unsigned message) {
    int n = 0;
    for (const auto& e : window.Entries()) n += e.message == message;
    return n;
  }

  // Brings an incoming call up to the connected B channel (state 4).
  void IncomingCallConnected() {
    // The addresses build on each other: controller 1, then PLCI 0x201 for the call on it, then
    // NCCI 0x10201, which is 0x10000 on top of that PLCI. The indications have to come in this
    // order, D channel before B channel, for the state to reach 4.
    ASSERT_EQ(isdn->Listen("", 0x1FFF03FF, 127), 1);
    Deliver(fake::Message(capi::kListen, capi::kConf, 2, 1));
    EXPECT_EQ(isdn->GetListenState(), 2);
    // Two header bytes precede the digits. The 0x21 marks a national number, which is why the
    // formatted number later gains one leading zero: 555 becomes 0555.
    Bytes calling = fake::Struct({0x21, 0x83, '5', '5', '5'});
    window.onSend = [](unsigned, WPARAM, LPARAM) -> LRESULT { return 0; };  // accept
    Deliver(fake::Message(capi::kConnect, capi::kInd, 3, 0x201, [&](_cmsg& r) {
      r.CIPValue = 1;
      r.CallingPartyNumber = calling.data();
    }));
    Deliver(fake::Message(capi::kConnectActive, capi::kInd, 4, 0x201));
    Deliver(fake::Message(capi::kConnectB3, capi::kInd, 5, 0x10201));
    Deliver(fake::Message(capi::kConnectB3Active, capi::kInd, 6, 0x10201));
    ASSERT_EQ(isdn->GetState(), CIsdn2::kConnectedB);
  }

  // Members are destroyed in reverse order, so `isdn` goes while the fake CAPI, the window and the
  // table it was given still exist. Keep it declared after them.
  fake::FakeCapi capi;
  fake::Recorder window;
  CSignalTable table;
  std::unique_ptr<CIsdn2Mfc> isdn;
  Bytes last;
};

// Register itself puts a request. A full queue is tolerated and leaves the engine registered
// without an answer, whereas an illegal application id makes Register fail with that code and undo
// the registration.
TEST_F(EngineTest, RegistrationWithARefusedServicesRequest) {
  capi.putResult = [](const Bytes&) { return unsigned{capi::kQueueFull}; };
  EXPECT_EQ(isdn->Register(10, 1024, 1, true), 0);
  EXPECT_TRUE(isdn->IsRegistered());

  CIsdn2Mfc other(capi, &table);
  capi.putResult = [](const Bytes&) { return unsigned{capi::kIllegalAppId}; };
  EXPECT_EQ(other.Register(10, 1024, 1, true), capi::kIllegalAppId);
  EXPECT_FALSE(other.IsRegistered());
  // Both engines share this fake, so the single release belongs to the failed registration; the
  // first engine keeps its own.
  EXPECT_EQ(capi.releaseCalls, 1);
}

TEST_F(EngineTest, SupportedServicesAnswer) {
  Registered();
  struct Case {
    WORD info;
    WORD ssInfo;
    DWORD expected;
    int errors;
  };
  // Row one succeeds and yields the mask 255. In the next two, 0x300E inside the parameter and
  // 0x300B as the message's Info leave the mask at 0 without telling the window, while Info 0x2002
  // also leaves 0 but records one error.
  const Case cases[] = {{0, 0, 255, 0}, {0, 0x300E, 0, 0}, {0x300B, 0, 0, 0}, {0x2002, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ssInfo);
    window.Take();
    // A new engine for each row keeps a mask from an earlier row out of the result.
    CIsdn2Mfc fresh(capi, &table);
    capi.appId = 9;
    ASSERT_EQ(fresh.Register(10, 1024, 1, true), 0);
    fresh.SetNotifyWindow(&window);
    // Two structs are nested, low bytes first. For 0x300E the inner one is 6, 0x0E, 0x30, 255, 0,
    // 0, 0; with the two zero function bytes in front the outer length is 2 + 7 = 9.
    Bytes inner = fake::Struct({static_cast<BYTE>(c.ssInfo), static_cast<BYTE>(c.ssInfo >> 8), 255, 0, 0, 0});
    Bytes encoded = fake::Struct(Concat({0, 0}, inner));
    capi.Queue(fake::Message(capi::kFacility, capi::kConf, 1, 1, [&](_cmsg& r) {
      r.Info = c.info;
      r.FacilitySelector = 3;
      r.FacilityConfirmationParameter = encoded.data();
    }));
    WORD n = 1;
    fresh.DoPoll(&n);
    EXPECT_EQ(fresh.GetSupportedServices(), c.expected);
    EXPECT_EQ(static_cast<int>(window.Entries().size()), c.errors);
    fresh.SetNotifyWindow(nullptr);
  }
}

// Without a Listen call the engine turns the call away by itself: the response has Reject 1 and
// repeats message number 3 of the indication, and the window hears nothing.
TEST_F(EngineTest, CallWhileNotListeningIsRejected) {
  Registered();
  Deliver(fake::Message(capi::kConnect, capi::kInd, 3, 0x301));
  _cmsg resp = LastPut();
  EXPECT_EQ(resp.Command, capi::kConnect);
  EXPECT_EQ(resp.Subcommand, capi::kResp);
  EXPECT_EQ(resp.Reject, 1);
  EXPECT_EQ(resp.Messagenumber, 3);
  EXPECT_EQ(isdn->GetIgnoredCalls(), 1);
  // The ignored call stays counted until its disconnect indication arrives for the same PLCI,
  // which must be answered too.
  Deliver(fake::Message(capi::kDisconnect, capi::kInd, 4, 0x301, [](_cmsg& r) { r.Reason = 0x3490; }));
  EXPECT_EQ(LastPut().Command, capi::kDisconnect);
  EXPECT_TRUE(window.Entries().empty());
  EXPECT_EQ(isdn->GetIgnoredCalls(), 0);
}

TEST_F(EngineTest, IncomingCallStatesAndClearing) {
  Registered();
  IncomingCallConnected();
  EXPECT_EQ(States(), (std::vector<LPARAM>{1, 2, 3, 4}));
  EXPECT_EQ(isdn->FormatCallingNumber(true), "0555");
  EXPECT_EQ(CountOf(WM_ISDN_CONNECT), 1);

  window.Take();
  // With a B channel up, Disconnect asks for the B channel first. The D channel request follows
  // once the B3 side is confirmed and indicated as down, so the address changes from 0x10201 to
  // 0x201.
  EXPECT_EQ(isdn->Disconnect(), 1);
  EXPECT_EQ(LastPut().Command, capi::kDisconnectB3);
  Deliver(fake::Message(capi::kDisconnectB3, capi::kConf, 7, 0x10201));
  Deliver(fake::Message(capi::kDisconnectB3, capi::kInd, 8, 0x10201));
  EXPECT_EQ(LastPut().Command, capi::kDisconnect);  // the D channel follows
  EXPECT_EQ(LastPut().Subcommand, capi::kReq);
  Deliver(fake::Message(capi::kDisconnect, capi::kConf, 9, 0x201));
  Deliver(fake::Message(capi::kDisconnect, capi::kInd, 10, 0x201, [](_cmsg& r) { r.Reason = 0x3490; }));
  // State 2 comes up a second time because the call falls back to the D channel alone between the
  // two clearing steps: 5 and 2 for the B channel, 6 and 0 for the D channel.
  EXPECT_EQ(States(), (std::vector<LPARAM>{5, 2, 6, 0}));
  auto entries = window.Entries();
  // The disconnect message comes after the change to state 0 and carries the reason from the
  // indication.
  EXPECT_EQ(entries.back().message, WM_ISDN_DISCONNECT);
  EXPECT_EQ(entries.back().lParam, 0x3490);
  EXPECT_EQ(isdn->GetPlci(), 0u);
}

// At most seven blocks may be unconfirmed. Of ten queued blocks seven go out and three wait;
// confirming one leaves six open, so the next TransmitData sends one more and two remain.
TEST_F(EngineTest, SendWindowOfSeven) {
  Registered();
  IncomingCallConnected();
  for (WORD i = 1; i <= 10; ++i) ASSERT_TRUE(isdn->PutData(std::string(5, 'd'), i, 0));
  std::size_t before = capi.PutCount();
  EXPECT_TRUE(isdn->TransmitData());
  EXPECT_EQ(capi.PutCount() - before, 7u);
  EXPECT_EQ(isdn->GetSendQueueCount(), 3);
  EXPECT_EQ(isdn->GetConfirmQueueCount(), 7);
  _cmsg data = LastPut();
  EXPECT_EQ(data.Command, capi::kDataB3);
  EXPECT_EQ(data.DataLength, 5);
  // The block's address travels in the 64-bit field, and the 32-bit one stays zero.
  EXPECT_EQ(data.Data, 0u);
  EXPECT_NE(data.Data64, 0u);

  // The data handle tells which block is confirmed; 1 is the handle given to the first PutData.
  Deliver(fake::Message(capi::kDataB3, capi::kConf, 20, 0x10201, [](_cmsg& r) { r.DataHandle = 1; }));
  EXPECT_EQ(isdn->GetConfirmQueueCount(), 6);
  EXPECT_TRUE(isdn->TransmitData());
  EXPECT_EQ(isdn->GetSendQueueCount(), 2);
  EXPECT_EQ(window.Entries().back().message, WM_ISDN_DATA_CONFIRMED);
}

// The count is read and written: it goes in as the limit, 5, and comes back as the number handled,
// 2. The third attempt finds nothing and its code becomes the result.
TEST_F(EngineTest, PollCountStopsAtAnEmptyQueue) {
  Registered();
  capi.Queue(fake::Message(capi::kInfo, capi::kConf, 1, 0x55));
  capi.Queue(fake::Message(capi::kInfo, capi::kConf, 2, 0x55));
  WORD n = 5;
  EXPECT_EQ(isdn->DoPoll(&n), capi::kQueueEmpty);
  EXPECT_EQ(n, 2);
}

TEST_F(EngineTest, UnbuildableMessageIsReported) {
  Registered();
  // The length field, 12, matches the 8 header bytes plus 4 address bytes, so the subcommand 0x85
  // is what makes this message unusable.
  Bytes bad = {12, 0, 7, 0, capi::kInfo, 0x85, 1, 0, 0, 0, 0, 0};  // neither confirmation nor indication
  Deliver(bad);
  ASSERT_EQ(window.Entries().size(), 1u);
  EXPECT_EQ(window.Entries()[0].lParam, kIsdnErrorNoObject);
}

// The id counter is static and shared with the other tests, so its start is unknown; the loop
// draws until it sees 127. The next id is 1, which leaves out 0 and keeps each id within one
// positive BER byte.
TEST_F(EngineTest, InvokeIdWraps) {
  for (int i = 0; i < 130; ++i) {
    if (CIsdn2::NextInvokeId() == 127) break;
  }
  EXPECT_EQ(CIsdn2::NextInvokeId(), 1);
}

// The virtual clock makes the pause measurable to the millisecond without real waiting. It is
// installed before the engine registers, and the B2 protocol is set before the call comes in.
TEST_F(EngineTest, SelectBProtocolWaits100msBeforeConnectB3) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  Registered();
  isdn->SetB2Protocol(8);
  IncomingCallConnected();
  auto start = clock.Now();
  Deliver(fake::Message(capi::kSelectBProtocol, capi::kConf, 30, 0x201));
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(LastPut().Command, capi::kConnectB3);
}

TEST_F(EngineTest, ChargeUnits) {
  Registered();
  IncomingCallConnected();
  IsdnChargingRecord seen{};
  // Set after IncomingCallConnected, because that helper installs its own onSend and would replace
  // this one.
  window.onSend = [&](unsigned message, WPARAM, LPARAM lParam) -> LRESULT {
    // The lParam is a pointer to a record, so the contents are copied during the send instead of
    // keeping the pointer.
    if (message == WM_ISDN_CHARGING) seen = *reinterpret_cast<const IsdnChargingRecord*>(lParam);
    return 0;
  };
  // The amount is a little-endian DWORD: 12, 0, 0, 0 reads as 12. As `seen` starts zeroed, the
  // amount is the check that proves the message came.
  Bytes element = fake::Struct({12, 0, 0, 0});
  Deliver(fake::Message(capi::kInfo, capi::kInd, 40, 0x201, [&](_cmsg& r) {
    r.InfoNumber = 0x4000;
    r.InfoElement = element.data();
  }));
  EXPECT_EQ(seen.type, 0u);
  EXPECT_EQ(seen.amount, 12u);
}

TEST_F(EngineTest, OutgoingCall) {
  Registered();
  ASSERT_TRUE(isdn->SetService(16));
  ASSERT_EQ(isdn->Connect("0301234", "55", true), 1);
  auto puts = capi.Puts();
  // Three puts are expected: the request from Register, then LISTEN_REQ and CONNECT_REQ from
  // Connect. The zero CIP mask stops incoming calls from being signalled before the outgoing one
  // is placed.
  ASSERT_GE(puts.size(), 3u);
  _cmsg listen, connect;
  ASSERT_EQ(CapiMessageToCmsg(&listen, puts[puts.size() - 2].data(), puts[puts.size() - 2].size()), 0u);
  ASSERT_EQ(CapiMessageToCmsg(&connect, puts.back().data(), puts.back().size()), 0u);
  EXPECT_EQ(listen.Command, capi::kListen);
  EXPECT_EQ(listen.CIPmask, 0u);
  EXPECT_EQ(connect.Command, capi::kConnect);
  EXPECT_EQ(connect.CIPValue, 16);
  EXPECT_EQ(connect.BProtocol, CAPI_COMPOSE);
  EXPECT_EQ(connect.B1protocol, 1);
  EXPECT_EQ(connect.B2protocol, 1);
  // Index 0 holds the length and index 1 the number type, so index 2 is the presentation byte;
  // 0xA0 marks the number as restricted.
  EXPECT_EQ(connect.CallingPartyNumber[2], 0xA0);

  Deliver(fake::Message(capi::kConnect, capi::kConf, connect.Messagenumber, 0x401));
  EXPECT_EQ(isdn->GetState(), CIsdn2::kConnectingD);
  EXPECT_EQ(isdn->GetPlci(), 0x401u);
  // The 0x11 marks an international number, so 49 is shown as 0049, in contrast to the single zero
  // of a national one.
  Bytes connected = fake::Struct({0x11, 0x80, '4', '9'});
  Deliver(fake::Message(capi::kConnectActive, capi::kInd, 9, 0x401,
                        [&](_cmsg& r) { r.ConnectedNumber = connected.data(); }));
  EXPECT_EQ(isdn->GetState(), CIsdn2::kConnectedD);
  EXPECT_EQ(isdn->FormatCallingNumber(true), "0049");
  // No B channel exists yet, so Disconnect goes straight to the D channel request for this PLCI.
  EXPECT_EQ(isdn->Disconnect(), 1);
  EXPECT_EQ(LastPut().Command, capi::kDisconnect);
  EXPECT_EQ(LastPut().adr, 0x401u);
}

TEST_F(EngineTest, FailedConnectFallsBack) {
  Registered();
  ASSERT_EQ(isdn->Connect("1", "", false), 1);
  Deliver(fake::Message(capi::kConnect, capi::kConf, 3, 0x401, [](_cmsg& r) { r.Info = 0x2003; }));
  EXPECT_EQ(isdn->GetState(), CIsdn2::kDisconnected);
  auto entries = window.Entries();
  // One entry in all: the fallback to disconnected records the error but no new-state message. The
  // high word holds the CAPI info 0x2003, the low word the library's own code.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].lParam, (0x2003 << 16) | kIsdnErrorRequest);
}

TEST_F(EngineTest, AlertedCallAcceptedAndDtmf) {
  Registered();
  ASSERT_EQ(isdn->Listen("", 0x3, 127), 1);
  Deliver(fake::Message(capi::kListen, capi::kConf, 2, 1));
  // The send's result decides the call's fate: 0 accepts at once, 0x10000 alerts first. In the
  // second case CONNECT_IND stays unanswered until StopAlerting(0), which puts the CONNECT_RESP
  // with Reject 0.
  window.onSend = [](unsigned, WPARAM, LPARAM) -> LRESULT { return 0x10000; };  // alert
  Deliver(fake::Message(capi::kConnect, capi::kInd, 3, 0x201));
  EXPECT_EQ(LastPut().Command, capi::kAlert);
  EXPECT_EQ(isdn->GetState(), CIsdn2::kAlertingD);
  EXPECT_EQ(isdn->StopAlerting(0), 0);
  _cmsg resp = LastPut();
  EXPECT_EQ(resp.Command, capi::kConnect);
  EXPECT_EQ(resp.Subcommand, capi::kResp);
  EXPECT_EQ(resp.Reject, 0);
  EXPECT_EQ(isdn->GetState(), CIsdn2::kConnectingD);

  // One indication with two digits must give two window messages, in dialling order, and one
  // response to CAPI.
  Bytes digits = fake::Struct({'1', '#'});
  Deliver(fake::Message(capi::kFacility, capi::kInd, 4, 0x201, [&](_cmsg& r) {
    r.FacilitySelector = 1;
    r.FacilityIndicationParameter = digits.data();
  }));
  std::vector<LPARAM> dtmf;
  for (const auto& e : window.Entries()) {
    if (e.message == WM_ISDN_DTMF) dtmf.push_back(e.lParam);
  }
  EXPECT_EQ(dtmf, (std::vector<LPARAM>{'1', '#'}));
  EXPECT_EQ(LastPut().Command, capi::kFacility);
  EXPECT_EQ(LastPut().Subcommand, capi::kResp);
}

// The argument is a BER INTEGER: 128 and above need a leading zero byte, or
// the far end reads them as negative.
TEST(RoseTest, InvokeArgumentIsAPositiveInteger) {
  const struct {
    BYTE argument;
    Bytes tail;
  } cases[] = {{0x22, {0x02, 0x01, 0x22}},
               {0x7F, {0x02, 0x01, 0x7F}},
               {0x80, {0x02, 0x02, 0x00, 0x80}},
               {0xC8, {0x02, 0x02, 0x00, 0xC8}}};
  for (const auto& c : cases) {
    const auto bytes = rose::CcbsRequestInvoke(5, c.argument);
    ASSERT_GE(bytes.size(), c.tail.size());
    // The argument closes the element, so comparing the last bytes covers its tag, length and
    // value. Argument 0x22 gives 19 bytes in total, 0x80 gives 20 because of the added zero byte.
    EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(c.tail.size()), bytes.end()), c.tail)
        << +c.argument;
    // The element and the invoke component count what follows them.
    EXPECT_EQ(bytes[1], bytes.size() - 2) << +c.argument;
    EXPECT_EQ(bytes[4], bytes.size() - 5) << +c.argument;
    EXPECT_EQ(rose::CcbsDeactivateInvoke(5, c.argument).size(), bytes.size());
  }
}

// Wraps a ROSE component as a Facility element, with 0x91 in front. The struct's length byte takes
// the place of the element's own length, so `component` starts at its tag.
Bytes FacilityInfoInd(WORD number, const Bytes& component) {
  Bytes element = fake::Struct(Concat({0x91}, component));
  return fake::Message(capi::kInfo, capi::kInd, number, 0x201, [&](_cmsg& r) {
    r.InfoNumber = 0x001C;
    r.InfoElement = element.data();
  });
}

TEST_F(EngineTest, CcbsActivationStatusAndRecall) {
  Registered();
  // CallInfoRetain with call linkage id 0x22.
  Deliver(FacilityInfoInd(
      1, {0xA1, 0x0E, 0x02, 0x01, 0x05, 0x06, 0x06, 0x04, 0x00, 0x82, 0x67, 0x01, 0x01, 0x02, 0x01, 0x22}));
  EXPECT_TRUE(isdn->IsRetentionActive());
  // Recall needs the retained linkage id: the 0x22 that ends the indication above comes back as
  // the argument of the request.
  ASSERT_EQ(isdn->ActivateRecall(), 1);
  _cmsg req = LastPut();
  ASSERT_NE(req.Facilitydataarray, nullptr);
  CMsgStruct element;
  element.New(req.Facilitydataarray);
  ASSERT_EQ(element.GetLength(), 19);
  // Read back from the message since the shared id counter makes it unpredictable. It follows
  // 0x1C, length, 0x91, 0xA1, length, 0x02 and 0x01, hence index 7; the operation's last byte sits
  // at index 15.
  BYTE id = element.GetData()[7];
  EXPECT_EQ(element.Bytes(), rose::CcbsRequestInvoke(id, 0x22));
  EXPECT_EQ(element.Bytes()[15], 0x02);

  Deliver(fake::Message(capi::kInfo, capi::kConf, req.Messagenumber, 1));
  EXPECT_STREQ(CIsdn2::CcbsStateName(isdn->GetCcbsState()), "requested");
  // Return result of CCBSRequest with reference 0x33.
  Deliver(FacilityInfoInd(2, {0xA2, 0x15, 0x02, 0x01, id,   0x30, 0x10, 0x06, 0x06, 0x04, 0x00, 0x82,
                              0x67, 0x01, 0x02, 0x30, 0x06, 0x0A, 0x01, 0x00, 0x02, 0x01, 0x33}));
  // Two steps lead here: INFO_CONF moves the state to requested, and the return result carrying
  // the request's own id and the reference 0x33 makes it active.
  EXPECT_STREQ(CIsdn2::CcbsStateName(isdn->GetCcbsState()), "active");
  EXPECT_TRUE(isdn->IsCcbsActive());

  // CCBSStatusRequest for the reference is answered with TRUE.
  Deliver(FacilityInfoInd(3, {0xA1, 0x14, 0x02, 0x02, 0x01, 0x00, 0x06, 0x06, 0x04, 0x00, 0x82,
                              0x67, 0x01, 0x08, 0x30, 0x06, 0x0A, 0x01, 0x00, 0x02, 0x01, 0x33}));
  _cmsg status = LastPut();
  element.New(status.Facilitydataarray);
  // The invoke id takes two bytes here, 0x01 0x00, and must return in full. That makes 0x14, or
  // 20, bytes after the length; a one-byte id would give 0x13.
  EXPECT_EQ(element.Bytes(), rose::CcbsStatusRequestResultTrue(0x100));
  EXPECT_EQ(element.Bytes()[1], 0x14);

  // CCBSRemoteUserFree starts the recall: CONNECT_REQ with the CCBSCall element.
  Deliver(FacilityInfoInd(4, {0xA1, 0x13, 0x02, 0x01, 0x09, 0x06, 0x06, 0x04, 0x00, 0x82, 0x67,
                              0x01, 0x06, 0x30, 0x06, 0x0A, 0x01, 0x00, 0x02, 0x01, 0x33}));
  _cmsg connect = LastPut();
  EXPECT_EQ(connect.Command, capi::kConnect);
  element.New(connect.Facilitydataarray);
  EXPECT_EQ(element.Bytes()[15], 0x07);
  EXPECT_EQ(element.Bytes()[18], 0x33);
  EXPECT_STREQ(CIsdn2::CcbsStateName(isdn->GetCcbsState()), "recalling");
}

TEST_F(EngineTest, CcbsRejectEndsTheRequest) {
  Registered();
  Deliver(FacilityInfoInd(
      1, {0xA1, 0x0E, 0x02, 0x01, 0x05, 0x06, 0x06, 0x04, 0x00, 0x82, 0x67, 0x01, 0x01, 0x02, 0x01, 0x22}));
  ASSERT_EQ(isdn->ActivateRecall(), 1);
  Deliver(fake::Message(capi::kInfo, capi::kConf, 2, 1));
  // Clears what the activation recorded, so the entry counted below can come from the reject
  // alone.
  window.Take();
  Deliver(FacilityInfoInd(2, {0xA4, 0x05, 0x02, 0x01, 0x00, 0x80, 0x00}));
  // The reject names invoke id 0, which the counter skips when it wraps, and it still ends the
  // request.
  EXPECT_STREQ(CIsdn2::CcbsStateName(isdn->GetCcbsState()), "idle");
  auto entries = window.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].lParam, kIsdnErrorCcbs);
  // A component that claims more than its element holds is ignored.
  Deliver(FacilityInfoInd(3, {0xA1, 0x7F, 0x02, 0x01}));
  // The component claims 0x7F, or 127, bytes but just two follow, so the count stays at the one
  // entry from the reject.
  EXPECT_EQ(window.Entries().size(), 1u);
}

}  // namespace
