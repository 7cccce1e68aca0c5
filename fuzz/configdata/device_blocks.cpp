// Device-block conversions of the configuration parts: the MSN block and its
// per-port form, the misc block, the ring-lock answer and the exchange-
// forwarding indication. The first byte picks the conversion, the rest is the
// payload as the device sent it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configdata/controller_settings.h"
#include "configdata/msn_table.h"
#include "configdata/ruf_umleitung.h"

namespace {
// Aborting rather than using assert keeps these checks active when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

void MsnBlock(const uint8_t* data, size_t size) {
  CMsnTable t;
  // LoadPortNumbers gets a fixed length, so shorter payloads skip it; LoadDeviceBlock then runs on
  // the same table with whatever length arrived.
  if (size >= CMsnTable::kPortNumbersSize) t.LoadPortNumbers(data, CMsnTable::kPortNumbersSize);
  t.LoadDeviceBlock(data, size);
  for (int k = 0; k < CMsnTable::kMsns; ++k) Check(t.GetMsn(k).size() <= CMsnTable::kMsnChars);
  for (int p = 0; p < CMsnTable::kPorts; ++p) {
    std::string text;
    const int k = t.GetOutgoingMsnText(p, text, true);
    Check(k >= -1 && k < CMsnTable::kMsns);
    for (int s = 0; s < CMsnTable::kSlots; ++s) {
      const int a = t.GetAssignedMsn(p, s);
      Check(a >= -1 && a < CMsnTable::kMsns);
      // Here a may be -1, so both queries also have to cope with an index that names no MSN.
      t.IsAssigned(p, a);
      t.IsRinging(p, a);
    }
    t.GetOutgoingMsn(p);
  }
  t.RebuildPortNumbers();
  // Despite its name this is the start of the payload, at most its first 24 bytes, used as number
  // text that may hold any byte, even NUL.
  const std::string tail(reinterpret_cast<const char*>(data), size < 24 ? size : 24);
  t.AssignNumber(size % 5, static_cast<int>(size % 11), tail);
  t.AddMsn(tail);
  t.RebuildAssignments();
  const auto block = t.GetDeviceBlock();
  Check(block.size() == CMsnTable::kBlockSize);
}

void Misc(const uint8_t* data, size_t size) {
  devicelink::MiscBlock block;
  if (!devicelink::UnpackMisc(data, size, block)) return;
  CControllerSettings c;
  c.SetMiscGroups(devicelink::MiscToDocument(block));
  Check(c.GetCallThroughMsn().size() <= CControllerSettings::kCallThroughChars);
  Check(c.GetCallThroughCaller().size() <= CControllerSettings::kCallThroughChars);
  const devicelink::Bytes out = devicelink::PackMisc(devicelink::MiscFromDocument(c.GetMiscGroups()));
  Check(out.size() == devicelink::MiscBlock::kSize);
  // Bytes 0 to 11 and 16 to 19 must survive the trip through the settings object unchanged; 12 to
  // 15 are not compared. Indexing data up to 19 relies on UnpackMisc having refused anything
  // shorter.
  for (int i = 0; i < 12; ++i) Check(out[i] == data[i]);
  for (int i = 16; i < 20; ++i) Check(out[i] == data[i]);
}

void RingLock(const uint8_t* data, size_t size) {
  CControllerSettings c;
  c.SetRingLockAnswer(data, size);
  c.ConvertRingLock(true);
  Check(c.m_strTimeSyncNumber.size() <= 20);
  for (int p = 0; p < 4; ++p) {
    int bh, bm, eh, em;
    c.GetRingLockTime(p, bh, bm, eh, em);
    Check(bh <= 23 && eh <= 23 && bm <= 59 && em <= 59);
  }
  c.ConvertRingLock(false);
}

void ExchangeForwarding(const uint8_t* data, size_t size) {
  CRufUmleitung r;
  // Several records in a row, each 48 bytes, exercise the slot search.
  while (size > 0) {
    // A 100-byte payload arrives as 48, 48 and 4 bytes, so the last record may be short; all go to
    // the same object, whose state carries over.
    const size_t n = size < 48 ? size : 48;
    r.OnDiversionIndication(data, n);
    data += n;
    size -= n;
  }
  for (int i = 0; i < CRufUmleitung::kExtSlots; ++i) {
    Check(r.m_strExtServedNumber[i].size() <= 20);
    Check(r.m_strExtDivertNumber[i].size() <= 20);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The remainder is 0 to 3, so 7 gives 3 and lands in default. A one-byte input leaves an empty
  // payload, which the conversions must accept.
  const uint8_t which = data[0] % 4;
  ++data;
  --size;
  switch (which) {
    case 0:
      MsnBlock(data, size);
      break;
    case 1:
      Misc(data, size);
      break;
    case 2:
      RingLock(data, size);
      break;
    default:
      ExchangeForwarding(data, size);
      break;
  }
  return 0;
}
