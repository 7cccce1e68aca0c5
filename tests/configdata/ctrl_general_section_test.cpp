/*
 * Checks the rules that tie a port's terminal type to its switches. SetGeraeteTyp works from the
 * type to the switches and turns off those the type does not permit. ValidateGeraeteTyp works the
 * other way and drops the type to 0 once the switches no longer fit it, which catches a switch
 * changed later on its own.
 */
#include "configdata/ctrl_general_section.h"

#include <gtest/gtest.h>

namespace {

TEST(CCtrlGeneralSectionTest, FactoryDefaults) {
  CCtrlGeneralSection c;
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(c.m_nCallWaitingTone[p], 1u);
    EXPECT_EQ(c.m_nClip[p], 1u);
    EXPECT_EQ(c.m_nClir[p], 0u);
    EXPECT_EQ(c.m_nPreferedDialtone[p], 1u);
    EXPECT_EQ(c.m_nRingCircuit[p], 1u);
    EXPECT_EQ(c.m_nRingOnAllMsn[p], 255u);
    EXPECT_EQ(c.m_nGeraeteTypN[p], 0u);
  }
  EXPECT_EQ(c.m_nGeraeteTyp[0], 0u);
  EXPECT_EQ(c.m_nGeraeteTyp[1], 6u);
  EXPECT_EQ(c.m_nGeraeteTyp[2], 0u);
  EXPECT_EQ(c.m_nPort, 1u);
  EXPECT_EQ(c.m_nAnswer, 0u);
}

TEST(CCtrlGeneralSectionTest, TerminalTypeForcesItsSwitches) {
  // type -> protection, group call, line seizure, busy-on-busy after setting
  // it on a port whose switches were all on.
  const struct {
    uint32_t type;
    uint32_t protection, group, seizure, busy;
    bool can_ring;
  } cases[] = {
      {0, 1, 1, 1, 1, true},  {1, 0, 0, 1, 1, true},  {2, 1, 0, 1, 1, false}, {3, 1, 1, 1, 1, false},
      {4, 1, 1, 1, 1, false}, {5, 1, 0, 0, 0, false}, {6, 1, 1, 1, 1, true},
  };
  for (const auto& c : cases) {
    CCtrlGeneralSection s;
    // The other three switches are already 1 by default, so any 0 found after the call was put
    // there by the type.
    s.m_nBusyOnBusy[2] = 1;
    s.SetGeraeteTyp(2, c.type);
    EXPECT_EQ(s.m_nGeraeteTyp[2], c.type);
    EXPECT_EQ(s.m_nCallWaitingTone[2], c.protection) << c.type;
    EXPECT_EQ(s.m_nRingCircuit[2], c.group) << c.type;
    EXPECT_EQ(s.m_nPreferedDialtone[2], c.seizure) << c.type;
    EXPECT_EQ(s.m_nBusyOnBusy[2], c.busy) << c.type;
    EXPECT_EQ(s.CanRingCircuit(2), c.can_ring) << c.type;
    EXPECT_EQ(s.IsDoorLine(2), c.type == 5);
  }
}

TEST(CCtrlGeneralSectionTest, ValidationKeepsOnlyTypesWhoseSwitchesMatch) {
  const struct {
    // Not every switch matters to every type: 3 survives with seizure off but not with protection
    // off, while 2 falls back to 0 without seizure.
    uint32_t type;
    uint32_t protection, group, seizure, busy;
    uint32_t after;
  } cases[] = {
      {5, 1, 0, 0, 0, 5}, {5, 1, 1, 0, 0, 0},  // door line with group call switched on afterwards
      {1, 0, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 0}, {2, 1, 0, 1, 0, 2}, {2, 1, 0, 0, 0, 0}, {4, 1, 1, 1, 0, 4},
      {3, 1, 1, 0, 1, 3}, {3, 0, 1, 1, 0, 0}, {6, 1, 1, 1, 0, 0}, {6, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    CCtrlGeneralSection s;
    // Written directly, because SetGeraeteTyp would adjust the switches and hide the mismatch.
    s.m_nGeraeteTyp[0] = c.type;
    s.m_nCallWaitingTone[0] = c.protection;
    s.m_nRingCircuit[0] = c.group;
    s.m_nPreferedDialtone[0] = c.seizure;
    s.m_nBusyOnBusy[0] = c.busy;
    // The result is the type held before the check; comparing it with the field tells whether it
    // was dropped.
    EXPECT_EQ(s.ValidateGeraeteTyp(0), c.type);
    EXPECT_EQ(s.m_nGeraeteTyp[0], c.after) << c.type << " " << c.protection << c.group << c.seizure << c.busy;
  }
}

TEST(CCtrlGeneralSectionTest, DoorLineRefusesBusyOnBusy) {
  CCtrlGeneralSection s;
  s.SetGeraeteTyp(0, 5);
  EXPECT_FALSE(s.SetBusyOnBusy(0, 1));
  EXPECT_EQ(s.m_nBusyOnBusy[0], 0u);
  // Only switching on is refused; 0 already agrees with a door line.
  EXPECT_TRUE(s.SetBusyOnBusy(0, 0));
  EXPECT_TRUE(s.SetBusyOnBusy(1, 1));
  EXPECT_EQ(s.m_nBusyOnBusy[1], 1u);
  // Ports run from 0 to 3, so 4 is refused whatever the value.
  EXPECT_FALSE(s.SetBusyOnBusy(4, 0));
}

TEST(CCtrlGeneralSectionTest, RingOnAllMsnReturnsThePreviousState) {
  CCtrlGeneralSection s;
  EXPECT_FALSE(s.SetRingOnAllMsn(0, true));
  // The stored value runs against the usual sense: 0 is on, 255 is off.
  EXPECT_EQ(s.m_nRingOnAllMsn[0], 0u);
  EXPECT_TRUE(s.SetRingOnAllMsn(0, true));
  EXPECT_TRUE(s.SetRingOnAllMsn(0, false));
  EXPECT_EQ(s.m_nRingOnAllMsn[0], 255u);
  // A device read may leave all bits set: counts as off and stays as read.
  s.m_nRingOnAllMsn[1] = 0xFFFFFFFF;
  EXPECT_FALSE(s.SetRingOnAllMsn(1, false));
  EXPECT_EQ(s.m_nRingOnAllMsn[1], 0xFFFFFFFFu);
}

}  // namespace
