// quarn-sim refuses what the telephone system refuses, seen through the real
// libcapi20: the PIN guarding every message and forgotten with the channel,
// the one write form of each block, requests with a payload they do not take,
// the CAPI rules of controller 1, and the fault commands the core's tests use
// (statuses, short answers, unconfirmed indications, the exchange's served
// MSNs, update records placed by address, the restart after an update, the
// access point's password rule).
#include <gtest/gtest.h>

#include <cstring>

#include "capi_test_client.h"
#include "simulator/device_channel.h"
#include "testsupport/quarn_sim_fixture.h"

namespace simtest {
namespace {

using sim::Bytes;
using sim::ByteWriter;

Bytes Text(const char* s) {
  return Bytes(s, s + std::strlen(s));
}

class QuarnSimStrictTest : public ::testing::Test {
 protected:
  void StartAndOpen(std::vector<std::string> args = {}) {
    sim_.args() = std::move(args);
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    client_ = std::make_unique<CapiTestClient>();
    ASSERT_EQ(client_->Register(), CapiNoError);
    ASSERT_EQ(client_->Listen(0x400), 0);
    ASSERT_EQ(client_->OpenChannel(), 0);
  }
  // The status byte of the answer to one message.
  int Status(uint8_t code, const Bytes& payload) {
    Bytes answer;
    if (!client_->Transact(code, payload, static_cast<uint8_t>(code | 0x40), answer) || answer.empty())
      return -1;
    return answer[0];
  }
  Bytes Answer(uint8_t code, const Bytes& payload) {
    Bytes answer;
    EXPECT_TRUE(client_->Transact(code, payload, static_cast<uint8_t>(code | 0x40), answer)) << int(code);
    return answer;
  }
  testsupport::QuarnSim sim_;
  std::unique_ptr<CapiTestClient> client_;
};

TEST_F(QuarnSimStrictTest, PinGuardsEveryMessageUntilGivenOnThisChannel) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--restart-ms", "0"}));
  ASSERT_EQ(sim_.Control("pin 1234"), "OK");
  // Unidentified: reads, writes, commit, PIN change and update all get 12.
  const struct {
    uint8_t code;
    Bytes payload;
  } guarded[] = {{0x02, {}}, {0x0C, {}}, {0x82, {1, 2, 3, 4}}, {0x89, {1}}, {0x89, {3, '9', '9', '9', '9'}},
                 {0x90, {4}}};
  for (const auto& g : guarded) EXPECT_EQ(Status(g.code, g.payload), 12) << int(g.code);
  // The PIN by its exact length and bytes.
  const struct {
    Bytes pin;
    int status;
  } pins[] = {{{}, 12},
              {Text("12345"), 13},
              {Text("123"), 13},
              {{'1', '2', '3', '4', 0}, 13},
              {{'1', '2', '3', '4', 0xFF, 0xFF}, 13},
              {Text("1234"), 0},
              {{}, 12}};
  for (const auto& p : pins) EXPECT_EQ(Status(0x09, p.pin), p.status) << sim::ToHex(p.pin);
  EXPECT_EQ(Status(0x82, {1, 2, 3, 4}), 0);
  EXPECT_EQ(Status(0x02, {}), 0);
  // Closing and opening the channel forgets the identification, so does a restart.
  ASSERT_EQ(client_->CloseChannel(), 0);
  ASSERT_EQ(client_->OpenChannel(), 0);
  EXPECT_EQ(Status(0x02, {}), 12);
  EXPECT_EQ(Status(0x09, Text("1234")), 0);
  ASSERT_EQ(sim_.Control("restart"), "OK");
  ASSERT_EQ(client_->OpenChannel(), 0);
  EXPECT_EQ(Status(0x02, {}), 12);
  EXPECT_EQ(Status(0x09, {}), 12);
  EXPECT_EQ(Status(0x09, Text("1234")), 0);
  EXPECT_EQ(Status(0x02, {}), 0);
}

TEST(QuarnSimTraceTest, PinCharactersAreMasked) {
  EXPECT_EQ(sim::DeviceChannel::TraceText(0x09, Text("1234")), "2A2A2A2A");
  EXPECT_EQ(sim::DeviceChannel::TraceText(0x89, {3, '4', '2', 0, 0}), "032A2A2A2A");
  EXPECT_EQ(sim::DeviceChannel::TraceText(0x89, {1}), "01");
  EXPECT_EQ(sim::DeviceChannel::TraceText(0x82, {1, 2}), "0102");
}

// Each device stores one form; the other is refused with a non-zero status and
// changes nothing.
TEST_F(QuarnSimStrictTest, EachBlockHasTheOneFormTheDeviceStores) {
  const struct {
    std::vector<std::string> args;
    uint8_t write;
    size_t refused, accepted;
    uint8_t read;
    Bytes request;
    size_t answer;
  } cases[] = {
      {{}, 0x81, 240, 250, 0x01, {1}, 251},
      {{"--msn-form", "per-port"}, 0x81, 250, 240, 0x01, {1}, 241},
      {{}, 0x84, 4, 8, 0x04, {}, 9},
      {{"--ring-size", "4"}, 0x84, 8, 4, 0x04, {}, 5},
      {{"--hotdial-mode", "block"}, 0x85, 74, 800, 0x05, {1}, 801},
  };
  for (const auto& c : cases) {
    client_.reset();
    sim_.Stop();
    std::filesystem::remove(sim_.state_file());
    ASSERT_NO_FATAL_FAILURE(StartAndOpen(c.args));
    const Bytes before = Answer(c.read, c.request);
    EXPECT_EQ(before.size(), c.answer) << int(c.write);
    EXPECT_NE(Status(c.write, Bytes(c.refused, 1)), 0) << int(c.write) << " " << c.refused;
    EXPECT_EQ(Answer(c.read, c.request), before) << int(c.write);
    EXPECT_EQ(Status(c.write, Bytes(c.accepted, 1)), 0) << int(c.write) << " " << c.accepted;
    const Bytes after = Answer(c.read, c.request);
    EXPECT_EQ(after.size(), c.answer);
    EXPECT_NE(after, before);
  }
  // A record-mode device refuses the block form and keeps its records.
  client_.reset();
  sim_.Stop();
  std::filesystem::remove(sim_.state_file());
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  EXPECT_NE(Status(0x85, Bytes(800, '1')), 0);
  EXPECT_EQ(Answer(0x05, {1}), Bytes{0});
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.payload.at(0), 0xFF);  // only the end of the list
}

