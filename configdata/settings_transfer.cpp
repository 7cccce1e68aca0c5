// The document's side of the configuration-block transfers: which blocks are
// read and written in which order, and which fields each payload value comes
// from or goes to. Between requests the progress reports pause 250 ms, which
// spaces the requests towards the device.
#include <cstring>

#include "configdata/config_device_port.h"
#include "configdata/hotdial_list.h"
#include "configdata/number_filter.h"
#include "configdata/settings.h"
#include "platform/output.h"

namespace {
// Percentage that marks the end of a transfer, outside the 0 to 100 range the steps use for their
// text ids.
constexpr int kDone = -1;
constexpr size_t kNumberChars = 20;

// Narrows each of the four values to the byte the payload carries. Only the low eight bits
// survive, so 256 would go out as 0.
template <typename T>
devicelink::PerPort LowBytes(const T (&values)[4]) {
  devicelink::PerPort out{};
  for (int p = 0; p < 4; ++p) out[p] = static_cast<uint8_t>(values[p]);
  return out;
}

template <typename T>
void Widen(const devicelink::PerPort& in, T (&values)[4]) {
  for (int p = 0; p < 4; ++p) values[p] = in[p];
}

// Limits a number to the first 20 characters; shorter and empty strings pass unchanged.
std::string Cut20(const std::string& s) {
  return s.substr(0, kNumberChars);
}
}  // namespace

void CSettings::Progress(int text_id, int percent, int flag) {
  platform::ShowProgressId(static_cast<unsigned>(text_id), percent, flag);
}

// Ends the progress display with 100 percent. While m_bReportProgress is 0 the call does nothing
// unless always is set, which lets GetAll run several transfers under a single final report.
void CSettings::ProgressDone(bool always) {
  if (always || m_bReportProgress) Progress(kDone, 100);
}

// Refuses to read once m_bDataLoaded is set, so a later call cannot overwrite the document with
// device values. The answer comes in one of two forms: a whole block, or numbers per port when
// answer.per_port is filled.
bool CSettings::GetMsnTable() {
  if (m_bDataLoaded || m_pPort == nullptr) return false;
  devicelink::GetMsnAnswer answer;
  const bool ok = m_pPort->GetMsnTable(answer);
  // Reported before m_MsnLock is taken, so the pause does not hold up other users of the table.
  Progress(60111, 30);
  if (ok) {
    platform::MutexLock lock(m_MsnLock);
    CMsnTable& table = m_Msn.m_Table;
    if (!answer.per_port) {
      const devicelink::Bytes block = devicelink::PackMsnBlock(answer.block);
      table.LoadDeviceBlock(block.data(), block.size());
    } else {
      // The per-port form carries only numbers, three for each of four ports. Old assignments are
      // cleared first, and the rebuild has to wait until all twelve numbers are in place.
      table.ClearAssignments();
      for (int p = 0; p < 4; ++p) {
        for (int n = 0; n < 3; ++n)
          table.SetPortNumber(p, n, devicelink::FieldText(answer.per_port->number[p][n]));
      }
      table.RebuildAssignments();
    }
  }
  ProgressDone();
  return ok;
}

// Sends the table as a block first and falls back to the per-port number form only when the block
// is refused. The result is therefore true if either form gets through.
bool CSettings::SetMsnTable() {
  if (m_pPort == nullptr) return false;
  Progress(15108, 30, 1);
  const auto bytes = Msn()->m_Table.GetDeviceBlock();
  devicelink::MsnBlock block;
  devicelink::UnpackMsnBlock(bytes.data(), bytes.size(), block);
  bool ok = m_pPort->SetMsn(block);
  if (!ok) {
    uint8_t raw[CMsnTable::kPortNumbersSize];
    {
      platform::MutexLock lock(m_MsnLock);
      // Port numbers are rebuilt and copied under one lock, so the copy matches the table it was
      // made from. The lock ends before the request, which works on the local copy alone.
      m_Msn.m_Table.RebuildPortNumbers();
      m_Msn.m_Table.CopyPortNumbers(raw);
    }
    devicelink::PortNumbers numbers;
    devicelink::UnpackPortNumbers(raw, sizeof(raw), numbers);
    ok = m_pPort->SetMsnTable240(numbers);
  }
  Progress(15108, 80, 1);
  ProgressDone();
  return ok;
}

