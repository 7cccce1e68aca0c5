/*
 * Drives a device channel through a fake CAPI on a virtual clock, from connecting and sending
 * frames to hang-up and retry. Requests put to the fake are answered by a simulated device, and
 * tests inject further messages with Deliver. Sent messages are compared with ones libcapi20
 * itself serialises, so field offsets and lengths are checked byte for byte. Where indications are
 * involved, a test waits for the expected number of puts and then stops the receive thread before
 * it looks at the results.
 */
#include "devicelink/capi_device_channel.h"

#include <capi20.h>
#include <capiutils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "capi_fake.h"
#include "capi_test_device.h"
#include "platform/clock.h"

namespace {

using testsupport::Bytes;
using testsupport::CapiTestDevice;
using testsupport::FakeCapi;

// Records what the channel hands on instead of feeding a pipe.
class RecordingChannel : public CDeviceCapiChannel {
 public:
  explicit RecordingChannel(FakeCapi& fake) : CDeviceCapiChannel(fake) {}
  // Shutdown has to run here, while mutex_, received_ and the OnManufacturerData override still
  // exist; by the time a base destructor runs they are gone.
  ~RecordingChannel() override { Shutdown(); }
  using CCapiApplication::SetState;

  // Returns a copy made under the lock, so a test never walks the vector while OnManufacturerData
  // appends to it.
  std::vector<Bytes> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 protected:
  // Each call adds one entry, even for zero bytes, so an empty indication shows up as an empty
  // element.
  int OnManufacturerData(const uint8_t* data, size_t length, uint32_t&, uint32_t&) override {
    std::lock_guard lock(mutex_);
    received_.emplace_back(data, data + length);
    return -1;
  }

 private:
  std::mutex mutex_;
  std::vector<Bytes> received_;
};

Bytes Reference(_cmsg& c) {
  uint8_t buf[4096] = {};
  // The first two bytes hold the total length, low byte first, and cut the buffer to size: 22 00
  // (hex) gives 34 bytes.
  capi_cmsg2message(&c, buf);
  return Bytes(buf, buf + (buf[0] | buf[1] << 8));
}

// The MANUFACTURER_REQ libcapi20 builds for one data chunk.
Bytes ReferenceChunk(uint16_t number, const uint8_t* bytes, size_t n) {
  // The leading byte counts what follows it: three fixed bytes plus n data bytes. For n = 6 this
  // gives 09 03 00 06 and then the data.
  Bytes manu = {static_cast<uint8_t>(n + 3), 3, 0, static_cast<uint8_t>(n)};
  manu.insert(manu.end(), bytes, bytes + n);
  _cmsg c;
  std::memset(&c, 0, sizeof c);
  capi_cmsg_header(&c, 7, 0xFF, 0x80, number, 1);
  c.ManuID = 0x214E5242;
  c.Function = 97;
  // Only a pointer is stored, so manu has to outlive the serialising call below.
  c.ManuData = manu.data();
  return Reference(c);
}

// Neighbouring chunks start with different values, so a wrong offset shows up: byte 0 is 1, byte
// 127 is 890 mod 256 = 122.
Bytes Frame(size_t n) {
  Bytes f(n);
  for (size_t i = 0; i < n; ++i) f[i] = static_cast<uint8_t>(i * 7 + 1);
  return f;
}

class CapiDeviceChannelThreadTest : public ::testing::Test {
 protected:
  // Grace is real time given to the receive thread before a virtual time-out passes, so a slow
  // machine does not turn an answered request into a time-out.
  void SetUp() override { clock.SetGrace(std::chrono::milliseconds(5000)); }

  // Open the application and the manufacturer channel: state 5.
  void Connect() {
    // A failing ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(channel.CCapiApplication::Open());
    ASSERT_EQ(channel.CapiConnect(), 1);
    ASSERT_EQ(channel.GetState(), 5u);
  }

  std::vector<Bytes> PutsFrom(size_t first) {
    auto all = fake.Puts();
    return std::vector<Bytes>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
  }

