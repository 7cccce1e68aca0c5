#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "devicelink/vrenny_port.h"
#include "platform/clock.h"
#include "scripted_device.h"

namespace {

using namespace devicelink_test;
using std::chrono::milliseconds;

class RequestEngineThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(port_.Pipe().Open(), 0); }

  platform::VirtualClock clock_;
  platform::ScopedClock scoped_{clock_};
  CVrennYPort port_;
  ScriptedDevice dev_{port_};
};

TEST_F(RequestEngineThreadTest, NeverAnsweredRequestTriesThreeTimesInVirtualTime) {
  const auto real_start = std::chrono::steady_clock::now();
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), -1);
  EXPECT_EQ(clock_.Now(), milliseconds(3000 + 100 + 6000 + 100 + 9000 + 100));
  const auto frames = dev_.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(Hex(frames[0]), Hex(frames[1]));
  EXPECT_EQ(Hex(frames[0]), Hex(frames[2]));
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::milliseconds(500));
}

TEST_F(RequestEngineThreadTest, FailureCases) {
  // Status 0xFF fails at once, without repeat.
  dev_.script = AnswerWith(reqGetMisc, Msg(rspGetMisc, {0xFF}));
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), 0xFF);
  EXPECT_EQ(dev_.Frames().size(), 1u);
  EXPECT_EQ(clock_.Now(), milliseconds(0));

  // Time-out 0 sends once and returns 0.
  dev_.Clear();
  dev_.script = nullptr;
  EXPECT_EQ(port_.Transact(indSetMisc, nullptr, 0, 0), 0);
  EXPECT_EQ(dev_.Frames().size(), 1u);
  EXPECT_EQ(clock_.Now(), milliseconds(0));

  // The channel refuses the frame.
  dev_.send_result = -2;
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), -3);
  dev_.send_result = 0;

  // A message longer than 1024 bytes is not built.
  const Bytes big(1023, 0);
  dev_.Clear();
  EXPECT_EQ(port_.Transact(indSetMisc, big.data(), 1023, 3000), -4);
  EXPECT_TRUE(dev_.Frames().empty());

  // No link: -6 from the engine, CPortException(1) from SendNoRetry, 0 from Request.
  dev_.open = false;
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), -6);
  try {
    port_.SendNoRetry(cnfStatus, nullptr, 0, 0);
    FAIL() << "no exception";
  } catch (const CPortException& e) {
    EXPECT_EQ(e.m_Code, 1u);
  }
  EXPECT_EQ(port_.Request(reqGetMisc, nullptr, 0, 3000), 0);
  dev_.open = true;

  // Without the pipe's reader nothing can be answered: no link either.
  port_.Pipe().Close();
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), -6);
  EXPECT_TRUE(dev_.Frames().empty());

  // A commit with the settings flag clear sends nothing.
  EXPECT_FALSE(port_.IsSettingsChanged());
  EXPECT_EQ(port_.CommitSettings(), 1);
  EXPECT_TRUE(dev_.Frames().empty());
  EXPECT_EQ(clock_.Now(), milliseconds(1000));  // only the close's pause
}

// A late answer to an earlier, timed-out request is dropped: it neither
// completes the next request nor lands in the stored copies.
TEST_F(RequestEngineThreadTest, LateAnswerIsNotHandedToTheNextRequest) {
  Bytes misc_answer = Msg(rspGetMisc, Bytes(61, 0));
  for (int i = 0; i < 3; ++i) misc_answer[2 + 1 + 20 + i] = '7';  // Call Through MSN "777"
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), -1);
  dev_.Clear();
  dev_.script = [&](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] != reqGetRingCircuit) return {};
    return {misc_answer, Msg(rspGetRingCircuit, {0, 1, 1, 1, 1, 0, 0, 0, 0})};
  };
  CVrennYPort::U32x4 flags, values;
  EXPECT_EQ(port_.GetRingCircuit(flags, values), 1);
  EXPECT_EQ(flags, (CVrennYPort::U32x4{1, 1, 1, 1}));
  EXPECT_EQ(port_.LastAnswerCode(), rspGetRingCircuit);
  // The late misc answer alone never completes it.
  dev_.script = [&](const Bytes& m, int) -> std::vector<Bytes> {
    return m[1] == reqGetRingCircuit ? std::vector<Bytes>{misc_answer} : std::vector<Bytes>{};
  };
  EXPECT_EQ(port_.Transact(reqGetRingCircuit, nullptr, 0, 3000), -1);
  // The stored misc block still holds its initial numbers (0xFF), not the late
  // answer's: a write that gives no numbers sends what the block holds.
  dev_.Clear();
  dev_.script = AnswerWith(indSetMisc, Msg(cnfSetMisc, {0}));
  const devicelink::PerPort zero{};
  EXPECT_EQ(port_.SetMisc(zero, zero, zero, zero, zero, nullptr, nullptr), 1);
  const auto hex = dev_.SentHex();
  ASSERT_EQ(hex.size(), 1u);
  EXPECT_EQ(hex[0].substr(3 * 22, 3 * 20 - 1), Hex(Bytes(20, 0xFF)));
}

