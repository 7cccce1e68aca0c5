// quarn-sim reached through the real libcapi20 and .capi20rc, as the programs
// reach it: registration and controller data, LISTEN, the data channel with
// the device protocol, persistence, faults, the access point and the remote call.
#include <gtest/gtest.h>

#include <cstring>

#include "capi_test_client.h"
#include "configdata/device_version.h"
#include "testsupport/quarn_sim_fixture.h"

namespace simtest {
namespace {

using sim::ByteReader;
using sim::Bytes;
using sim::ByteWriter;
namespace capi = sim::capi;

// Runs quarn-sim as a separate program and talks to it through the CAPI library, checking both the
// CAPI answers and the device messages carried inside them. Tests of the device protocol start the
// simulator, register, listen and open the data channel, in that order, through the fixture; the
// others start it and register a client of their own. Control commands inject events and faults or
// look at stored state from outside the CAPI path. Block tests fill their data from a seed in
// steps of 7, modulo 256, so shifted or mixed-up bytes show when read back.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// Drops the leading status byte of an answer. Empty input is returned as it is, because begin() +
// 1 would lie past its end.
Bytes Tail(const Bytes& b) {
  return b.empty() ? b : Bytes(b.begin() + 1, b.end());
}

class QuarnSimTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well. The arguments must be set before Start.
  void StartAndOpen(std::vector<std::string> args = {}) {
    sim_.args() = std::move(args);
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    Connect();
  }
  // Makes a fresh client each time, so it also serves after a simulator restart, when the old
  // registration and channel are gone.
  void Connect() {
    client_ = std::make_unique<CapiTestClient>();
    ASSERT_EQ(capi20_isinstalled(), CapiNoError);
    ASSERT_EQ(client_->Register(), CapiNoError);
    ASSERT_EQ(client_->Listen(0x400), 0);
    ASSERT_EQ(client_->OpenChannel(), 0);
  }
  testsupport::QuarnSim sim_;
  std::unique_ptr<CapiTestClient> client_;
};

// The blocks the configurator writes and reads back: write code, size, read code.
struct BlockCase {
  // The read code is the write code without bit 0x80, and the answer to a read is `size` + 1 bytes
  // long because of its status byte.
  uint8_t write;
  size_t size;
  uint8_t read;
};
// Speed dials (0x85) and external diversions (0x88) are left out because they come back as
// streamed records, not in one answer.
const BlockCase kBlocks[] = {
    {0x81, 250, 0x01}, {0x82, 4, 0x02},  {0x83, 4, 0x03},  {0x84, 8, 0x04},  {0x86, 84, 0x06},
    {0x87, 16, 0x07},  {0x8C, 60, 0x0C}, {0x8D, 36, 0x0D}, {0x8E, 40, 0x0E},
};

// Adding the write code to the seed gives each block its own content, so blocks stored under the
// wrong code are noticed. With seed 3, block 0x81 starts at 0x84 and goes on with 0x8B, 0x92.
void WriteAll(CapiTestClient& c, uint8_t seed) {
  for (const BlockCase& b : kBlocks) {
    Bytes cnf;
    // Up to three sends of 500 ms each. Repeating a write whose answer was lost is harmless, since
    // it stores the same bytes again.
    ASSERT_TRUE(c.Transact(b.write, Pattern(b.size, seed + b.write), b.write | 0x40, cnf, 3, 500))
        << int(b.write);
    ASSERT_EQ(cnf, Bytes{0}) << int(b.write);
  }
}

// Needs the same seed as the WriteAll before it, from which it works out the expected bytes anew.
void ReadAll(CapiTestClient& c, uint8_t seed) {
  for (const BlockCase& b : kBlocks) {
    Bytes answer;
    Bytes request = b.read == 0x01 ? Bytes{1} : Bytes{};
    ASSERT_TRUE(c.Transact(b.read, request, b.read | 0x40, answer, 3, 500)) << int(b.read);
    ASSERT_EQ(answer.size(), b.size + 1) << int(b.read);
    EXPECT_EQ(answer[0], 0);
    EXPECT_EQ(Tail(answer), Pattern(b.size, seed + b.write)) << int(b.read);
  }
}

TEST_F(QuarnSimTest, RegistrationManufacturerVersionSerialAndProfile) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  ASSERT_EQ(capi20_isinstalled(), CapiNoError);
  CapiTestClient c;
  ASSERT_EQ(c.Register(), CapiNoError);
  unsigned char buf[80] = {};
  ASSERT_NE(capi20_get_manufacturer(1, buf), nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "Brint-GmbH");
  // Cleared so that the manufacturer text cannot be mistaken for a result of the next call.
  std::memset(buf, 0, sizeof buf);
  ASSERT_NE(capi20_get_serial_number(1, buf), nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "0004711");
  unsigned version[4] = {};
  ASSERT_NE(capi20_get_version(1, reinterpret_cast<unsigned char*>(version)), nullptr);
  EXPECT_EQ(version[0], 2u);
  EXPECT_EQ(version[1], 0u);
  unsigned char profile[64] = {};
  // Controller 0 asks for the number of controllers; a real controller number asks for that
  // controller's profile.
  ASSERT_EQ(capi20_get_profile(0, profile), CapiNoError);
  EXPECT_EQ(profile[0], 1);  // one controller
  std::memset(profile, 0, sizeof profile);
  ASSERT_EQ(capi20_get_profile(1, profile), CapiNoError);
  EXPECT_EQ(profile[2], 2);            // B channels
  // 0x19 is 0x01 + 0x08 + 0x10; other option bits may be set too.
  EXPECT_EQ(profile[4] & 0x19, 0x19);  // internal controller, DTMF, supplementary services
  EXPECT_EQ(profile[8], 0x03);
  EXPECT_EQ(profile[12], 0x03);
  EXPECT_EQ(profile[16], 0x01);
  EXPECT_EQ(profile[45], 3);
}