TEST_F(QuarnSimStrictTest, RequestsWithAPayloadTheyDoNotTakeGetTheLengthStatus) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  const struct {
    uint8_t code;
    Bytes payload;
    int status;
  } cases[] = {{0x0C, {0xFF, 0xFF, 0xFF, 0xFF}, 2},
               {0x02, {1}, 2},
               {0x0E, {0}, 2},
               {0x01, {}, 2},
               {0x01, {1, 1}, 2},
               {0x10, {}, 2},
               {0x0C, {}, 0},
               {0x01, {1}, 0}};
  for (const auto& c : cases) EXPECT_EQ(Status(c.code, c.payload), c.status) << int(c.code);
}

TEST_F(QuarnSimStrictTest, StatusAndShortAnswerFaults) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  ASSERT_EQ(sim_.Control("fault status 8C 3 2"), "OK");
  EXPECT_EQ(Answer(0x8C, Bytes(60, 7)), Bytes{3});
  EXPECT_EQ(Answer(0x8C, Bytes(60, 7)), Bytes{3});
  EXPECT_EQ(Answer(0x0C, {}), Bytes(61, 0));  // the refused writes stored nothing
  EXPECT_EQ(Answer(0x8C, Bytes(60, 7)), Bytes{0});
  ASSERT_EQ(sim_.Control("fault short 0C 10"), "OK");
  EXPECT_EQ(Answer(0x0C, {}).size(), 10u);
  EXPECT_EQ(Answer(0x0C, {}).size(), 61u);
  EXPECT_EQ(sim_.Control("fault status 4C 1"), "ERR fault status CODE S [N [AFTER]]");
  EXPECT_EQ(sim_.Control("fault status 8C 3 1 x"), "ERR fault status CODE S [N [AFTER]]");
  // Armed ahead: two answers as usual, then one refusal, then as usual again.
  ASSERT_EQ(sim_.Control("fault status 8C 3 1 2"), "OK");
  EXPECT_EQ(Answer(0x8C, Bytes(60, 5)), Bytes{0});
  EXPECT_EQ(Answer(0x8C, Bytes(60, 6)), Bytes{0});
  EXPECT_EQ(Answer(0x8C, Bytes(60, 8)), Bytes{3});
  EXPECT_EQ(Answer(0x8C, Bytes(60, 9)), Bytes{0});
  Bytes stored(61, 9);
  stored[0] = 0;
  EXPECT_EQ(Answer(0x0C, {}), stored);
}

