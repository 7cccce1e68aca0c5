// The access-point layer against a scripted access point behind a fake CAPI.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fake_access_point.h"
#include "fake_capi.h"
#include "isdnlib/isdn2_mfc_bt.h"
#include "isdnlib/signal_table.h"

namespace {

using fake::Bytes;

// Builds the lParam of a WM_BT_INFO: Info(7, 2) is 0x00070002.
LPARAM Info(WORD function, WORD value) {
  return static_cast<LPARAM>((static_cast<DWORD>(function) << 16) | value);
}

// Everything runs in the test's own thread. A request puts a message into `capi`, the scripted
// device prepares the answer, and nothing reaches `ap` or `window` until the test polls.
class AccessPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::InstallAccessPoint(capi, device);
    ap = std::make_unique<CIsdn2MfcBtAccesspoint>(capi, &table);
  }

  // Registering already sends a supported-services request. Its answer is polled and the window
  // emptied here, so that a test starts with nothing pending and message number 1 used up. A
  // failing ASSERT leaves only this helper, not the calling test.
  void RegisterAndSettle() {
    ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
    ap->SetNotifyWindow(&window);
    Poll();
    window.Take();
  }

  WORD Poll() {
    // The limit is far above what a test normally queues, so the poll runs until the queue is
    // empty and returns kQueueEmpty. Tests that want exactly one message pass 1 to DoPoll
    // themselves.
    WORD n = 50;
    return ap->DoPoll(&n);
  }

  // The manufacturer data of the last message put.
  Bytes LastManuData() {
    // Returns the content of the manufacturer struct without its length prefix: a function word,
    // low byte first, then the parameter struct. An empty result can mean no put, a message that
    // does not decode, or no manufacturer data.
    auto puts = capi.Puts();
    if (puts.empty()) return {};
    _cmsg r;
    if (CapiMessageToCmsg(&r, puts.back().data(), puts.back().size()) != 0 || r.ManuData == nullptr)
      return {};
    CMsgStruct s;
    s.New(r.ManuData);
    return s.Bytes();
  }

  // Takes everything out of the window and keeps the posted entries, so each call sees only what
  // came since the last one. Callers that use back() directly rely on at least one posted message.
  std::vector<fake::Recorder::Entry> Posted() {
    std::vector<fake::Recorder::Entry> out;
    for (const auto& e : window.Take()) {
      if (!e.sent) out.push_back(e);
    }
    return out;
  }

  // `ap` gets `capi` by reference and `table` by address, so both are declared before it and are
  // destroyed after it.
  fake::FakeCapi capi;
  fake::AccessPointState device;
  fake::Recorder window;
  CSignalTable table;
  std::unique_ptr<CIsdn2MfcBtAccesspoint> ap;
};

TEST_F(AccessPointTest, RegisterAsksForSupportedServices) {
  capi.profile[8] = 0x03;  // B1 protocols 0 and 1
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ASSERT_EQ(capi.PutCount(), 1u);
  // Length 18, application 7, command and subcommand 0x80, message number 1 and controller 1 come
  // first. Then follow facility selector 3 and a three-byte struct holding function word 0 and an
  // empty parameter struct: 8 + 4 + 2 + 4 = 18 bytes.
  const Bytes expected = {0x12, 0x00, 0x07, 0x00, 0x80, 0x80, 0x01, 0x00, 0x01,
                          0x00, 0x00, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00};
  EXPECT_EQ(capi.Puts()[0], expected);
  // 0x03 sets bits 0 and 1 of the profile's B1 mask, so protocol 1 is supported and protocol 2 is
  // not.
  EXPECT_TRUE(ap->IsB1Supported(1));
  EXPECT_FALSE(ap->IsB1Supported(2));
  EXPECT_EQ(Poll(), capi::kQueueEmpty);
  EXPECT_EQ(ap->GetSupportedServices(), 0xFFu);
}

TEST_F(AccessPointTest, RegisterTwiceKeepsTheFirstRegistration) {
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  // The second call is turned down before it reaches CAPI: the register count stays at 1 and the
  // first application id remains usable.
  EXPECT_EQ(ap->Register(10, 1024, 1, true), capi::kTooManyApplications);
  EXPECT_EQ(ap->GetAppId(), 7);
  EXPECT_EQ(capi.registerCalls, 1);
  EXPECT_TRUE(ap->IsExchangePermitted());
}