TEST_F(RequestEngineThreadTest, ShortAnswerCountsAsNone) {
  dev_.script = AnswerWith(reqGetCLIPCLIR, Msg(rspGetCLIPCLIR, {0, 1, 1}));
  EXPECT_EQ(port_.Transact(reqGetCLIPCLIR, nullptr, 0, 3000), -1);
  EXPECT_EQ(dev_.Frames().size(), 3u);
  EXPECT_EQ(clock_.Now(), milliseconds(18300));
}

// Misc, ring-circuit and MSN answers may be shorter than their blocks: what
// arrived is taken and the rest of the block is zero, so nothing of an
// earlier, longer answer survives.
TEST_F(RequestEngineThreadTest, ShortBlockAnswersAreTakenZeroFilled) {
  // Long answers first, so every block holds a non-zero tail.
  devicelink::MsnBlock msn;
  msn.header = 0;
  for (auto& m : msn.msn) devicelink::SetFieldText(m, "1234");
  for (auto& a : msn.assign) a.fill(1);
  Bytes misc(1 + devicelink::MiscBlock::kSize, 7);
  misc[0] = 0;
  dev_.script = [&](const Bytes& m, int) -> std::vector<Bytes> {
    switch (m[1]) {
      case reqGetRingCircuit:
        return {Msg(rspGetRingCircuit, {0, 1, 1, 1, 1, 5, 5, 5, 5})};
      case reqGetMisc:
        return {Msg(rspGetMisc, misc)};
      case reqGetMSN:
        return {Msg(rspGetMSN, devicelink::PackMsnBlock(msn))};
      default:
        return {};
    }
  };
  CVrennYPort::U32x4 flags, values;
  devicelink::PerPort tone, ring, flash, pulse, sms;
  std::string ctMsn, ctCaller;
  ASSERT_EQ(port_.GetRingCircuit(flags, values), 1);
  ASSERT_EQ(port_.GetMisc(tone, ring, flash, pulse, sms, &ctMsn, &ctCaller), 1);
  ASSERT_EQ(port_.GetMsnAnswer(nullptr), 1);

  dev_.Clear();
  dev_.script = [](const Bytes& m, int) -> std::vector<Bytes> {
    switch (m[1]) {
      case reqGetRingCircuit:
        return {Msg(rspGetRingCircuit, {0, 1, 1})};
      case reqGetMisc:
        return {Msg(rspGetMisc, {0, 2, 2})};
      case reqGetMSN:
        return {Msg(rspGetMSN, {0, '5', '5'})};
      default:
        return {};
    }
  };
  const auto t0 = clock_.Now();
  ASSERT_EQ(port_.GetRingCircuit(flags, values), 1);
  EXPECT_EQ(flags, (CVrennYPort::U32x4{1, 1, 0, 0}));
  EXPECT_EQ(values, (CVrennYPort::U32x4{0, 0, 0, 0}));
  ASSERT_EQ(port_.GetMisc(tone, ring, flash, pulse, sms, &ctMsn, &ctCaller), 1);
  EXPECT_EQ(tone, (devicelink::PerPort{2, 2, 0, 0}));
  EXPECT_EQ(sms, (devicelink::PerPort{0, 0, 0, 0}));
  EXPECT_EQ(ctCaller, "");
  ASSERT_EQ(port_.GetMsnAnswer(nullptr), 1);
  const devicelink::MsnBlock got = port_.GetMsnBlock();
  EXPECT_EQ(got.header, 0);
  EXPECT_EQ(devicelink::FieldText(got.msn[0]), "55");
  EXPECT_EQ(devicelink::FieldText(got.msn[1]), "");
  EXPECT_EQ(got.assign[3], (decltype(got.assign[3]){}));
  EXPECT_EQ(dev_.Frames().size(), 3u);  // one try each
  EXPECT_EQ(clock_.Now(), t0);
}