TEST_F(QuarnSimStrictTest, ConfirmationsAreRecordedAndAnUnconfirmedIndicationComesAgain) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  ASSERT_EQ(sim_.Control("charge 0 0301234 3 60"), "OK");
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xA3);
  // Confirmed: never sent again.
  EXPECT_FALSE(client_->TakeDeviceMessage(m, sim::DeviceChannel::kConfirmWaitMs + 1000));
  EXPECT_EQ(sim_.Control("confirms"), "OK E3:00");

  client_->set_auto_confirm(false);
  ASSERT_EQ(sim_.Control("status 1 0 0 0"), "OK");
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xA0);
  ASSERT_TRUE(client_->TakeDeviceMessage(m, sim::DeviceChannel::kConfirmWaitMs + 2000));
  EXPECT_EQ(m.code, 0xA0);
  EXPECT_EQ(sim_.Counter("resent"), 1);

  // The next-block signal is never confirmed by the PC.
  Bytes frame;
  const uint8_t zero = 0;
  CFrameCodec codec;
  codec.ClaimChannel(0);
  ASSERT_TRUE(codec.BuildFrameCopy(0xFF, 0xF0, &zero, 1, frame));
  ASSERT_TRUE(client_->SendFrame(frame));
  EXPECT_EQ(Status(0x02, {}), 0);  // the confirmation has been handled by now
  EXPECT_EQ(sim_.Counter("confirm_faults"), 1);
}

Bytes Forwarding(uint8_t kind, const char* msn, const char* target) {
  Bytes rec(44, 0);
  rec[0] = kind;
  std::memcpy(&rec[2], msn, std::strlen(msn));
  std::memcpy(&rec[23], target, std::strlen(target));
  return rec;
}

TEST_F(QuarnSimStrictTest, ProbeForwardingReportsTheServedMsnsAndForwardingsStayAtTheExchange) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--restart-ms", "0"}));
  ASSERT_EQ(sim_.Control("served 4711 4712 030999"), "OK");
  EXPECT_NE(sim_.Control("served 123456789012345678901"), "OK");
  ASSERT_EQ(Status(0x88, Forwarding(1, "", "12345")), 0);
  ASSERT_EQ(Status(0x88, Forwarding(0, "4711", "0179555")), 0);
  // Two writes with no pause between them: each closer than the exchange allows.
  EXPECT_EQ(sim_.Counter("early_forwardings"), 1);
  // Gone with no commit: the forwardings are the exchange's.
  ASSERT_EQ(sim_.Control("restart"), "OK");
  ASSERT_EQ(client_->OpenChannel(), 0);
  ASSERT_EQ(Status(0x08, {}), 0);
  std::vector<std::string> msns;
  sim::DeviceMessage m;
  while (client_->TakeDeviceMessage(m, 500)) {
    ASSERT_EQ(m.code, 0xA5);
    msns.push_back(reinterpret_cast<const char*>(&m.payload.at(2)));
  }
  EXPECT_EQ(msns, (std::vector<std::string>{"4711", "4712", "030999", "4711"}));
}

