// The document's transfers through the device link's request engine, against
// a scripted device that answers every request at once.
#include "configdata/vrenny_port_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "devicelink/device_codes.h"
#include "devicelink/scripted_device.h"
#include "platform/clock.h"
#include "platform/profile_store.h"

namespace {

using devicelink_test::Bytes;
using devicelink_test::Msg;
using devicelink_test::ScriptedDevice;

struct Sent {
  uint8_t code;
  long long at_ms;
};

// Answers of a device whose MSN 0 is "4711" ringing port 0, with a
// do-not-disturb window 22:00-7:30 on port 1 and a misc block whose Call
// Through MSN is "0815".
std::vector<Bytes> DeviceAnswer(const Bytes& m) {
  const uint8_t code = m[1];
  if (code >= 0xC0) return {};
  if (code >= 0x80) return {Msg(static_cast<uint8_t>(code | 0x40), {0})};
  Bytes body;
  switch (code) {
    case 0x01: {
      Bytes block(251, 0);
      block[1] = '4', block[2] = '7', block[3] = '1', block[4] = '1';
      block[211] = 1;
      return {Msg(0x41, block)};
    }
    case 0x02:
      body = {1, 0, 1, 0};
      break;
    case 0x03:
      body = {0, 1, 1, 1};
      break;
    case 0x04:
      body = {1, 1, 0, 0, 255, 0, 255, 0};
      break;
    case 0x07:  // CLIP 0 -> document 1; CLIP 2 stays 2
      body = {0, 2, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
      break;
    case 0x0D:
      body.assign(36, 0);
      body[0] = 16;
      body[16] = 0xFF, body[17] = 0xFF, body[18] = 0xFF, body[19] = 0xFF;
      body[32] = 1;
      break;
    case 0x0E:
      body.assign(40, 0);
      body[0] = body[1] = 1;
      body[8] = 22, body[9] = 0, body[10] = 7, body[11] = 30;
      body[20] = 0xFF;
      break;
    case 0x06:
      body.assign(84, 0);
      body[0] = 1;
      body[1] = '1', body[2] = '2';
      body[21] = 255;
      break;
    case 0x05:  // block mode: the 800 bytes of numbers
      body.assign(800, 0);
      break;
    case 0x0C:
      body.assign(60, 0);
      body[4] = body[5] = body[6] = body[7] = 1;
      body[12] = 1;
      body[20] = '0', body[21] = '8', body[22] = '1', body[23] = '5';
      for (int i = 40; i < 60; ++i) body[i] = 0xFF;
      break;
    default:
      return {Msg(static_cast<uint8_t>(code | 0x40), {0xFF})};
  }
  Bytes payload{0};
  payload.insert(payload.end(), body.begin(), body.end());
  return {Msg(static_cast<uint8_t>(code | 0x40), payload)};
}

class CVrennYPortBlocksThreadTest : public ::testing::Test {
 protected:
  CVrennYPortBlocksThreadTest() : scoped_(clock_), device_(port_), blocks_(port_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
    EXPECT_EQ(port_.Pipe().Open(), 0);
    device_.script = [this](const Bytes& m, int) {
      if (m.size() >= 2 && m[1] < 0xC0) sent_.push_back({m[1], clock_.Now().count()});
      return DeviceAnswer(m);
    };
    settings_.SetDevicePort(&blocks_);
  }
  ~CVrennYPortBlocksThreadTest() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  std::vector<uint8_t> Codes() const {
    std::vector<uint8_t> codes;
    for (const auto& s : sent_) codes.push_back(s.code);
    return codes;
  }

  platform::VirtualClock clock_;
  platform::ScopedClock scoped_;
  CVrennYPort port_;
  ScriptedDevice device_;
  CVrennYPortBlocks blocks_;
  CConfigSettings settings_;
  std::vector<Sent> sent_;
};

TEST_F(CVrennYPortBlocksThreadTest, GetAllThroughTheRequestEngine) {
  ASSERT_TRUE(settings_.GetAll());
  EXPECT_EQ(Codes(), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x07, 0x0D, 0x0E, 0x06, 0x0C}));
  for (size_t i = 1; i < sent_.size(); ++i) EXPECT_GE(sent_[i].at_ms - sent_[i - 1].at_ms, 250) << i;
  const CMsnTable t = settings_.Msn()->m_Table;
  EXPECT_EQ(t.GetMsn(0), "4711");
  EXPECT_TRUE(t.IsRinging(0, 0));
  EXPECT_EQ(t.FindMsn("0815"), 1);  // the Call Through MSN joined the list
  const auto& c = settings_.m_CtrlGeneral;
  EXPECT_EQ(c.m_nPreferedDialtone[0], 1u);
  EXPECT_EQ(c.m_nCallWaitingTone[1], 1u);
  EXPECT_EQ(c.m_nRingCircuit[1], 1u);
  EXPECT_EQ(c.m_nRingOnAllMsn[0], 255u);
  EXPECT_EQ(c.m_nClip[0], 1u);
  EXPECT_EQ(c.m_nClip[1], 2u);
  EXPECT_EQ(c.m_nClir[0], 0u);
  EXPECT_EQ(settings_.m_Controller.m_nCipValue[0], 16u);
  EXPECT_EQ(settings_.m_Controller.m_nCipMask[0], 0xFFFFFFFFu);
  EXPECT_EQ(settings_.m_Lcr.m_nLcrActive[0], 1u);
  EXPECT_EQ(settings_.m_Controller.m_nRingLockTime[1], 0x1600071Eu);
  EXPECT_EQ(settings_.m_Controller.m_strTimeSyncNumber, "");
  EXPECT_EQ(settings_.m_RufUmleitung.m_nDivertType[0], 1u);
  EXPECT_EQ(settings_.m_RufUmleitung.m_strDivertNumber[0], "12");
  EXPECT_EQ(settings_.m_Controller.m_bRingSignalType[2], 1);
  EXPECT_EQ(settings_.m_Controller.m_bChargePulse16k[0], 0);  // device 1 = field 0
  EXPECT_EQ(settings_.m_Controller.m_bChargePulse16k[1], 1);
  EXPECT_TRUE(settings_.m_Controller.IsCallThroughCallerEmpty());
}