TEST_F(QuarnSimTest, ListenInfoAndSupplementaryServices) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  CapiTestClient c;
  ASSERT_EQ(c.Register(), CapiNoError);
  EXPECT_EQ(c.Listen(0x400), 0);
  // Asks the simulator itself, which shows that the mask arrived and not only that the CONF was
  // positive.
  EXPECT_EQ(sim_.Counter("cip_mask"), 0x400);
  // The parameter struct has length 3: two bytes for function 0 and one for an empty struct.
  c.Put(capi::kFacility, capi::kReq, ByteWriter().U32(1).U16(3).U8(3).U16(0).U8(0).Take());
  sim::CapiMessage conf;
  ASSERT_TRUE(c.WaitFor(capi::kFacility, capi::kConf, conf));
  // The answer is nested, so each struct taken out gets a reader of its own, two levels down to
  // the services.
  ByteReader r(conf.params);
  r.U32();
  EXPECT_EQ(r.U16(), 0);  // Info
  EXPECT_EQ(r.U16(), 3);  // selector
  const Bytes parameter = r.Struct();
  ByteReader p(parameter);
  EXPECT_EQ(p.U16(), 0);  // function: supported services
  const Bytes services = p.Struct();
  ByteReader s(services);
  EXPECT_EQ(s.U16(), 0);
  EXPECT_NE(s.U32(), 0u);
  c.Put(capi::kInfo, capi::kReq, ByteWriter().U32(0).U8(0).U8(0).Take());
  ASSERT_TRUE(c.WaitFor(capi::kInfo, capi::kConf, conf));
}

TEST_F(QuarnSimTest, IdentificationFrameInOneChunkGivesAParsableIdentText) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  // The ident request exactly as the configurator's channel sends it.
  const Bytes frame = {0x7E, 0xFF, 0x09, 0x9D, 0xFE, 0x7E};
  // Sent as literal bytes, so the request does not depend on a frame built by the client.
  ASSERT_TRUE(client_->SendFrame(frame));
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  ASSERT_EQ(m.code, 0x49);
  ASSERT_GE(m.payload.size(), 2u);
  EXPECT_EQ(m.payload[0], 0);
  CDeviceVersion version;
  // Skips the status byte; the string constructor then reads up to the terminating NUL.
  version.SetIdent(std::string(reinterpret_cast<const char*>(m.payload.data() + 1)));
  ASSERT_TRUE(version.ParseIdent());
  EXPECT_EQ(version.m_strVersion, "12.18.85");
  EXPECT_EQ(version.m_strController, "V!Y-V3");
  EXPECT_TRUE(version.IsNewFirmware());
}