TEST_F(AccessPointTest, RegisterWithoutCapi) {
  capi.installed = 0x1009;
  EXPECT_EQ(ap->Register(10, 1024, 1, true), capi::kRegisterNotInstalled);
  EXPECT_EQ(capi.registerCalls, 0);
  // Without a registration a request fails before a message is put.
  EXPECT_EQ(ap->BtRequestGlobalSettings(), capi::kIllegalAppId);
  EXPECT_EQ(capi.PutCount(), 0u);
}

// Each step sends a request, compares its bytes, polls the answer in, and then looks at the posted
// message and the stored result. The steps share one device and one `ap`: the PIN check needs the
// old PIN, and the client list written near the end is built from the one read earlier.
TEST_F(AccessPointTest, ReadAndSetEverything) {
  device.statistics = {fake::StatisticsRecord(0x10, 65), fake::StatisticsRecord(0x20, 3600)};
  RegisterAndSettle();

  ASSERT_EQ(ap->BtRequestConnectionSettings(), 0);
  // Function 10 as a word, then a zero byte for the empty parameter struct. The other read
  // requests differ only in the function number.
  EXPECT_EQ(LastManuData(), (Bytes{0x0A, 0x00, 0x00}));
  Poll();
  EXPECT_EQ(Posted().back().lParam, Info(10, 0));
  const CBtLocalDeviceInformation* info = ap->GetDeviceInformation();
  EXPECT_EQ(info->m_strName, "Quarn R 7");
  EXPECT_EQ(info->m_Address.Format(), "06:05:04:03:02:01");
  EXPECT_EQ(info->m_wLmpSubversion, 0x20B);
  EXPECT_EQ(info->m_wValue5, 5);
  EXPECT_EQ(info->m_strText, "AP");
  EXPECT_EQ(info->GetHciVersionText(), "1.1");
  EXPECT_EQ(info->GetFirmwareVersionText(), "01.03.18");

  ASSERT_EQ(ap->BtRequestGlobalSettings(), 0);
  EXPECT_EQ(LastManuData(), (Bytes{0x09, 0x00, 0x00}));
  Poll();
  EXPECT_EQ(Posted().back().lParam, Info(9, 0));
  EXPECT_EQ(ap->GetGlobalSettings()->m_dwVisibility, 900u);
  EXPECT_FALSE(ap->GetGlobalSettings()->m_bAcceptAll);
  EXPECT_TRUE(ap->GetGlobalSettings()->m_bIsdnAllowed);

  ASSERT_EQ(ap->BtRequestAddressTable(), 0);
  EXPECT_EQ(LastManuData(), (Bytes{0x07, 0x00, 0x00}));
  Poll();
  // For the lists the low word carries the number of entries read, here two clients; for single
  // records and for settings it is 0.
  EXPECT_EQ(Posted().back().lParam, Info(7, 2));
  ASSERT_EQ(ap->GetAddressTable()->GetSize(), 2);
  EXPECT_EQ(ap->GetAddressTable()->GetAt(1)->m_strName, "PDA");
  EXPECT_EQ(ap->GetAddressTable()->GetAt(1)->m_Address.Format(), "02:02:02:02:02:02");

  ASSERT_EQ(ap->BtRequestStatistics(), 0);
  EXPECT_EQ(LastManuData(), (Bytes{0x04, 0x00, 0x00}));
  Poll();
  EXPECT_EQ(Posted().back().lParam, Info(4, 2));
  ASSERT_EQ(ap->GetStatisticsTable()->GetSize(), 2);
  EXPECT_EQ(ap->GetStatisticsTable()->GetAt(1)->m_dwDuration, 3600u);
  EXPECT_EQ(ap->GetStatisticsTable()->GetAt(0)->m_nTxPower, -4);
  EXPECT_EQ(ap->GetStatisticsTable()->GetAt(0)->m_wQuality, 87);

  ASSERT_EQ(ap->BtSetDevicename("Neu"), 0);
  // The name is sent with its terminating zero, so "Neu" gives a struct of 4 bytes.
  EXPECT_EQ(LastManuData(), (Bytes{0x02, 0x00, 0x04, 'N', 'e', 'u', 0x00}));
  Poll();
  EXPECT_EQ(device.name, "Neu");
  EXPECT_EQ(Posted().back().lParam, Info(2, 0));

  ASSERT_EQ(ap->BtSetGlobalSettings(0xFFFF, true, false), 0);
  // Three words make up the 6 bytes: visibility 0xFFFF, accept all 1, ISDN allowed 0.
  EXPECT_EQ(LastManuData(), (Bytes{0x03, 0x00, 0x06, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}));
  Poll();
  EXPECT_EQ(device.visibility, 0xFFFF);
  EXPECT_EQ(device.isdnAllowed, 0);
  EXPECT_EQ(Posted().back().lParam, Info(3, 0));

  ASSERT_EQ(ap->BtRequestCheckPin("0000"), 0);
  // Unlike the device name, a PIN goes out without a terminating zero.
  EXPECT_EQ(LastManuData(), (Bytes{0x05, 0x00, 0x04, '0', '0', '0', '0'}));
  Poll();
  EXPECT_EQ(Posted().back().lParam, Info(5, 0));
  ASSERT_EQ(ap->BtRequestCheckPin("1111"), 0);
  Poll();
  // A refused PIN posts nothing. The failure is found in `btErrors` with the function number, the
  // info value and the Bluetooth error.
  EXPECT_TRUE(Posted().empty());
  ASSERT_EQ(window.btErrors.size(), 1u);
  EXPECT_EQ(window.btErrors[0].function, 5);
  EXPECT_EQ(window.btErrors[0].info, 0x11);
  EXPECT_EQ(window.btErrors[0].btError, 5);

  ASSERT_EQ(ap->BtSetPin("4711"), 0);
  EXPECT_EQ(LastManuData(), (Bytes{0x06, 0x00, 0x04, '4', '7', '1', '1'}));
  Poll();
  EXPECT_EQ(device.pin, "4711");
  EXPECT_EQ(Posted().back().lParam, Info(6, 0));

  // Works on a copy, so removing the first client leaves the table inside `ap` alone. Only "PDA"
  // is left to send.
  CBtBDAddressTable clients = *ap->GetAddressTable();
  clients.RemoveAt(0);
  ASSERT_EQ(ap->BtSetAddressTable(clients), 0);
  // The entry's content is 6 address bytes and a name struct of 1 + 4 bytes, 11 (0x0B) in all.
  // With its own length byte the list is 12 (0x0C) bytes long.
  EXPECT_EQ(LastManuData(), (Bytes{0x08, 0x00, 0x0C, 0x0B, 2, 2, 2, 2, 2, 2, 0x04, 'P', 'D', 'A', 0x00}));
  Poll();
  ASSERT_EQ(device.clients.size(), 1u);
  EXPECT_EQ(device.clients[0].second, "PDA");
  EXPECT_EQ(Posted().back().lParam, Info(8, 0));

  ap->SetNotifyWindow(nullptr);
  EXPECT_EQ(ap->Release(), 0);
  EXPECT_EQ(capi.releaseCalls, 1);
  EXPECT_FALSE(ap->IsRegistered());
}

