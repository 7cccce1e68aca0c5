// Arbitrary device payloads into every unpacker: no read beyond the given
// length (the input is copied to an exact-size buffer so ASan sees overruns).
#include <cstdint>
#include <vector>

#include "devicelink/payloads.h"

using namespace devicelink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t code = data[0];
  const std::vector<uint8_t> buf(data + 1, data + size);
  const uint8_t* p = buf.data();
  const size_t n = buf.size();
  GetMsnAnswer msn;
  UnpackGetMsnAnswer(p, n, msn);
  PerPort pp;
  UnpackPerPort(p, n, pp);
  RingCircuit rc;
  UnpackRingCircuit(p, n, rc);
  ClipClir cc;
  UnpackClipClir(p, n, cc);
  MiscBlock mb;
  UnpackMisc(p, n, mb);
  IsdnMisc im;
  UnpackIsdnMisc(p, n, im);
  DivertData dd;
  UnpackDivertData(p, n, dd);
  RingLockBlock rl;
  UnpackRingLock(p, n, rl);
  HotDialRecord hd;
  UnpackHotDialRecord(p, n, hd);
  ExternalForwarding ef;
  UnpackExternalForwarding(p, n, ef);
  UpdateRecord ur;
  UnpackUpdateRecord(p, n, ur);
  IdentAnswer ia;
  UnpackIdentAnswer(p, n, ia);
  PortStatus ps;
  UnpackPortStatus(p, n, ps);
  CallRecord cr;
  UnpackCallRecord(p, n, cr);
  Disconnected dc;
  UnpackDisconnected(p, n, dc);
  AnswerStatus(code, p, n);
  return 0;
}