TEST_F(QuarnSimTest, EveryBlockReadsBackWhatWasWrittenAndSurvivesARestartOnceCommitted) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  WriteAll(*client_, 3);
  ReadAll(*client_, 3);
  Bytes cnf;
  // Mode 1 commits. The blocks written so far must outlast the restart.
  ASSERT_TRUE(client_->Transact(0x89, {1}, 0xC9, cnf));
  EXPECT_EQ(cnf, Bytes{0});
  // Written after the commit: lost with the restart.
  ASSERT_TRUE(client_->Transact(0x82, {9, 9, 9, 9}, 0xC2, cnf));
  // The client goes first, while the simulator it is registered with is still running.
  client_.reset();
  ASSERT_TRUE(sim_.Restart());
  Connect();
  // Block 0x82 must show the seeded pattern again, not the four nines.
  ReadAll(*client_, 3);
}

TEST_F(QuarnSimTest, RetriesReadTheWholeConfigurationWithATenthOfTheFramesDropped) {
  // The fixed seed is there to make the choice of dropped frames repeatable.
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--drop", "10", "--seed", "7"}));
  WriteAll(*client_, 11);
  ReadAll(*client_, 11);
  // Without a dropped frame the test would pass without having needed a retry.
  EXPECT_GT(sim_.Counter("dropped"), 0);
}

TEST_F(QuarnSimTest, PinStatuses) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  ASSERT_EQ(sim_.Control("pin 1234"), "OK");
  Bytes answer;
  const struct {
    Bytes pin;
    uint8_t status;
  } cases[] = {{{}, 12}, {{'9', '9', '9', '9'}, 13}, {{'1', '2', '3', '4'}, 0}, {{}, 12}};
  // The order matters: the last case sends no PIN right after a correct one and must get 12 again,
  // so a success is not remembered.
  for (const auto& c : cases) {
    ASSERT_TRUE(client_->Transact(0x09, c.pin, 0x49, answer));
    EXPECT_EQ(answer[0], c.status);
  }
  ASSERT_EQ(sim_.Control("fault refuse-pin on"), "OK");
  ASSERT_TRUE(client_->Transact(0x09, {'1', '2', '3', '4'}, 0x49, answer));
  EXPECT_EQ(answer[0], 13);
  // Switched off first, so that status 14 below comes from the timeout fault alone.
  ASSERT_EQ(sim_.Control("fault refuse-pin off"), "OK");
  ASSERT_EQ(sim_.Control("fault pin-timeout on"), "OK");
  ASSERT_TRUE(client_->Transact(0x09, {'1', '2', '3', '4'}, 0x49, answer));
  EXPECT_EQ(answer[0], 14);
}

TEST_F(QuarnSimTest, SpeedDialsAndExternalDiversionsStreamAsIndications) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  Bytes record(74, 0);
  // The entry number is in byte 0, the name starts at 1 and the number at 9.
  record[0] = 5;
  std::memcpy(&record[1], "PIZZA", 5);
  std::memcpy(&record[9], "0301234", 7);
  Bytes cnf;
  ASSERT_TRUE(client_->Transact(0x85, record, 0xC5, cnf));
  ASSERT_TRUE(client_->Transact(0x05, {1}, 0x45, cnf));
  EXPECT_EQ(cnf, Bytes{0});  // record mode
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0x85);
  EXPECT_EQ(m.payload, record);
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0x85);
  // A record whose first byte is 255 ends the stream.
  EXPECT_EQ(m.payload.at(0), 255);

  Bytes div(44, 0);
  div[0] = 1;
  std::memcpy(&div[2], "4711", 4);
  std::memcpy(&div[23], "0179555", 7);
  ASSERT_TRUE(client_->Transact(0x88, div, 0xC8, cnf));
  ASSERT_TRUE(client_->Transact(0x08, {}, 0x48, cnf));
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xA5);
  ASSERT_EQ(m.payload.size(), 48u);
  // The indication is four bytes longer than the 44 written, so only the common part is compared.
  EXPECT_TRUE(std::equal(div.begin(), div.end(), m.payload.begin()));
}