TEST_F(AccessPointTest, RequestBytes) {
  RegisterAndSettle();
  struct Case {
    const char* name;
    std::function<WORD(CIsdn2MfcBtAccesspoint&)> request;
    Bytes head;          // the first bytes of the manufacturer data
    std::size_t length;  // its whole length
  };
  // With the terminating zero this makes 255 bytes, the first length that needs the long form 0xFF
  // plus a word: 2 + 3 + 255 = 260.
  const std::string name254(254, 'n');
  // `length` covers the function word, the length prefix and the content. An empty name still
  // carries its zero, 2 + 1 + 1 = 4, while an empty password has no content, 2 + 1 = 3. The
  // password of 20 characters is cut to 16, so 2 + 1 + 16 = 19.
  const std::vector<Case> cases = {
      {"empty name", [](auto& a) { return a.BtSetDevicename(""); }, {0x02, 0x00, 0x01, 0x00}, 4},
      {"254-byte name",
       [&](auto& a) { return a.BtSetDevicename(name254); },
       {0x02, 0x00, 0xFF, 0xFF, 0x00, 'n'},
       260},
      {"long password",
       [](auto& a) { return a.BtRequestCheckPin("abcdefghijklmnopqrst"); },
       {0x05, 0x00, 0x10, 'a', 'b'},
       19},
      {"empty password", [](auto& a) { return a.BtSetPin(""); }, {0x06, 0x00, 0x00}, 3},
      {"no clients", [](auto& a) { return a.BtSetAddressTable(CBtBDAddressTable()); }, {0x08, 0x00, 0x00}, 3},
      {"HCI mode on", [](auto& a) { return a.BtSetHciMode(true); }, {0x00, 0x00, 0x02, 0x01, 0x00}, 5},
      {"HCI text", [](auto& a) { return a.BtSendHci(std::string("ab")); }, {0x01, 0x00, 0x02, 'a', 'b'}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.request(*ap), 0);
    Bytes data = LastManuData();
    ASSERT_EQ(data.size(), c.length);
    // Comparing the head needs at least that many bytes, which the length ASSERT above ensures.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<long>(c.head.size())), c.head);
  }
  // Too long for the limit or for the 2048-byte message: nothing usable goes out.
  std::size_t before = capi.PutCount();
  // 65531 still fits a WORD, so the cast in the call loses nothing and the refusal is due to the
  // size itself.
  Bytes huge(65531, 'x');
  EXPECT_EQ(ap->BtSendHci(huge.data(), static_cast<WORD>(huge.size())), capi::kResourceError);
  EXPECT_EQ(capi.PutCount(), before);
  EXPECT_EQ(ap->BtSetDevicename(std::string(3000, 'y')), capi::kResourceError);
}