// Reads the settings blocks one after another and stops requesting at the first failure. Blocks
// read before that stay in the document, and the failed block leaves its fields as they were,
// because values are copied only after a successful answer.
bool CSettings::GetEinstellungen() {
  platform::TraceLog("CSettings::GetEinstellungen()");
  if (m_bDataLoaded || m_pPort == nullptr) return false;
  bool ok = GetMsnTable();
  if (ok) {
    devicelink::PerPort v{};
    ok = m_pPort->GetPreferedDialtone(v);
    if (ok) Widen(v, m_CtrlGeneral.m_nPreferedDialtone);
    Progress(15101, 10);
  }
  if (ok) {
    devicelink::PerPort v{};
    ok = m_pPort->GetCallWaitingTone(v);
    if (ok) Widen(v, m_CtrlGeneral.m_nCallWaitingTone);
    Progress(15102, 30);
  }
  if (ok) {
    devicelink::RingCircuit ring;
    ok = m_pPort->GetRingCircuit(ring);
    if (ok) {
      Widen(ring.flags, m_CtrlGeneral.m_nRingCircuit);
      Widen(ring.values, m_CtrlGeneral.m_nRingOnAllMsn);
    }
    Progress(15103, 50);
  }
  if (ok) {
    devicelink::ClipClir c;
    ok = m_pPort->GetCLIPCLIR(c);
    if (ok) {
      Widen(c.clip, m_CtrlGeneral.m_nClip);
      Widen(c.clir, m_CtrlGeneral.m_nClir);
      Widen(c.busy_on_busy, m_CtrlGeneral.m_nBusyOnBusy);
      Widen(c.colr, m_CtrlGeneral.m_nColr);
    }
    Progress(15104, 70);
  }
  if (ok) {
    devicelink::IsdnMisc isdn;
    ok = m_pPort->GetISDNMisc(isdn);
    if (ok) {
      for (int p = 0; p < 4; ++p) {
        m_Controller.m_nCipValue[p] = isdn.cip_value[p];
        m_Controller.m_nCipMask[p] = isdn.cip_mask[p];
        m_Lcr.m_nLcrActive[p] = isdn.lcr[p];
      }
    }
    Progress(15119, 90);
  }
  ProgressDone();
  return ok;
}

// Unlike the reading side, a failed block does not stop the ones after it: each call stands to the
// left of "&& ok", so it is made whatever came before. The result is true only if every block was
// accepted.
bool CSettings::SetEinstellungen() {
  platform::TraceLog("CSettings::SetEinstellungen()");
  if (m_pPort == nullptr) return false;
  bool ok = m_pPort->SetPreferedDialtone(LowBytes(m_CtrlGeneral.m_nPreferedDialtone));
  Progress(15109, 20);
  ok = SetMsnTable() && ok;
  ok = m_pPort->SetCallWaitingTone(LowBytes(m_CtrlGeneral.m_nCallWaitingTone)) && ok;
  Progress(15110, 50);
  // These two go out as full 32-bit values, whereas the other per-port tone and CLIP settings are
  // cut to bytes.
  std::array<uint32_t, 4> flags{}, values{};
  for (int p = 0; p < 4; ++p) {
    flags[p] = m_CtrlGeneral.m_nRingCircuit[p];
    values[p] = m_CtrlGeneral.m_nRingOnAllMsn[p];
  }
  ok = m_pPort->SetRingCircuit(flags, values) && ok;
  Progress(15111, 60);
  devicelink::ClipClir c;
  c.clip = LowBytes(m_CtrlGeneral.m_nClip);
  c.clir = LowBytes(m_CtrlGeneral.m_nClir);
  c.busy_on_busy = LowBytes(m_CtrlGeneral.m_nBusyOnBusy);
  c.colr = LowBytes(m_CtrlGeneral.m_nColr);
  ok = m_pPort->SetCLIPCLIR(c) && ok;
  Progress(15112, 70);
  const devicelink::MiscGroups misc = m_Controller.GetMiscGroups();
  // The false leaves the call-through numbers out of this transfer; SetCtrlMisc sends them.
  ok = m_pPort->SetMisc(misc, false) && ok;
  Progress(15116, 80);
  devicelink::IsdnMisc isdn;
  for (int p = 0; p < 4; ++p) {
    isdn.cip_value[p] = m_Controller.m_nCipValue[p];
    isdn.cip_mask[p] = m_Controller.m_nCipMask[p];
    isdn.lcr[p] = static_cast<uint8_t>(m_Lcr.m_nLcrActive[p]);
  }
  ok = m_pPort->SetISDNMisc(isdn) && ok;
  ProgressDone();
  return ok;
}