TEST_F(QuarnSimTest, IndicationsOnCommandAndTheChargeScore) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen());
  ASSERT_EQ(sim_.Control("charge 1 0301234567 12 95 2"), "OK");
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  ASSERT_EQ(m.code, 0xA3);
  ASSERT_EQ(m.payload.size(), 44u);
  EXPECT_EQ(m.payload[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.payload[1])), "0301234567");
  // Low byte first: 12 units here, then the 95 of the command.
  EXPECT_EQ(m.payload[33] | m.payload[34] << 8, 12);
  EXPECT_EQ(m.payload[35] | m.payload[36] << 8, 95);
  Bytes score;
  ASSERT_TRUE(client_->Transact(0x0B, {}, 0x4B, score));
  ASSERT_EQ(score.size(), 227u);
  // Port 1 of the command is the second port, whose counter lies four bytes behind the first one
  // at 17.
  EXPECT_EQ(score[21], 12);  // current month, port 2
  ASSERT_EQ(sim_.Control("status 1 0 0 0 0309876"), "OK");
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xA0);
  EXPECT_EQ(m.payload.size(), 97u);
  ASSERT_EQ(sim_.Control("extdiv 0 4711 0179555"), "OK");
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xA5);
  // Sends any code with a payload given in hex.
  ASSERT_EQ(sim_.Control("ind A6 0102"), "OK");
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xA6);
  EXPECT_EQ(m.payload, (Bytes{1, 2}));
}

TEST_F(QuarnSimTest, UpdateHandshakeStoresTheLinesAndRestartClosesTheChannel) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--restart-ms", "300"}));
  Bytes cnf;
  ASSERT_TRUE(client_->Transact(0x90, {4}, 0xD0, cnf));
  EXPECT_EQ(cnf, Bytes{0});
  // The first byte counts the data: 3, then three header bytes, then AA BB CC. The end record
  // below has count 0.
  const Bytes line = {3, 0x00, 0x10, 0x00, 0xAA, 0xBB, 0xCC};
  ASSERT_TRUE(client_->Transact(0x91, line, 0xD1, cnf));
  const Bytes end = {0, 0x00, 0x00, 0x01};
  ASSERT_TRUE(client_->Transact(0x91, end, 0xD1, cnf));
  sim::DeviceMessage m;
  ASSERT_TRUE(client_->TakeDeviceMessage(m, 3000));
  EXPECT_EQ(m.code, 0xB0);
  EXPECT_EQ(m.payload, Bytes{0});
  // Both records are stored whole, with their headers, one behind the other.
  EXPECT_EQ(sim_.Control("get upd.4"), "OK 03001000AABBCC00000001");

  // Announcing block 3 restarts the device without any lines being sent.
  ASSERT_TRUE(client_->Transact(0x90, {3}, 0xD0, cnf));
  EXPECT_EQ(sim_.Control("channel").substr(0, 12), "OK restartin");
  // Has to run within the 300 ms of the restart, while the channel is still refused.
  EXPECT_NE(client_->OpenChannel(), 0);
  // The data survive a restart of the simulator too.
  client_.reset();
  ASSERT_TRUE(sim_.Restart());
  EXPECT_EQ(sim_.Control("get upd.4"), "OK 03001000AABBCC00000001");
}