// A confirmation sent while an answer waits to be taken leaves it in place,
// and confirmations never change the frame a request repeats.
TEST_F(RequestEngineThreadTest, ConfirmationsLeaveTheRequestAlone) {
  dev_.script = [](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] != reqGetCLIPCLIR) return {};
    return {Msg(rspGetCLIPCLIR, Bytes(17, 0)), Msg(indWaitingCall), Msg(indStatus, Bytes(92, 0))};
  };
  CVrennYPort::U32x4 clip, clir, bob, colr;
  EXPECT_EQ(port_.GetCLIPCLIR(clip, clir, bob, colr), 1);
  EXPECT_EQ(dev_.SentHex(), (std::vector<std::string>{"FF 07", "FF E2 00", "FF E0 00"}));

  dev_.Clear();
  dev_.script = [](const Bytes& m, int) -> std::vector<Bytes> {
    return m[1] == reqGetMisc ? std::vector<Bytes>{Msg(indDiverting)} : std::vector<Bytes>{};
  };
  EXPECT_EQ(port_.Transact(reqGetMisc, nullptr, 0, 3000), -1);
  const auto frames = dev_.Frames();
  ASSERT_EQ(frames.size(), 6u);  // request, confirmation, three times
  EXPECT_EQ(frames[0], frames[2]);
  EXPECT_EQ(frames[0], frames[4]);
  EXPECT_EQ(Hex(frames[1]), Hex(frames[3]));
  EXPECT_EQ(dev_.SentHex()[1], "FF E4 00");
}

TEST_F(RequestEngineThreadTest, DeviceMessagesWithoutHandler) {
  dev_.Inject(Msg(reqGetHotDialList));
  dev_.Inject(Msg(indSetDivertData));
  dev_.Inject(Msg(0xA6));
  dev_.Inject(Msg(indNextUpdBlockReady, {0}));
  dev_.Inject(Msg(indNewChargeInformation, Bytes(32, 0)));
  EXPECT_EQ(dev_.SentHex(), (std::vector<std::string>{"FF 45 FF", "FF C6 FF", "FF E6 FF", "FF E3 01"}));
  EXPECT_EQ(port_.WaitNextUpdBlockReady(), 0);  // resets first: the earlier one is gone
  EXPECT_EQ(clock_.Now(), milliseconds(15000));
}

TEST_F(RequestEngineThreadTest, HotDialListRecordAndBlockMode) {
  devicelink::HotDialRecord rec;
  rec.index = 3;
  devicelink::SetFieldText(rec.number, "0301234");
  dev_.script = [&](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] != reqGetHotDialList) return {};
    return {Msg(rspGetHotDialList, {0}), Msg(indSetHotDialList, devicelink::PackHotDialRecord(rec)),
            Msg(indSetHotDialList, Cat({100}, Bytes(73, 0))), Msg(indSetHotDialList, {255})};
  };
  std::array<devicelink::HotDialRecord, 100> table;
  EXPECT_EQ(port_.GetHotDialList(table), 1);
  EXPECT_FALSE(port_.IsHotDialBlockMode());
  EXPECT_EQ(devicelink::FieldText(table[3].number), "0301234");
  EXPECT_EQ(table[3].index, 0xFF);  // read from the device: unchanged
  EXPECT_EQ(dev_.SentHex(), (std::vector<std::string>{"FF 05 01", "FF C5 00", "FF C5 00", "FF C5 00"}));
  EXPECT_EQ(clock_.Now(), milliseconds(0));

  // Record mode with no changed entry sends nothing and succeeds.
  dev_.Clear();
  EXPECT_EQ(port_.SetHotDialList(nullptr), 1);
  EXPECT_TRUE(dev_.Frames().empty());

  dev_.script = AnswerWith(reqGetHotDialList, Msg(rspGetHotDialList, Cat({0}, Bytes(800, 0x33))));
  EXPECT_EQ(port_.GetHotDialList(table), 1);
  EXPECT_TRUE(port_.IsHotDialBlockMode());
  EXPECT_EQ(port_.GetHotDialBlock()[799], 0x33);

  // No end of the list: the wait runs out after 15 s; the table is still copied.
  dev_.script = AnswerWith(reqGetHotDialList, Msg(rspGetHotDialList, {0}));
  EXPECT_EQ(port_.GetHotDialList(table), 0);
  EXPECT_EQ(clock_.Now(), milliseconds(15000));
}