bool CSettings::GetRingLock() {
  if (m_bDataLoaded || m_pPort == nullptr) return false;
  uint8_t answer[CControllerSettings::kRingLockAnswerSize] = {};
  const bool ok = m_pPort->GetRingLock(answer);
  Progress(15120, 50);
  // A failed read keeps the fields: converting the stale answer would
  // overwrite them with whatever the buffer held.
  if (ok && m_Controller.SetRingLockAnswer(answer, sizeof(answer))) m_Controller.ConvertRingLock(true);
  ProgressDone();
  return ok;
}

// The conversion has to run before the copy, since the block is taken from m_abRingLockOut and not
// from the fields themselves.
bool CSettings::SetRingLock() {
  if (m_pPort == nullptr) return false;
  m_Controller.ConvertRingLock(false);
  devicelink::RingLockBlock block{};
  std::memcpy(block.data(), m_Controller.m_abRingLockOut, block.size());
  Progress(15121, 30);
  const bool ok = m_pPort->SetRingLock(block);
  ProgressDone();
  return ok;
}

// Does not check m_pPort; GetCtrlMisc and GetAll test it before calling. On failure the controller
// settings keep their values.
bool CSettings::ReadMisc() {
  devicelink::MiscGroups misc;
  if (!m_pPort->GetMisc(misc)) return false;
  m_Controller.SetMiscGroups(misc);
  return true;
}

// Enters the call-through number in the MSN table at the list-only position, provided it is both
// marked as set and not empty. Call it after ReadMisc, which brings the number in.
void CSettings::AddCallThroughMsn() {
  if (m_Controller.IsCallThroughMsnSet() && m_Controller.m_szCallThroughMsn[0] != '\0') {
    Msn()->m_Table.AssignNumber(CMsnTable::kListOnlyPort, CMsnTable::kListOnlySlot,
                                m_Controller.GetCallThroughMsn());
  }
}

// Reads ring lock, then the misc groups, then the ISDN values, each only if the one before
// succeeded. GetRingLock ends its own progress report, so the display can reach 100 percent before
// the later steps move it back to 40 and 60.
bool CSettings::GetCtrlMisc() {
  if (m_bDataLoaded || m_pPort == nullptr) return false;
  bool ok = GetRingLock();
  Progress(15118, 40);
  if (ok) ok = ReadMisc();
  Progress(15119, 60);
  if (ok) {
    AddCallThroughMsn();
    devicelink::IsdnMisc isdn;
    ok = m_pPort->GetISDNMisc(isdn);
    if (ok) {
      for (int p = 0; p < 4; ++p) {
        m_Controller.m_nCipValue[p] = isdn.cip_value[p];
        m_Controller.m_nCipMask[p] = isdn.cip_mask[p];
        m_Lcr.m_nLcrActive[p] = isdn.lcr[p];
      }
    }
  }
  ProgressDone(true);
  return ok;
}

// Sends the misc groups together with the call-through numbers, then the ISDN values and the ring
// lock. All three are attempted even after a failure, and the document is marked dirty whatever
// the result.
bool CSettings::SetCtrlMisc() {
  if (m_pPort == nullptr) return false;
  const devicelink::MiscGroups misc = m_Controller.GetMiscGroups();
  Progress(15121, 20);
  bool ok = m_pPort->SetMisc(misc, true);
  Progress(15143, 50);
  devicelink::IsdnMisc isdn;
  for (int p = 0; p < 4; ++p) {
    isdn.cip_value[p] = m_Controller.m_nCipValue[p];
    isdn.cip_mask[p] = m_Controller.m_nCipMask[p];
    isdn.lcr[p] = static_cast<uint8_t>(m_Lcr.m_nLcrActive[p]);
  }
  ok = m_pPort->SetISDNMisc(isdn) && ok;
  Progress(15116, 80);
  ok = SetRingLock() && ok;
  SetDirty();
  ProgressDone();
  return ok;
}