  // Members are destroyed in reverse order, so channel goes first, while the device, fake and
  // clock it works with are still alive.
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  FakeCapi fake;
  CapiTestDevice device{fake};
  RecordingChannel channel{fake};
};

TEST_F(CapiDeviceChannelThreadTest, ConnectListensPausesAndOpens) {
  Connect();
  // LISTEN_REQ (CIP mask 0x400) then the 2000 ms pause, then the open.
  EXPECT_EQ(clock.Now().count(), 2000);
  const auto puts = fake.Puts();
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0][4], 0x05);
  EXPECT_EQ(puts[0][16] | puts[0][17] << 8 | puts[0][18] << 16, 0x400);
  // Manufacturer data starts at offset 24, after the 8-byte header and four 4-byte fields:
  // controller, manufacturer ID, class and function.
  EXPECT_EQ(Bytes(puts[1].begin() + 24, puts[1].end()), (Bytes{3, 1, 0, 0}));
  EXPECT_EQ(puts[1].size(), 28u);
  EXPECT_EQ(channel.CapiConnect(), 0);  // already open

  // The way down is stepwise: Close takes state 5 to 4, PermitAutoDisable takes 4 to 3, and the
  // listen mask ends at 0.
  EXPECT_TRUE(channel.Close());
  EXPECT_EQ(channel.GetState(), 4u);
  EXPECT_TRUE(channel.PermitAutoDisable());
  EXPECT_EQ(channel.GetState(), 3u);
  const auto closing = PutsFrom(2);
  ASSERT_EQ(closing.size(), 2u);
  EXPECT_EQ(Bytes(closing[0].begin() + 24, closing[0].end()), (Bytes{3, 2, 0, 0}));
  EXPECT_EQ(closing[1][16] | closing[1][17] << 8, 0);
}

TEST_F(CapiDeviceChannelThreadTest, CloseAtStateFiveLeavesTheApplicationAlone) {
  Connect();
  // The qualified call picks the base class version, which reports success at state 5 yet changes
  // nothing.
  EXPECT_TRUE(channel.CCapiApplication::Close());
  EXPECT_EQ(channel.GetState(), 5u);
  EXPECT_EQ(fake.releases, 0);
}

TEST_F(CapiDeviceChannelThreadTest, FramesGoOutInChunksLikeLibcapi20Builds) {
  Connect();
  struct Case {
    size_t length;
    std::vector<size_t> chunks;
  };
  // A chunk holds at most 127 bytes, with the remainder last: 2054 = 16 * 127 + 22.
  const Case cases[] = {
      {6, {6}},
      {128, {127, 1}},
      {2054, {127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 22}}};
  for (const auto& c : cases) {
    const size_t first = fake.PutCount();
    const Bytes frame = Frame(c.length);
    EXPECT_EQ(channel.CapiSendFrame(frame.data(), frame.size(), 0), 0);
    const auto puts = PutsFrom(first);
    ASSERT_EQ(puts.size(), c.chunks.size()) << c.length;
    size_t offset = 0;
    for (size_t i = 0; i < puts.size(); ++i) {
      // The number is taken from the message under test, so this compares everything else;
      // numbering is checked at the end.
      const Bytes want =
          ReferenceChunk(testsupport::MessageNumber(puts[i]), frame.data() + offset, c.chunks[i]);
      EXPECT_EQ(puts[i], want) << c.length << " chunk " << i;
      EXPECT_EQ(puts[i].size(), 28u + c.chunks[i]);
      offset += c.chunks[i];
    }
  }
  // The 6-byte frame: 34 bytes, manufacturer data 09 03 00 06.
  const auto six = fake.Puts()[2];
  // Index 2 is the first frame's put, since Connect made puts 0 and 1.
  EXPECT_EQ(six.size(), 34u);
  EXPECT_EQ(Bytes(six.begin() + 24, six.begin() + 28), (Bytes{9, 3, 0, 6}));
  // Message numbers count up one per request.
  const auto puts = fake.Puts();
  for (size_t i = 1; i < puts.size(); ++i) {
    EXPECT_EQ(testsupport::MessageNumber(puts[i]), testsupport::MessageNumber(puts[i - 1]) + 1);
  }
}