// A streamed list has no count, and the device counts confirmations, not
// which record they confirm: a record lost before the end of the list makes
// it send the end again. Such a read is not whole.
TEST_F(RequestEngineThreadTest, StreamedHotDialLostOnTheLineFailsTheRead) {
  devicelink::HotDialRecord a, b;
  a.index = 3;
  devicelink::SetFieldText(a.number, "0301234");
  b.index = 7;
  devicelink::SetFieldText(b.number, "0177777");
  const Bytes rsp = Msg(rspGetHotDialList, {0});
  const Bytes ra = Msg(indSetHotDialList, devicelink::PackHotDialRecord(a));
  const Bytes rb = Msg(indSetHotDialList, devicelink::PackHotDialRecord(b));
  const Bytes end = Msg(indSetHotDialList, {255});
  Bytes bad_rb;  // rb with a bit flipped on the line
  CFrameCodec codec;
  codec.EncodeCopy(rb.data(), rb.size(), bad_rb);
  bad_rb[5] ^= 0x01;

  struct Read {
    const char* what;
    std::vector<Bytes> stream;  // after the request
    bool corrupt_b;             // rb's frame comes broken before the end
    std::vector<Bytes> later;   // sent when the PC confirms the end
    int result;
    long waited_ms;
    const char* number7;
  };
  const long window = CVrennYPort::kRepeatWindow;
  const Read reads[] = {
      {"nothing known yet: ends with the end", {rsp, ra, rb}, false, {}, 1, 0, "0177777"},
      {"known entry lost, came late", {rsp, ra}, false, {rb}, 1, 0, "0177777"},
      {"known entry lost, end repeated", {rsp, ra}, false, {end}, 0, 0, ""},
      {"whole again", {rsp, ra, rb}, false, {}, 1, 0, "0177777"},
      {"known entry deleted: a quiet window", {rsp, ra}, false, {}, 1, window, ""},
      {"new entry corrupted, end repeated", {rsp, ra}, true, {end}, 0, 0, ""},
      {"a frame thrown away, no repeat", {rsp, ra}, true, {}, 1, window, ""},
  };
  std::array<devicelink::HotDialRecord, 100> table;
  for (const Read& r : reads) {
    SCOPED_TRACE(r.what);
    int end_confirm = -1;
    dev_.script = [&](const Bytes& m, int i) -> std::vector<Bytes> {
      if (m[1] == reqGetHotDialList) {
        // One confirmation for each record and the end, after the request.
        for (const Bytes& x : r.stream) {
          dev_.Inject(x);
          if (x[1] == indSetHotDialList) ++i;
        }
        if (r.corrupt_b) dev_.InjectRaw(bad_rb);
        end_confirm = i + 1;
        return {end};
      }
      return i == end_confirm ? r.later : std::vector<Bytes>{};
    };
    dev_.Clear();
    const auto before = clock_.Now();
    EXPECT_EQ(port_.GetHotDialList(table), r.result);
    EXPECT_EQ(clock_.Now() - before, milliseconds(r.waited_ms));
    EXPECT_EQ(devicelink::FieldText(table[7].number), r.number7);
    EXPECT_EQ(devicelink::FieldText(table[3].number), "0301234");
  }
}