TEST_F(QuarnSimStrictTest, CapiRulesOfControllerOne) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  CapiTestClient c;
  ASSERT_EQ(c.Register(), CapiNoError);
  EXPECT_NE(c.OpenChannel(), 0);  // no LISTEN yet
  sim::CapiMessage conf;
  c.Put(sim::capi::kListen, sim::capi::kReq, ByteWriter().U32(2).U32(0).U32(0x400).U32(0).U8(0).U8(0).Take());
  ASSERT_TRUE(c.WaitFor(sim::capi::kListen, sim::capi::kConf, conf));
  EXPECT_NE(conf.params.at(4) | conf.params.at(5) << 8, 0);  // there is no controller 2
  EXPECT_NE(c.OpenChannel(), 0);
  ASSERT_EQ(c.Listen(0x400), 0);
  EXPECT_NE(c.ChannelRequest({1, 0}, 2), 0);
  ASSERT_EQ(c.OpenChannel(), 0);
  // A data chunk of at most 127 bytes.
  Bytes chunk = ByteWriter().U16(3).U8(128).Raw(Bytes(128, 0x7E)).Take();
  EXPECT_NE(c.ChannelRequest(chunk), 0);
  chunk = ByteWriter().U16(3).U8(127).Raw(Bytes(127, 0x7E)).Take();
  EXPECT_EQ(c.ChannelRequest(chunk), 0);
  EXPECT_EQ(sim_.Counter("frames_in"), 0);
}

TEST_F(QuarnSimStrictTest, UpdateRecordsArePlacedByTheirAddress) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  ASSERT_EQ(Status(0x90, {4}), 0);
  const Bytes ext = {2, 0x00, 0x00, 0x04, 0x00, 0x01};
  const Bytes a = {2, 0x00, 0x10, 0x00, 0xAA, 0xBB};
  const Bytes b = {1, 0x00, 0x12, 0x00, 0xCC};
  const Bytes end = {0, 0x00, 0x00, 0x01};
  // Each record sent twice, as after a lost confirmation.
  for (const Bytes* r : {&ext, &ext, &a, &a, &b, &b, &end}) ASSERT_EQ(Status(0x91, *r), 0);
  const std::string block =
      "020000040001"
      "02001000AABB"
      "01001200CC"
      "00000001";
  EXPECT_EQ(sim_.Control("get upd.4"), "OK " + block);
  // The next block's records at the same addresses are its own.
  ASSERT_EQ(Status(0x90, {4}), 0);
  ASSERT_EQ(Status(0x91, a), 0);
  EXPECT_EQ(sim_.Control("get upd.4"), "OK " + block + "02001000AABB");
}

TEST_F(QuarnSimStrictTest, FirmwareBlockRestartsTheDeviceWithTheNewVersion) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--update-restart-ms", "0", "--updated-version", "13.01.02"}));
  ASSERT_EQ(Status(0x82, {1, 2, 3, 4}), 0);  // not committed: lost with the restart
  ASSERT_EQ(Status(0x90, {1}), 0);
  ASSERT_EQ(Status(0x91, {1, 0x00, 0x00, 0x00, 0x55}), 0);
  ASSERT_EQ(Status(0x91, {0, 0x00, 0x00, 0x01}), 0);
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xB0);
  EXPECT_EQ(sim_.Counter("restarts"), 1);
  EXPECT_EQ(sim_.Control("channel"), "OK closed");
  ASSERT_EQ(client_->OpenChannel(), 0);
  const Bytes ident = Answer(0x09, {});
  ASSERT_FALSE(ident.empty());
  EXPECT_NE(std::string(ident.begin(), ident.end()).find("$Version: 13.01.02$"), std::string::npos);
  EXPECT_EQ(Answer(0x02, {}), Bytes(5, 0));
  // The LCR table does not restart the device.
  ASSERT_EQ(Status(0x90, {4}), 0);
  ASSERT_EQ(Status(0x91, {0, 0x00, 0x00, 0x01}), 0);
  EXPECT_EQ(sim_.Counter("restarts"), 1);
  EXPECT_EQ(sim_.Control("channel"), "OK open");
}