TEST_F(CapiDeviceChannelThreadTest, RefusedOrMissingConfirmationEndsTheSend) {
  Connect();
  device.manufacturerResult = 0x0007;
  // 300 bytes would need three chunks (127, 127, 46), so a single put proves that the refusal
  // stopped the rest.
  const Bytes frame = Frame(300);
  const size_t first = fake.PutCount();
  EXPECT_EQ(channel.CapiSendFrame(frame.data(), frame.size(), 0), 7);
  EXPECT_EQ(fake.PutCount() - first, 1u);
  device.manufacturerResult = 0;
  device.answerManufacturer = false;
  // No confirmation will come, so no real time is spent waiting for one.
  clock.SetGrace(std::chrono::milliseconds(0));
  const auto t0 = clock.Now();
  EXPECT_EQ(channel.CapiSendFrame(frame.data(), frame.size(), 0), -1);
  EXPECT_EQ((clock.Now() - t0).count(), 2000);
}

TEST_F(CapiDeviceChannelThreadTest, SendOnClosedChannelFails) {
  const Bytes frame = Frame(6);
  EXPECT_EQ(channel.CapiSendFrame(frame.data(), frame.size(), 0), -3);
  EXPECT_EQ(fake.PutCount(), 0u);
  EXPECT_FALSE(channel.Open());
  EXPECT_FALSE(channel.ForbidAutoDisable());
}

TEST_F(CapiDeviceChannelThreadTest, DataIndicationsAreAnsweredAndHandedOn) {
  Connect();
  const size_t first = fake.PutCount();
  // The struct reads: length 7, sub-function 4, a zero, data count 4, then the four bytes handed
  // on.
  fake.Deliver(testsupport::ManufacturerInd(7, 0x321, {7, 4, 0, 4, 0x7E, 0xFF, 0x49, 0x00}));
  fake.Deliver(testsupport::ManufacturerInd(7, 0x322, {3, 4, 0, 0}));
  // Not ours: another function or class is neither answered nor passed on.
  fake.Deliver(testsupport::ManufacturerInd(7, 0x323, {3, 4, 0, 0}, 98));
  fake.Deliver(testsupport::ManufacturerInd(7, 0x324, {3, 4, 0, 0}, 97, 1));
  // Answered, but a count beyond the struct or another sub-function is not passed on.
  fake.Deliver(testsupport::ManufacturerInd(7, 0x325, {4, 4, 0, 9, 1}));
  fake.Deliver(testsupport::ManufacturerInd(7, 0x326, {3, 1, 0, 0}));
  ASSERT_TRUE(fake.WaitForPuts(first + 4));
  // The four answers alone do not show that the last handling is finished; stopping the thread
  // fixes both lists before they are read.
  channel.StopRxThread();
  const auto puts = PutsFrom(first);
  ASSERT_EQ(puts.size(), 4u);
  const uint16_t numbers[] = {0x321, 0x322, 0x325, 0x326};
  for (size_t i = 0; i < 4; ++i) {
    _cmsg c;
    std::memset(&c, 0, sizeof c);
    capi_cmsg_header(&c, 7, 0xFF, 0x83, numbers[i], 1);
    c.ManuID = 0x214E5242;
    c.Function = 97;
    EXPECT_EQ(puts[i], Reference(c));
    // 24 bytes of fixed fields plus one zero byte for the empty manufacturer data.
    EXPECT_EQ(puts[i].size(), 25u);
  }
  const auto got = channel.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Bytes{0x7E, 0xFF, 0x49, 0x00}));
  EXPECT_TRUE(got[1].empty());
}

TEST_F(CapiDeviceChannelThreadTest, ConnectGivesUpAfterFifteenSeconds) {
  device.manufacturerResult = 1;
  ASSERT_TRUE(channel.CCapiApplication::Open());
  EXPECT_EQ(channel.CapiConnect(), 0);
  // Each round: close, permit, CAPI closed, 1000 ms, reopened, listen + 2000 ms.
  EXPECT_GE(clock.Now().count(), 15000);
  // A round takes about 3000 ms (1000 + 2000), so one begun just before the limit may overrun it
  // by less than that.
  EXPECT_LT(clock.Now().count(), 15000 + 3000);
  EXPECT_GT(fake.registers, 1);
}