TEST_F(RequestEngineThreadTest, FlashDataEndsWithTheRead) {
  std::vector<uint8_t> dest(600, 0xEE);
  dev_.script = [](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] != reqGetFlashData) return {};
    Bytes first{255, 0x00, 0x00, 0x00};
    first.resize(4 + 255, 0x11);
    return {Msg(indUpdateLine, first), Msg(indUpdateLine, {2, 0x01, 0x00, 0x00, 0x22, 0x23})};
  };
  EXPECT_EQ(port_.GetFlashData(4, dest.data(), static_cast<uint32_t>(dest.size())), 1);
  EXPECT_TRUE(port_.IsFlashDataDone());
  EXPECT_EQ(dest[0], 0x11);
  EXPECT_EQ(dest[254], 0x11);
  EXPECT_EQ(dest[255], 0xEE);
  EXPECT_EQ(dest[256], 0x22);
  EXPECT_EQ(dest[257], 0x23);
  // A late record after the end is neither stored nor confirmed.
  dev_.Clear();
  dev_.Inject(Msg(indUpdateLine, {1, 0x00, 0x10, 0x00, 0x99}));
  EXPECT_EQ(dest[16], 0x11);
  EXPECT_TRUE(dev_.Frames().empty());

  // A record that does not fit its destination is refused.
  dev_.script = [](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] != reqGetFlashData) return {};
    Bytes rec{0x20, 0xFF, 0xF0, 0x00};
    rec.resize(4 + 0x20, 0);
    return {Msg(indUpdateLine, rec)};
  };
  std::vector<uint8_t> big(70000, 0);
  dev_.Clear();
  EXPECT_EQ(port_.GetFlashData(4, big.data(), static_cast<uint32_t>(big.size())), 0);
  EXPECT_EQ(dev_.SentHex(), (std::vector<std::string>{"FF 10 04", "FF 10 04", "FF 10 04"}));
}

// Bytes through the real pipe and its reader thread.
TEST(RequestEnginePipeThreadTest, AnswerThroughThePipe) {
  platform::VirtualClock clock(milliseconds(10000));
  platform::ScopedClock scoped(clock);
  CVrennYPort port;
  ASSERT_EQ(port.Pipe().Open(), 0);
  ScriptedDevice dev(port, ScriptedDevice::Feed::kPipe);
  dev.script = [](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] != reqGetRingLock) return {};
    Bytes block(41, 0);
    block[40] = 0x5A;
    return {Msg(indStatus, Bytes(97, 0)), Msg(rspGetRingLock, block)};
  };
  std::array<uint8_t, 41> lock{};
  EXPECT_EQ(port.GetRingLock(lock), 1);
  EXPECT_EQ(lock[40], 0x5A);
  EXPECT_EQ(clock.Now(), milliseconds(0));
  port.Pipe().Close();
  EXPECT_EQ(dev.SentHex()[0], "FF 0E");
}

}  // namespace

namespace {

// With the CAPI channel closed and the serial line open, frames go out through
// the serial writer thread and answers come back through the serial reader.
TEST(RequestEngineSerialThreadTest, RequestOverTheSerialLine) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  {
    platform::VirtualClock clock(milliseconds(10000));
    platform::ScopedClock scoped(clock);
    CVrennYPort port;
    port.Serial().SetDeviceName(ptsname(master));
    ASSERT_EQ(port.Serial().Open(), 0);
    std::string request;
    std::thread device([&] {
      CFrameCodec codec;
      uint8_t b;
      while (read(master, &b, 1) == 1) {
        const uint8_t* m = nullptr;
        uint32_t n = 0;
        if (codec.DecodeByte(0, b, &m, &n) != CFrameCodec::kDecodeMessage) continue;
        request = Hex(Bytes(m, m + n));
        Bytes frame;
        const Bytes answer = Msg(rspGetPreferedDialtone, {0, 4, 3, 2, 1});
        codec.EncodeCopy(answer.data(), answer.size(), frame);
        ASSERT_EQ(write(master, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        return;
      }
    });
    CVrennYPort::U32x4 out{};
    EXPECT_EQ(port.GetPreferedDialtone(out), 1);
    device.join();
    EXPECT_EQ(request, "FF 02");
    EXPECT_EQ(out, (CVrennYPort::U32x4{4, 3, 2, 1}));
    port.Serial().Close();
  }
  close(master);
}

}  // namespace
