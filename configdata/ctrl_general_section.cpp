/*
 * Keeps the terminal type of a port in step with its switches. SetGeraeteTyp goes from type to
 * switches, while ValidateGeraeteTyp goes back from the switches to the type, so a change to the
 * patterns in one has to be matched in the other. The methods that take a port check its range
 * before they index an array.
 */
#include "configdata/ctrl_general_section.h"

void CCtrlGeneralSection::Reset() {
  for (int p = 0; p < kPorts; ++p) {
    m_nCallWaitingTone[p] = 1;
    m_nClip[p] = 1;
    m_nClir[p] = 0;
    m_nBusyOnBusy[p] = 0;
    m_nColr[p] = 0;
    m_nPreferedDialtone[p] = 1;
    m_nRingCircuit[p] = 1;
    m_nRingOnAllMsn[p] = 255;
    m_nGeraeteTyp[p] = kTypTelefon;
    m_nGeraeteTypN[p] = kTypTelefon;
  }
  // Has to follow the loop, which writes entry 1 as well; m_nGeraeteTypN[1] keeps kTypTelefon.
  m_nGeraeteTyp[1] = kTypKeinEndgeraet;
  m_nPort = 1;
  m_nAnswer = 0;
}

bool CCtrlGeneralSection::IsDoorLine(int p) const {
  return ValidPort(p) && m_nGeraeteTyp[p] == kTypDoorline;
}

bool CCtrlGeneralSection::SetBusyOnBusy(int p, uint32_t on) {
  if (!ValidPort(p)) return false;
  if (on != 0 && IsDoorLine(p)) return false;
  m_nBusyOnBusy[p] = on;
  return true;
}

bool CCtrlGeneralSection::SetRingOnAllMsn(int p, bool on) {
  if (!ValidPort(p)) return false;
  // The field is inverted: 0 means on, 255 is written for off. Other nonzero values also count as
  // off and stay as they are when off is asked for.
  const bool was_on = m_nRingOnAllMsn[p] == 0;
  if (was_on != on) m_nRingOnAllMsn[p] = on ? 0 : 255;
  return was_on;
}

void CCtrlGeneralSection::SetGeraeteTyp(int p, uint32_t type) {
  if (!ValidPort(p)) return;
  m_nGeraeteTyp[p] = type;
  switch (type) {
    case kTypAnrufbeantworter:
      m_nCallWaitingTone[p] = 0;
      m_nRingCircuit[p] = 0;
      break;
    case kTypTelefax:
      m_nCallWaitingTone[p] = 1;
      m_nRingCircuit[p] = 0;
      break;
    case kTypKombi:
    case kTypModem:
      m_nCallWaitingTone[p] = 1;
      break;
    case kTypDoorline:
      m_nCallWaitingTone[p] = 1;
      m_nRingCircuit[p] = 0;
      m_nPreferedDialtone[p] = 0;
      m_nBusyOnBusy[p] = 0;
      break;
    default:
      break;
  }
}

uint32_t CCtrlGeneralSection::ValidateGeraeteTyp(int p) {
  if (!ValidPort(p)) return 0;
  const uint32_t previous = m_nGeraeteTyp[p];
  if (previous == kTypTelefon) return previous;
  const bool protection = m_nCallWaitingTone[p] != 0;
  const bool group = m_nRingCircuit[p] != 0;
  const bool seizure = m_nPreferedDialtone[p] != 0;
  const bool busy = m_nBusyOnBusy[p] != 0;
  bool keep = false;
  // Tested first because the door-line pattern also meets the telefax condition below. With tone 1
  // and the other three switches 0 only a door line is kept; with m_nPreferedDialtone at 1 the
  // same port is checked as a telefax.
  if (protection && !group && !seizure && !busy) {
    keep = previous == kTypDoorline;
  } else if (!protection && !group) {
    keep = previous == kTypAnrufbeantworter;
  } else if (protection && !group) {
    keep = previous == kTypTelefax;
  } else if (protection) {
    keep = previous == kTypKombi || previous == kTypModem;
  }
  if (!keep) m_nGeraeteTyp[p] = kTypTelefon;
  return previous;
}

bool CCtrlGeneralSection::CanRingCircuit(int p) const {
  if (!ValidPort(p)) return false;
  const uint32_t t = m_nGeraeteTyp[p];
  return t != kTypTelefax && t != kTypKombi && t != kTypModem && t != kTypDoorline;
}