bool CSettings::GetInternalDiversions() {
  if (m_bDataLoaded || m_pPort == nullptr) return false;
  devicelink::DivertData d;
  const bool ok = m_pPort->GetDivertData(d);
  Progress(15105, 60);
  if (ok) {
    Widen(d.type, m_RufUmleitung.m_nDivertType);
    for (int p = 0; p < 2; ++p) m_RufUmleitung.m_strDivertNumber[p] = devicelink::FieldText(d.number[p]);
  }
  ProgressDone();
  return ok;
}

bool CSettings::SetInternalDiversions() {
  if (m_pPort == nullptr) return false;
  devicelink::DivertData d;
  // Types are reduced to bytes and numbers cut to 20 characters before the payload is filled, so
  // the document's own strings stay uncut.
  d.type = LowBytes(m_RufUmleitung.m_nDivertType);
  for (int p = 0; p < 4; ++p)
    devicelink::SetFieldText(d.number[p], Cut20(m_RufUmleitung.m_strDivertNumber[p]));
  Progress(15113, 50);
  const bool ok = m_pPort->SetDivertData(d);
  SetDirty();
  ProgressDone();
  return ok;
}

// Sends one request per slot that has a served number. If every slot is empty nothing is sent and
// the result is true.
bool CSettings::SetExternalDiversions() {
  if (m_pPort == nullptr) return false;
  bool ok = true;
  bool first = true;
  for (int i = 0; i < CRufUmleitung::kExtSlots; ++i) {
    const std::string served = Cut20(FilterNumber(m_RufUmleitung.m_strExtServedNumber[i], 0));
    const std::string target = Cut20(FilterNumber(m_RufUmleitung.m_strExtDivertNumber[i], 0));
    // Reported for skipped slots too, so the percentage follows the slot number: slot 0 gives 45,
    // slot 2 gives 55.
    Progress(15115, 45 + 5 * i);
    // A forwarding without the MSN it serves would reach the exchange for no MSN.
    if (served.empty()) continue;
    // The first request actually sent gets a wait of 3000 ms, later ones 500 ms. With slot 0
    // empty, slot 1 therefore gets the long wait. The flag is cleared even if that first request
    // fails.
    ok = m_pPort->SetExternalDiversion(served, target, m_RufUmleitung.m_nExtDivertType[i],
                                       first ? 3000 : 500) &&
         ok;
    first = false;
  }
  SetDirty();
  ProgressDone();
  return ok;
}

bool CSettings::SetKurzWahlListe() {
  if (gpHotDialList == nullptr || m_pPort == nullptr) return false;
  platform::TraceLog("CSettings::SetKurzWahlListe()");
  // The list goes out in the device's own form only; unknown, nothing is sent.
  if (!m_pPort->LearnHotDialMode()) {
    ProgressDone();
    return false;
  }
  if (m_pPort->IsHotDialBlockMode()) gpHotDialList->NumbersToBlock();
  Progress(15114, 33);
  const bool ok = m_pPort->SetHotDialList(reinterpret_cast<const uint8_t*>(gpHotDialList->GetEntries()),
                                          gpHotDialList->GetDeviceTable());
  // A failed transfer leaves the list marked as modified, so the change is not taken for
  // delivered.
  if (ok) gpHotDialList->SetModified(false);
  SetDirty();
  Progress(15116, 66);
  m_pPort->CommitSettings();
  ProgressDone();
  return ok;
}

// Reads everything once and then closes the document to further reads. Each part is attempted even
// if an earlier one failed.
bool CSettings::GetAll() {
  platform::TraceLog("CSettings::GetAll()");
  if (m_bDataLoaded || m_pPort == nullptr) return false;
  m_bDataLoaded = 0;
  // Keeps the called readers from each reporting 100 percent; the final ProgressDone(true) does it
  // once for the whole run.
  m_bReportProgress = 0;
  bool ok = GetEinstellungen();
  ok = GetRingLock() && ok;
  ok = GetInternalDiversions() && ok;
  ok = ReadMisc() && ok;
  // Follows GetEinstellungen because the MSN table is loaded there, and ReadMisc because the
  // number comes from it.
  AddCallThroughMsn();
  // Set only now, since every reader called above returns false at once while it is nonzero. It is
  // set after a partial failure as well, so later Get calls then return false without asking the
  // device.
  m_bDataLoaded = 1;
  m_bReportProgress = 1;
  ProgressDone(true);
  return ok;
}