TEST_F(QuarnSimTest, AccessPointRequests) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  CapiTestClient c;
  // These requests need neither LISTEN nor the data channel, so registering is enough.
  ASSERT_EQ(c.Register(), CapiNoError);
  Bytes conf;
  // Device name.
  ASSERT_TRUE(c.Bluetooth(ByteWriter().U16(2).Struct({'H', 'o', 'f', 0}).Take(), conf));
  // Function 2, a struct of four bytes, all zero for success.
  EXPECT_EQ(conf, (Bytes{2, 0, 4, 0, 0, 0, 0}));
  // Global settings, written and read back.
  ASSERT_TRUE(
      c.Bluetooth(ByteWriter().U16(3).Struct(ByteWriter().U16(900).U16(0).U16(1).Take()).Take(), conf));
  ASSERT_TRUE(c.Bluetooth({9, 0, 0}, conf));
  // 900 is 0x0384, sent low byte first as 84 03; the 6 is the length of the three words.
  EXPECT_EQ(conf, (Bytes{9, 0, 6, 0x84, 0x03, 0, 0, 1, 0}));
  // Password: wrong, right, changed.
  ASSERT_TRUE(c.Bluetooth(ByteWriter().U16(5).Struct({'1', '1', '1', '1'}).Take(), conf));
  // The status word follows the two-byte function and the length byte, hence offsets 3 and 4.
  EXPECT_NE(conf[3] | conf[4] << 8, 0);
  ASSERT_TRUE(c.Bluetooth(ByteWriter().U16(5).Struct({'0', '0', '0', '0'}).Take(), conf));
  EXPECT_EQ(conf[3] | conf[4] << 8, 0);
  ASSERT_TRUE(c.Bluetooth(ByteWriter().U16(6).Struct({'4', '2'}).Take(), conf));
  ASSERT_TRUE(c.Bluetooth(ByteWriter().U16(5).Struct({'4', '2'}).Take(), conf));
  EXPECT_EQ(conf[3] | conf[4] << 8, 0);
  // Accepted clients.
  Bytes entry = ByteWriter().Raw({1, 2, 3, 4, 5, 6}).Struct({'P', 'D', 'A', 0}).Take();
  // The name struct takes 1 + 4 bytes, the entry 6 + 5 = 11, and the table with the entry's length
  // byte 12.
  Bytes table = ByteWriter().Struct(entry).Take();
  ASSERT_TRUE(c.Bluetooth(ByteWriter().U16(8).Struct(table).Take(), conf));
  ASSERT_TRUE(c.Bluetooth({7, 0, 0}, conf));
  // Skips function and outer length, which leaves the table as it was written.
  EXPECT_EQ(Bytes(conf.begin() + 3, conf.end()), table);
  // Statistics and device information arrive as indications.
  std::vector<Bytes> inds;
  ASSERT_TRUE(c.Bluetooth({4, 0, 0}, conf, &inds, 500));
  ASSERT_EQ(inds.size(), 1u);
  // The outer length, 43, covers the record's own length byte and its 42 bytes.
  EXPECT_EQ(inds[0].at(2), 43);  // one 42-byte record in its struct
  inds.clear();
  ASSERT_TRUE(c.Bluetooth({10, 0, 0}, conf, &inds, 500));
  ASSERT_EQ(inds.size(), 1u);
  ByteReader r(inds[0]);
  EXPECT_EQ(r.U16(), 10);
  const Bytes record = r.Struct();
  ByteReader info(record);
  EXPECT_EQ(info.U16(), 0);
  info.U16();
  info.Take(6);
  // The name set at the start of the test, with its NUL; the state file keeps it without.
  EXPECT_EQ(info.Struct(), (Bytes{'H', 'o', 'f', 0}));
  // Everything is kept in the state file.
  EXPECT_EQ(sim_.Control("get ap.name"), "OK 486F66");
}

TEST_F(QuarnSimTest, RemoteCallCarriesTheFramesAsDataB3) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  CapiTestClient c;
  ASSERT_EQ(c.Register(), CapiNoError);
  c.Put(capi::kConnect, capi::kReq,
        ByteWriter()
            .U32(1)
            .U16(24)
            .Struct({0x80, '0', '3', '0', '1'})
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .Take());
  sim::CapiMessage m;
  ASSERT_TRUE(c.WaitFor(capi::kConnect, capi::kConf, m));
  ByteReader r(m.params);
  uint32_t plci = r.U32();
  ASSERT_EQ(r.U16(), 0);
  ASSERT_TRUE(c.WaitFor(capi::kConnectActive, capi::kInd, m));
  // A response repeats the message number of the indication it answers.
  c.Put(capi::kConnectActive, capi::kResp, ByteWriter().U32(plci).Take(), m.number);
  c.Put(capi::kConnectB3, capi::kReq, ByteWriter().U32(plci).U8(0).Take());
  ASSERT_TRUE(c.WaitFor(capi::kConnectB3, capi::kConf, m));
  ByteReader b3(m.params);
  uint32_t ncci = b3.U32();
  ASSERT_EQ(b3.U16(), 0);
  ASSERT_TRUE(c.WaitFor(capi::kConnectB3Active, capi::kInd, m));
  Bytes answer;
  // With an NCCI the frames travel as DATA_B3 blocks on the connection, so no data channel is
  // opened in this test.
  ASSERT_TRUE(c.Transact(0x09, {}, 0x49, answer, 3, 1000, ncci));
  EXPECT_EQ(answer.at(0), 0);
  c.Put(capi::kDisconnect, capi::kReq, ByteWriter().U32(plci).U8(0).Take());
  ASSERT_TRUE(c.WaitFor(capi::kDisconnect, capi::kInd, m));
}

}  // namespace
}  // namespace simtest