TEST_F(AccessPointTest, MessageNumbersWrap) {
  RegisterAndSettle();  // the supported-services request took number 1
  // Sends the requests numbered 2 to 0x7FFF without polling in between, as the number counts puts
  // and does not depend on the answers.
  for (int i = 2; i <= 0x7FFF; ++i) ap->BtRequestGlobalSettings();
  EXPECT_EQ(ap->GetMessageNumber(), 0x7FFF);
  ap->BtRequestGlobalSettings();
  // Numbers use 15 bits: 0x7FFF is followed by 0, which is sent like any other number, and then by
  // 1.
  EXPECT_EQ(ap->GetMessageNumber(), 0);
  // The message number is the word at offset 6 of the header, after length, application id,
  // command and subcommand.
  EXPECT_EQ(capi::GetWord(capi.Puts().back().data() + 6), 0);
  ap->BtRequestGlobalSettings();
  EXPECT_EQ(capi::GetWord(capi.Puts().back().data() + 6), 1);
}

// One incoming message and what it must cause. `message` is a function, so the bytes are built
// only when the case's turn comes; `check` may be null when the posted messages say enough.
struct AnswerCase {
  const char* name;
  std::function<Bytes()> message;
  std::vector<std::pair<unsigned, LPARAM>> posted;
  std::function<void(CIsdn2MfcBtAccesspoint&, fake::FakeCapi&)> check;
};

