/*
 * Checks the per-port controller settings and their conversion to and from what the device
 * exchanges. The ring lock uses raw blocks: SetRingLockAnswer stores the 41-byte answer, and
 * ConvertRingLock then translates it, or builds the outgoing block when called with false.
 * Settings changed without that second call do not reach the block. The miscellaneous groups and
 * call-through numbers travel as plain values, the caller cut to 20 characters.
 */
#include "configdata/controller_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CControllerSettingsTest, Defaults) {
  CControllerSettings c;
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(c.m_nCipMask[p], 0xFFFFFFFFu);
    EXPECT_EQ(c.m_nCipValue[p], 16u);
    EXPECT_EQ(c.m_bRingSignalType[p], 1);
    EXPECT_EQ(c.m_bRingAllowed[p], 1);
    EXPECT_EQ(c.m_bSms[p], 1);
    EXPECT_EQ(c.m_bChargePulse16k[p], 0);
    EXPECT_EQ(c.m_nRingLockTime[p], 0u);
  }
  EXPECT_FALSE(c.IsCallThroughMsnSet());
  EXPECT_TRUE(c.IsCallThroughCallerEmpty());
  EXPECT_EQ(c.m_szCallThroughMsn[20], '\0');
}

TEST(CControllerSettingsTest, RingLockFromTheDevice) {
  CControllerSettings c;
  // Bytes 1 to 4 hold the ring permission of each port, 5 to 20 four window bytes per port, and 21
  // to 40 the number.
  uint8_t answer[41] = {0};
  answer[1] = 1;  // port 0 may ring
  answer[2] = 0;
  // window bytes of each port -> begin h:m, end h:m
  const struct {
    // An hour above 23 or a minute above 59 becomes 0 by itself while its neighbours stay: {25,
    // 10, 7, 61} turns into 00:10 to 07:00, packed as 0x000A0700.
    uint8_t bytes[4];
    uint32_t value;
  } windows[] = {{{25, 10, 7, 61}, 0x000A0700},
                 {{22, 0, 7, 30}, 0x1600071E},
                 {{23, 59, 0, 0}, 0x173B0000},
                 {{24, 60, 255, 255}, 0}};
  for (int p = 0; p < 4; ++p) std::memcpy(answer + 1 + 4 + 4 * p, windows[p].bytes, 4);
  std::memcpy(answer + 21, "0301234567890123456789", 20);  // 20 characters, no terminator
  EXPECT_FALSE(c.SetRingLockAnswer(answer, 40));
  ASSERT_TRUE(c.SetRingLockAnswer(answer, 41));
  c.ConvertRingLock(true);
  EXPECT_EQ(c.m_bRingAllowed[0], 1);
  EXPECT_EQ(c.m_bRingAllowed[1], 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(c.m_nRingLockTime[p], windows[p].value) << p;
  EXPECT_EQ(c.m_strTimeSyncNumber, "03012345678901234567");
  int bh, bm, eh, em;
  c.GetRingLockTime(0, bh, bm, eh, em);
  EXPECT_EQ(bh, 0);
  EXPECT_EQ(bm, 10);
  EXPECT_EQ(eh, 7);
  EXPECT_EQ(em, 0);
  // 0xFF in the first place means no number, even though the old digits still follow it.
  answer[21] = 0xFF;
  c.SetRingLockAnswer(answer, 41);
  c.ConvertRingLock(true);
  EXPECT_EQ(c.m_strTimeSyncNumber, "");
}

TEST(CControllerSettingsTest, RingLockToTheDevice) {
  CControllerSettings c;
  // The end time comes first here, the reverse of GetRingLockTime: 7, 30, 22, 0 means 22:00 to
  // 07:30. The begin hour goes into the top byte, giving 0x1600071E.
  c.SetRingLockTime(0, 7, 30, 22, 0);
  EXPECT_EQ(c.m_nRingLockTime[0], 0x1600071Eu);
  c.SetRingLockTime(3, 256 + 1, 2, 3, 4);  // modulo 256
  EXPECT_EQ(c.m_nRingLockTime[3], 0x03040102u);
  c.m_bRingAllowed[2] = 0;
  c.m_strTimeSyncNumber = "0123456789012345678901234";
  c.ConvertRingLock(false);
  // The outgoing block has no leading byte, so everything sits one place earlier than in the
  // answer: permissions from 0, windows from 4, the number from 20.
  const uint8_t expected_head[20] = {1, 1, 0, 1, 0x16, 0, 7, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 1, 2};
  EXPECT_EQ(std::memcmp(c.m_abRingLockOut, expected_head, 20), 0);
  EXPECT_EQ(std::memcmp(c.m_abRingLockOut + 20, "01234567890123456789", 20), 0);
  c.m_strTimeSyncNumber = "12";
  c.ConvertRingLock(false);
  // The remaining 18 bytes are zero, so a short number must also wipe the digits left by the
  // longer one.
  const uint8_t tail[20] = {'1', '2'};
  EXPECT_EQ(std::memcmp(c.m_abRingLockOut + 20, tail, 20), 0);
}

TEST(CControllerSettingsTest, MiscGroupsBothWays) {
  devicelink::MiscGroups in;
  // Each group gets its own range of values, so a swapped group or port would show up.
  for (int p = 0; p < 4; ++p) {
    in.tone_type[p] = static_cast<uint8_t>(p);
    in.ring_type[p] = static_cast<uint8_t>(4 + p);
    in.flash_type[p] = static_cast<uint8_t>(8 + p);
    in.sms[p] = static_cast<uint8_t>(16 + p);
  }
  in.charge_pulse = {1, 0, 0, 1};  // as the document holds it: no inversion here
  in.call_through_msn = "4711";
  in.call_through_caller = "0123456789012345678901";
  CControllerSettings c;
  c.SetMiscGroups(in);
  EXPECT_EQ(c.m_bCallWaitingToneType[3], 3);
  EXPECT_EQ(c.m_bRingSignalType[0], 4);
  EXPECT_EQ(c.m_bFlashType[1], 9);
  EXPECT_EQ(c.m_bChargePulse16k[0], 1);
  EXPECT_EQ(c.m_bChargePulse16k[1], 0);
  // Kept as the byte received, not reduced to 0 or 1.
  EXPECT_EQ(c.m_bSms[2], 18);
  EXPECT_EQ(c.GetCallThroughCaller(), "01234567890123456789");  // 20 characters at most
  const devicelink::MiscGroups out = c.GetMiscGroups();
  EXPECT_EQ(out.tone_type, in.tone_type);
  EXPECT_EQ(out.ring_type, in.ring_type);
  EXPECT_EQ(out.flash_type, in.flash_type);
  EXPECT_EQ(out.charge_pulse, in.charge_pulse);
  EXPECT_EQ(out.sms, in.sms);
  EXPECT_EQ(out.call_through_msn, "4711");
  EXPECT_EQ(out.call_through_caller, "01234567890123456789");
}

TEST(CControllerSettingsTest, CallThroughNumbers) {
  CControllerSettings c;
  c.SetCallThrough("4711", "0123456789012345678901");
  EXPECT_TRUE(c.IsCallThroughMsnSet());
  EXPECT_EQ(c.GetCallThroughMsn(), "4711");
  EXPECT_EQ(c.m_szCallThroughMsn[4], '\0');
  EXPECT_EQ(c.GetCallThroughCaller(), "01234567890123456789");
  EXPECT_FALSE(c.IsCallThroughCallerEmpty());
  c.ClearCallThroughCaller();
  EXPECT_TRUE(c.IsCallThroughCallerEmpty());
}

}  // namespace