// Between the blocks of a firmware update the device restarts and, with a
// PIN, wants it again on the new channel; the identification belongs to the
// update, so the next block continues the image. Any other request ends the
// update: the next announcement starts a new image.
TEST_F(QuarnSimStrictTest, UpdateRunsThroughTheRestartAndIdentificationBetweenBlocks) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--update-restart-ms", "0"}));
  ASSERT_EQ(sim_.Control("pin 1234"), "OK");
  ASSERT_EQ(Status(0x09, Text("1234")), 0);
  const Bytes a = {1, 0x00, 0x10, 0x00, 0x55};
  const Bytes b = {1, 0x00, 0x10, 0x00, 0x66};
  const Bytes end = {0, 0x00, 0x00, 0x01};
  auto block = [&](const Bytes& record) {
    ASSERT_EQ(Status(0x90, {1}), 0);
    ASSERT_EQ(Status(0x91, record), 0);
    ASSERT_EQ(Status(0x91, end), 0);
    ASSERT_EQ(sim_.Control("channel"), "OK closed");  // restarted
    ASSERT_EQ(client_->OpenChannel(), 0);
  };
  ASSERT_NO_FATAL_FAILURE(block(a));
  EXPECT_EQ(Status(0x90, {1}), 12);  // not yet identified on this channel
  ASSERT_EQ(Status(0x09, Text("1234")), 0);
  ASSERT_NO_FATAL_FAILURE(block(b));
  ASSERT_EQ(Status(0x09, Text("1234")), 0);
  EXPECT_EQ(sim_.Counter("restarts"), 2);
  EXPECT_EQ(sim_.Control("get upd.1"),
            "OK 0100100055"
            "00000001"
            "0100100066"
            "00000001");
  ASSERT_EQ(Status(0x02, {}), 0);
  ASSERT_NO_FATAL_FAILURE(block(a));
  EXPECT_EQ(sim_.Control("get upd.1"),
            "OK 0100100055"
            "00000001");
}

TEST_F(QuarnSimStrictTest, AccessPointRefusesAnInvalidPasswordAndFailsOnRequest) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  CapiTestClient c;
  ASSERT_EQ(c.Register(), CapiNoError);
  auto info = [&](uint16_t function, const Bytes& content) {
    Bytes conf;
    EXPECT_TRUE(c.Bluetooth(ByteWriter().U16(function).Struct(content).Take(), conf));
    return conf.size() >= 5 ? conf[3] | conf[4] << 8 : -1;
  };
  EXPECT_NE(info(6, {}), 0);
  EXPECT_NE(info(6, Text("ab#1")), 0);
  EXPECT_NE(info(6, Text("ab 1")), 0);
  EXPECT_EQ(info(5, Text("0000")), 0);  // unchanged
  EXPECT_EQ(info(6, Text("Ab12")), 0);
  ASSERT_EQ(sim_.Control("fault bt 6 0007"), "OK");
  EXPECT_EQ(info(6, Text("Cd34")), 7);
  EXPECT_EQ(info(5, Text("Ab12")), 0);
  ASSERT_EQ(sim_.Control("fault bt 6 0000"), "OK");
  EXPECT_EQ(info(6, Text("Cd34")), 0);
  EXPECT_EQ(info(5, Text("Cd34")), 0);
}

}  // namespace
}  // namespace simtest
