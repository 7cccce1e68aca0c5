// A configuration document with something in every section of the
// configuration printout, shared by the printout's tests of the core and of
// the printer layer. Header only: used by test programs that link configdata.
#pragma once

#include <string>

#include "configdata/config_settings.h"

namespace testsupport {

// MSN 1 rings port 1, MSN 2 port 2, MSN 3 both; port 1 dials out with MSN 1.
// Port 1: number shown, line seizure automatic, a fax, charge pulse, group
// call, ringing not allowed; port 2: nothing shown, seizure with 0, type 9
// (none) falling back to its second type 5, SMS, COLR, a do-not-disturb
// window 22:15 - 06:30. Barring list 1 holds
// `barring_entries` numbers and applies to port 2.
inline void FillPrintFixture(CConfigSettings& doc, int barring_entries) {
  {
    auto view = doc.Msn();
    CMsnTable& msn = view->m_Table;
    msn.SetMsn("0301111", 0);
    msn.SetMsn("0302222", 1);
    msn.SetMsn("0303333", 2);
    msn.SetAssign(0, 0, ~0);
    msn.SetAssign(0, 1, 1);
    msn.SetAssign(1, 1, 2);
    msn.SetAssign(0, 2, 3);
    msn.SetAssign(1, 2, 3);
  }
  doc.m_General.m_strIntGvName[0] = "Empfang";
  doc.m_General.m_strIntGvName[1].clear();
  CCtrlGeneralSection& ctrl = doc.m_CtrlGeneral;
  ctrl.m_nClip[0] = 1;
  ctrl.m_nClip[1] = 0;
  ctrl.m_nPreferedDialtone[0] = 1;
  ctrl.m_nPreferedDialtone[1] = 0;
  ctrl.m_nGeraeteTyp[0] = 2;
  ctrl.m_nGeraeteTyp[1] = 9;
  ctrl.m_nGeraeteTypN[1] = 5;
  ctrl.m_nCallWaitingTone[0] = 1;
  ctrl.m_nCallWaitingTone[1] = 0;
  ctrl.m_nBusyOnBusy[0] = 1;
  CControllerSettings& misc = doc.m_Controller;
  for (int p = 0; p < 2; ++p) {
    misc.m_bChargePulse16k[p] = p == 0;
    misc.m_bSms[p] = p == 1;
    ctrl.m_nRingCircuit[p] = p == 0;
    ctrl.m_nColr[p] = p == 1;
  }
  misc.m_bRingAllowed[0] = 0;
  misc.m_bRingAllowed[1] = 1;
  misc.SetRingLockTime(1, 6, 30, 22, 15);
  misc.SetCallThrough("0301111", "01701234");
  doc.m_RufUmleitung.m_strExtServedNumber[0] = "0302222";
  doc.m_RufUmleitung.m_nExtDivertType[0] = 2;
  doc.m_RufUmleitung.m_strExtDivertNumber[0] = "0179999";
  doc.m_RufUmleitung.m_nDivertType[1] = 5;
  doc.m_RufUmleitung.m_strDivertNumber[1] = "0305555";
  doc.m_Version.m_strVersion = "12.18.85";
  CZonen& zones = doc.m_Zonen;
  zones.m_strName[1] = "Sperrliste Ausland";
  zones.m_lstNumbers[1].clear();
  zones.m_lstLabels[1].clear();
  for (int j = 0; j < barring_entries; ++j) {
    zones.m_lstNumbers[1].push_back("00" + std::to_string(4100 + j));
    zones.m_lstLabels[1].push_back("Ziel " + std::to_string(j + 1));
  }
  zones.m_nPortMask[1] = 1U << 1;
}

}  // namespace testsupport