TEST_F(AccessPointTest, Answers) {
  RegisterAndSettle();
  // Both answers are read by the one poll below, so the client table already holds two entries
  // when the cases begin.
  ap->BtRequestAddressTable();
  ap->BtRequestStatistics();
  Poll();
  window.Take();
  const Bytes entry1 = fake::Struct({1, 2, 3, 4, 5, 6, 0x03, 'X', 'Y', 0x00});
  const Bytes stats1 = fake::Struct(fake::StatisticsRecord(0x30, 10));
  const Bytes stats41 = fake::Struct(Bytes(41, 0));
  // The cases run in this order on the same `ap`, and several depend on what earlier ones left
  // behind. Moving, adding or removing one can change the table sizes and stored values that later
  // checks expect.
  const std::vector<AnswerCase> cases = {
      {"second client entry too short",
       [&] {
         Bytes list = entry1;
         // Five bytes cannot hold the 6-byte address. Reading stops there, the entry before it is
         // kept, and the posted count is 1.
         Bytes shortEntry = fake::Struct({9, 9, 9, 9, 9});
         list.insert(list.end(), shortEntry.begin(), shortEntry.end());
         return fake::BtMessage(capi::kConf, 3, fake::BtData(7, list));
       },
       {{WM_BT_INFO, Info(7, 1)}},
       [](auto& a, auto&) {
         ASSERT_EQ(a.GetAddressTable()->GetSize(), 3);  // two from the request, one here
         EXPECT_EQ(a.GetAddressTable()->GetAt(2)->m_strName, "XY");
       }},
      {"client entry running past the list",
       [&] {
         // The entry claims 0x20 = 32 bytes, but only 8 follow. Nothing is added, yet the message
         // is still posted with count 0, and the table keeps its three entries.
         Bytes list = {0x20, 1, 2, 3, 4, 5, 6, 1, 0};
         return fake::BtMessage(capi::kConf, 3, fake::BtData(7, list));
       },
       {{WM_BT_INFO, Info(7, 0)}},
       [](auto& a, auto&) { EXPECT_EQ(a.GetAddressTable()->GetSize(), 3); }},
      {"41-byte statistics record ends the list",
       [&] {
         Bytes list = stats1;
         // The short record stands between two good ones. The count of 1 shows that reading ends
         // at it instead of skipping to the third.
         list.insert(list.end(), stats41.begin(), stats41.end());
         list.insert(list.end(), stats1.begin(), stats1.end());
         return fake::BtMessage(capi::kInd, 4, fake::BtData(4, list));
       },
       {{WM_BT_INFO, Info(4, 1)}},
       [](auto& a, auto&) { EXPECT_EQ(a.GetStatisticsTable()->GetSize(), 1); }},
      {"device information with Info 1",
       [] {
         // The record consists of Info 1 and Bluetooth error 7 and nothing else. It is still
         // posted as device information, both values are stored, and the name is left empty.
         return fake::BtMessage(capi::kInd, 5, fake::BtData(10, {0x01, 0x00, 0x07, 0x00}));
       },
       {{WM_BT_INFO, Info(10, 0)}},
       [](auto& a, auto&) {
         EXPECT_EQ(a.GetDeviceInformation()->m_wInfo, 1);
         EXPECT_EQ(a.GetDeviceInformation()->m_wBtError, 7);
         EXPECT_EQ(a.GetDeviceInformation()->m_strName, "");
       }},
      {"truncated device information",
       [this] {
         Bytes record = fake::DeviceRecord(device);
         // With its last byte missing the record is dropped whole. Info stays 1 from the case
         // before, which shows that nothing was overwritten.
         record.resize(record.size() - 1);
         return fake::BtMessage(capi::kInd, 5, fake::BtData(10, record));
       },
       {},
       [](auto& a, auto&) { EXPECT_EQ(a.GetDeviceInformation()->m_wInfo, 1); }},
      {"unknown class",
       [] { return fake::BtMessage(capi::kConf, 6, fake::BtData(9, {}), 2); },
       {{WM_ISDN_ERROR, (2 << 16) | 4}},
       nullptr},
      {"other manufacturer confirmation",
       [] {
         Bytes manu = fake::Struct(fake::BtData(9, {1, 0, 1, 0, 1, 0}));
         return fake::Message(capi::kManufacturer, capi::kConf, 8, 1, [&](_cmsg& r) {
           // With this foreign manufacturer id the message is ignored, although function 9 and its
           // data would otherwise look like global settings. These have not been read in this
           // test, so visibility still has its initial 0xFFFFFFFF.
           r.ManuID = 0x41424344;
           r.Function = 9;
           r.ManuData = manu.data();
         });
       },
       {},
       [](auto& a, auto&) { EXPECT_EQ(a.GetGlobalSettings()->m_dwVisibility, 0xFFFFFFFFu); }},
      {"indication of another class is answered",
       [] { return fake::BtMessage(capi::kInd, 0x44, fake::BtData(4, {}), 1); },
       {},
       [](auto&, auto& c) {
         // Even an indication that is not evaluated gets its response, with the indication's
         // message number 0x44 and the manufacturer id the layer itself uses.
         _cmsg r;
         ASSERT_EQ(CapiMessageToCmsg(&r, c.Puts().back().data(), c.Puts().back().size()), 0u);
         EXPECT_EQ(r.Command, capi::kManufacturer);
         EXPECT_EQ(r.Subcommand, capi::kResp);
         EXPECT_EQ(r.Messagenumber, 0x44);
         EXPECT_EQ(r.ManuID, 0x214E5242u);
       }},
      {"failed statistics request",
       [] {
         // Info 3 and Bluetooth error 9, both low byte first. For the statistics this leads to an
         // error record in place of a posted message.
         return fake::BtMessage(capi::kConf, 9, fake::BtData(4, {0x03, 0, 0x09, 0}));
       },
       {},
       [this](auto&, auto&) {
         ASSERT_FALSE(window.btErrors.empty());
         EXPECT_EQ(window.btErrors.back().function, 4);
         EXPECT_EQ(window.btErrors.back().info, 3);
         EXPECT_EQ(window.btErrors.back().btError, 9);
       }},
      {"too short settings",
       [] {
         // Two words are fewer than the three that make up the global settings, so nothing is
         // posted; the poll still returns 0.
         return fake::BtMessage(capi::kConf, 9, fake::BtData(9, {1, 0, 1, 0}));
       },
       {},
       nullptr},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    capi.Queue(c.message());
    // One message is queued and one is allowed, so DoPoll returns 0 and does not go on to find the
    // queue empty. The limit is set anew for each case, as DoPoll gets its address.
    WORD n = 1;
    EXPECT_EQ(ap->DoPoll(&n), 0);
    auto posted = Posted();
    // An ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(posted.size(), c.posted.size());
    for (std::size_t i = 0; i < posted.size(); ++i) {
      EXPECT_EQ(posted[i].message, c.posted[i].first);
      EXPECT_EQ(posted[i].lParam, c.posted[i].second);
      // The application id, which the fake CAPI gives out as 7.
      EXPECT_EQ(posted[i].wParam, 7u);
    }
    if (c.check) c.check(*ap, capi);
  }
}