// What the device answered comes back unchanged when the document writes it:
// the conversions of both layers (inverted flags, charge pulse, ring values,
// held Call Through numbers) undo each other.
TEST_F(CVrennYPortBlocksThreadTest, ReadBlocksAreWrittenBackAsRead) {
  ASSERT_TRUE(settings_.GetAll());
  std::map<uint8_t, Bytes> read;
  for (uint8_t code : {0x01, 0x02, 0x03, 0x04, 0x07, 0x0C, 0x0D}) {
    const Bytes answer = DeviceAnswer(Msg(code)).front();
    read[code] = Bytes(answer.begin() + 3, answer.end());  // address, code, status
  }
  // GetAll put the Call Through MSN into the list as MSN 1.
  for (int i = 0; i < 4; ++i) read[0x01][21 + i] = static_cast<uint8_t>("0815"[i]);
  device_.Clear();
  ASSERT_TRUE(settings_.SetEinstellungen());
  std::map<uint8_t, Bytes> written;
  for (const std::string& hex : device_.SentHex()) {
    Bytes m;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
      m.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    written[static_cast<uint8_t>(m[1] & 0x3F)] = Bytes(m.begin() + 2, m.end());
  }
  for (const auto& [code, body] : read) EXPECT_EQ(written[code], body) << int(code);
}

TEST_F(CVrennYPortBlocksThreadTest, SendToDeviceThroughTheRequestEngine) {
  CHotDialList list;
  gpHotDialList = &list;
  list.SetEntry(0, "030", "");
  settings_.m_bExtAwsPending = 1;
  settings_.m_RufUmleitung.m_strExtServedNumber[2] = "4711";
  settings_.m_RufUmleitung.m_nExtDivertType[2] = 1;
  ASSERT_TRUE(settings_.SendToDevice());
  // The speed-dial mode is asked for before the list goes out; the one
  // forwarding that serves an MSN goes out as its three records.
  const std::vector<uint8_t> expected = {0x82, 0x81, 0x83, 0x84, 0x87, 0x8C, 0x8D, 0x05, 0x85,
                                         0x89, 0x89, 0x8E, 0x86, 0x88, 0x88, 0x88, 0x8C};
  EXPECT_EQ(Codes(), expected);
  gpHotDialList = nullptr;
}

// Record mode: only the entries marked as changed go out, one record each.
TEST_F(CVrennYPortBlocksThreadTest, SpeedDialsInRecordMode) {
  device_.script = [this](const Bytes& m, int) -> std::vector<Bytes> {
    if (m.size() >= 2 && m[1] < 0xC0) sent_.push_back({m[1], clock_.Now().count()});
    if (m[1] == 0x05) {
      Bytes end(74, 0);
      end[0] = 255;
      return {Msg(0x45, {0}), Msg(0x85, end)};
    }
    return DeviceAnswer(m);
  };
  std::array<devicelink::HotDialRecord, CVrennYPort::kHotDialEntries> table;
  ASSERT_EQ(port_.GetHotDialList(table), 1);
  ASSERT_FALSE(port_.IsHotDialBlockMode());
  CHotDialList list;
  gpHotDialList = &list;
  list.SetModified(false);
  list.SetEntry(3, "0301", "ab");
  device_.Clear();
  ASSERT_TRUE(settings_.SetKurzWahlListe());
  const auto sent = device_.SentHex();
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(0, 11), "FF 85 03 41");  // index 3, vanity "AB"
  EXPECT_EQ(sent[0].size(), (2 + 74) * 3 - 1);
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i].substr(0, 5), "FF 89");
  EXPECT_EQ(list.GetEntries()[3].bMarker, 255);
  gpHotDialList = nullptr;
}

TEST_F(CVrennYPortBlocksThreadTest, FailedReadLeavesTheFields) {
  device_.script = [this](const Bytes& m, int) -> std::vector<Bytes> {
    if (m.size() >= 2 && m[1] < 0xC0) sent_.push_back({m[1], clock_.Now().count()});
    if (m[1] == 0x0E) return {Msg(0x4E, {1})};  // a device error
    return DeviceAnswer(m);
  };
  settings_.m_Controller.m_nRingLockTime[1] = 0x01020304;
  EXPECT_FALSE(settings_.GetRingLock());
  EXPECT_EQ(settings_.m_Controller.m_nRingLockTime[1], 0x01020304u);
}

}  // namespace