// The remote variant: frames as DATA_B3 on the call's NCCI.
TEST_F(CapiDeviceChannelThreadTest, RemoteFramesTravelAsDataB3) {
  ASSERT_TRUE(channel.CCapiApplication::Open());
  const int index = channel.Connect("0301234", "", 1u << 24, 0, 1, 0);
  // The result is a connection index, so 0 means the first entry and not a failure.
  ASSERT_EQ(index, 0);
  channel.SetB3Connection(index);
  channel.SetState(5);  // as the port does once the call is up

  const size_t first = fake.PutCount();
  const Bytes frame = Frame(2054);
  EXPECT_EQ(channel.CapiSendFrame(frame.data(), frame.size(), index), 0);
  const auto puts = PutsFrom(first);
  ASSERT_EQ(puts.size(), 2u);
  const size_t sizes[] = {1999, 55};
  for (size_t i = 0; i < 2; ++i) {
    _cmsg c;
    std::memset(&c, 0, sizeof c);
    capi_cmsg_header(&c, 7, 0x86, 0x80, testsupport::MessageNumber(puts[i]), CapiTestDevice::kNcci);
    // DATA_B3_REQ carries the address of its data, so equality also requires each chunk to point
    // into frame itself, the second at offset 1999.
    c.Data = const_cast<uint8_t*>(frame.data() + 1999 * i);
    c.Data64 = reinterpret_cast<uintptr_t>(c.Data);
    c.DataLength = static_cast<uint16_t>(sizes[i]);
    EXPECT_EQ(puts[i], Reference(c));
  }

  // Bytes from the far end reach the receive path.
  fake.Deliver(testsupport::DataB3Ind(7, 9, CapiTestDevice::kNcci, {0x7E, 1, 2, 0x7E}, 3));
  // The far end hangs up: the B3 flag clears and the next send fails cleanly.
  fake.Deliver(testsupport::DisconnectB3Ind(7, 10, CapiTestDevice::kNcci));
  fake.Deliver(testsupport::DisconnectInd(7, 11, CapiTestDevice::kPlci, 0x3490));
  ASSERT_TRUE(fake.WaitForPuts(first + 2 + 4));  // DATA_B3_RESP, B3 RESP, DISCONNECT_REQ, RESP
  channel.StopRxThread();
  EXPECT_EQ(channel.Received(), (std::vector<Bytes>{{0x7E, 1, 2, 0x7E}}));
  EXPECT_FALSE(channel.IsB3());
  // The same -3 as for a channel that was never opened.
  EXPECT_EQ(channel.CapiSendFrame(frame.data(), 6, index), -3);
}

}  // namespace

// The reader thread's confirmations and a worker's requests share the channel:
// a frame's chunks must go out back to back, whatever is sent meanwhile.
TEST_F(CapiDeviceChannelThreadTest, FramesSentTogetherDoNotInterleave) {
  Connect();
  const Bytes big = Frame(300), small = Frame(6);
  int interleaved = 0;
  // Interleaving depends on thread timing, so one clean round would prove little.
  for (int attempt = 0; attempt < 200; ++attempt) {
    const size_t first = fake.PutCount();
    std::thread other([&] { EXPECT_EQ(channel.CapiSendFrame(small.data(), small.size(), 0), 0); });
    EXPECT_EQ(channel.CapiSendFrame(big.data(), big.size(), 0), 0);
    // Joining comes before the ASSERT below, because destroying a joinable std::thread ends the
    // program.
    other.join();
    const auto puts = PutsFrom(first);
    ASSERT_EQ(puts.size(), 4u);
    // Chunk sizes in put order: the big frame's 127, 127, 46 must be adjacent.
    std::vector<size_t> sizes;
    for (const auto& p : puts) sizes.push_back(p.size() - 28);
    const auto at = std::find(sizes.begin(), sizes.end(), 127u);
    // The distance test comes first so that at[1] and at[2] stay within the vector. 6, 127, 127,
    // 46 passes; 127, 6, 127, 46 counts as interleaved.
    if (at == sizes.end() || sizes.end() - at < 3 || at[1] != 127u || at[2] != 46u) ++interleaved;
  }
  EXPECT_EQ(interleaved, 0);
}