TEST_F(AccessPointTest, OverflowStopsTheExchange) {
  RegisterAndSettle();
  capi.getResult = capi::kQueueOverflow;
  WORD n = 1;
  EXPECT_EQ(ap->DoPoll(&n), capi::kQueueOverflow);
  auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].lParam, 1);
  std::size_t puts = capi.PutCount();
  int gets = capi.getCalls;
  // After an overflow the exchange stays closed. Requests are refused without a put, and a further
  // poll repeats the overflow result without asking CAPI again, as the unchanged counters show.
  EXPECT_EQ(ap->BtRequestGlobalSettings(), capi::kResourceError);
  EXPECT_EQ(capi.PutCount(), puts);
  n = 1;
  EXPECT_EQ(ap->DoPoll(&n), capi::kQueueOverflow);
  EXPECT_EQ(capi.getCalls, gets);
}

TEST_F(AccessPointTest, FatalPutReleases) {
  RegisterAndSettle();
  // This put result ends the registration: the layer releases the application itself, once, and
  // hands the code back to the caller.
  capi.putResult = [](const Bytes&) { return 0x1101u; };
  EXPECT_EQ(ap->BtRequestGlobalSettings(), 0x1101);
  EXPECT_FALSE(ap->IsRegistered());
  EXPECT_EQ(capi.releaseCalls, 1);
}

TEST_F(AccessPointTest, PutOfAReceivedKindIsRefused) {
  RegisterAndSettle();
  // A confirmation is something an application receives and never sends. The refusal is returned
  // and also kept as the last put result.
  Bytes m = fake::Message(capi::kInfo, capi::kConf, 1, 0);
  CCapiMsgConfInfo conf(m.data(), m.size());
  EXPECT_EQ(ap->CapiPutMessage(conf), capi::kIllegalCommand);
  EXPECT_EQ(ap->GetLastPutResult(), capi::kIllegalCommand);
}

TEST_F(AccessPointTest, IdentificationTexts) {
  RegisterAndSettle();
  // Room for seven characters and the terminating zero, so the manufacturer text is cut to "Brint
  // G". The string form below allows 63 characters.
  char buffer[8];
  EXPECT_TRUE(ap->GetManufacturer(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Brint G");
  EXPECT_EQ(ap->GetManufacturerText(), capi.manufacturer.substr(0, 63));
  EXPECT_TRUE(ap->IsMakersCapi());
  EXPECT_EQ(ap->GetVersionText(), "2.0  (3.10-05)");
  EXPECT_EQ(ap->GetSerialNumberText(), "1234567");
  capi.manufacturer = "Other";
  // Called for its effect, not its result: the manufacturer text is read again, and the version
  // text then takes the form used for other makers.
  ap->GetManufacturerText();
  EXPECT_EQ(ap->GetVersionText(), "2.0  (49.5)");
}

TEST_F(AccessPointTest, FormatCallingNumber) {
  struct Case {
    WORD type;
    bool prefix;
    const char* expected;
  };
  // Bits 4 to 6 of the type octet select the prefix: 0x21 is a national number and gets "0", 0x11
  // an international one and gets "00", and 0x81 is of unknown type and gets none. Without
  // `prefix` the number stays bare in each case.
  const Case cases[] = {{0x21, true, "0123"},
                        {0x11, true, "00123"},
                        {0x81, true, "123"},
                        {0x21, false, "123"},
                        {0x11, false, "123"}};
  for (const Case& c : cases) {
    ap->SetRemoteNumber("123", c.type);
    EXPECT_EQ(ap->FormatCallingNumber(c.prefix), c.expected) << std::hex << c.type;
  }
  // An empty number stays empty; a lone "0" would look like a number.
  ap->SetRemoteNumber("", 0x21);
  EXPECT_EQ(ap->FormatCallingNumber(true), "");
}

TEST(BtTablesTest, AddressText) {
  const BYTE bytes[6] = {1, 2, 3, 4, 5, 6};
  // The bytes are stored lowest first and printed highest first. The zero address prints as an
  // empty text.
  EXPECT_EQ(CBtBDAddress(bytes).Format(), "06:05:04:03:02:01");
  EXPECT_EQ(gBtZeroAddress.Format(), "");
}

TEST(BtTablesTest, EntryEncodedSizes) {
  CBtBDAddressEntry e;
  // The content is 6 address bytes plus a name struct of 1 + 11 bytes, 18 in all; one length byte
  // makes it 19.
  e.m_strName = std::string(10, 'a');
  EXPECT_EQ(e.GetEncodedSize(), 19u);
  EXPECT_EQ(e.Encode().size(), 19u);
  e.m_strName = std::string(250, 'a');  // content 6 + 252 = 258
  EXPECT_EQ(e.GetEncodedSize(), 261u);
  EXPECT_EQ(e.Encode().size(), 261u);
  // Here both structs need the long form: 3 + 301 for the name, plus 6 for the address, is 310,
  // and 3 more make 313.
  e.m_strName = std::string(300, 'a');
  EXPECT_EQ(e.GetEncodedSize(), 313u);
  EXPECT_EQ(e.Encode().size(), 313u);
  // The content would be 6 + 3 + 65524 = 65533 bytes and the whole entry 65536, one more than a
  // WORD can hold; the size is reported as 0.
  e.m_strName = std::string(65523, 'a');
  EXPECT_EQ(e.GetEncodedSize(), 0u);
  CBtBDAddressEntry back;
  e.m_strName = "Tab";
  Bytes encoded = e.Encode();
  // New() takes the entry's content, so the one-byte length prefix is skipped. That is right only
  // for short entries; from 255 content bytes on the prefix has three bytes.
  ASSERT_TRUE(back.New(encoded.data() + 1, encoded.size() - 1));
  EXPECT_EQ(back.m_strName, "Tab");
}

TEST(BtTablesTest, SearchTable) {
  CBtSearchTable t;
  // A record of 10 bytes: the address, then a DWORD value, low byte first.
  const Bytes a = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0};
  const Bytes b = {1, 2, 3, 4, 5, 6, 9, 0, 0, 0};
  EXPECT_EQ(t.Add(a.data(), a.size()), 0);
  // The address is known already, so no entry is added and -1 is returned, but the stored value is
  // updated to 9.
  EXPECT_EQ(t.Add(b.data(), b.size()), -1);
  EXPECT_EQ(t.GetAt(0)->m_dwValue, 9u);
  // One byte short of a record, so it is refused.
  EXPECT_EQ(t.Add(a.data(), 9), -1);
  CBtDeviceInformation info;
  info.m_Address = CBtBDAddress(a.data());
  // The information is attached to the entry with the same address: the size stays 1 and `m_pInfo`
  // is no longer null.
  EXPECT_EQ(t.Add(info), 1);
  EXPECT_EQ(t.GetSize(), 1);
  EXPECT_NE(t.GetAt(0)->m_pInfo, nullptr);
  EXPECT_EQ(t.Find(gBtZeroAddress), nullptr);
}

}  // namespace
