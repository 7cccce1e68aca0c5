/*
 * Builds CAPI messages byte by byte, low byte first, and plays the controller that answers them.
 * The constructor hooks OnPut into the fake CAPI; OnPut picks an answer by command and hands it
 * back through Deliver. The atomic switches let a test withhold or change answers while the link
 * runs.
 */
#include "capi_test_device.h"

namespace testsupport {
namespace {

void PutU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Needs the two placeholder bytes AddressOnly starts with. Call it again after appending fields:
// AddressOnly gives 12, DisconnectInd then 14.
void SetLength(Bytes& b, size_t len) {
  b[0] = static_cast<uint8_t>(len);
  b[1] = static_cast<uint8_t>(len >> 8);
}

}  // namespace

Bytes AddressOnly(uint8_t command, uint8_t sub, uint16_t applId, uint16_t number, uint32_t address) {
  Bytes b = {0, 0};
  PutU16(b, applId);
  b.push_back(command);
  b.push_back(sub);
  PutU16(b, number);
  PutU32(b, address);
  SetLength(b, b.size());
  return b;
}

Bytes DataB3Ind(uint16_t applId, uint16_t number, uint32_t ncci, const Bytes& data, uint16_t handle) {
  Bytes b = AddressOnly(0x86, 0x82, applId, number, ncci);
  PutU32(b, 0);
  PutU16(b, static_cast<uint16_t>(data.size()));
  PutU16(b, handle);
  PutU16(b, 0);
  for (int i = 0; i < 8; ++i) b.push_back(0);  // Data64 0: the data follow the message
  // Set before the data go in, so the length is 30 whatever the payload size.
  SetLength(b, b.size());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes DisconnectB3Ind(uint16_t applId, uint16_t number, uint32_t ncci) {
  Bytes b = AddressOnly(0x84, 0x82, applId, number, ncci);
  PutU16(b, 0);
  b.push_back(0);
  SetLength(b, b.size());
  return b;
}

Bytes DisconnectInd(uint16_t applId, uint16_t number, uint32_t plci, uint16_t reason) {
  Bytes b = AddressOnly(0x04, 0x82, applId, number, plci);
  PutU16(b, reason);
  SetLength(b, b.size());
  return b;
}

CapiTestDevice::CapiTestDevice(FakeCapi& fake) : capi(fake) {
  // The lambda keeps this object's address, so the object must stay in place while the fake can
  // still call it.
  capi.responder = [this](const Bytes& m) { OnPut(m); };
}

void CapiTestDevice::OnPut(const Bytes& m) {
  const uint16_t appl = static_cast<uint16_t>(m[2] | m[3] << 8);
  const uint8_t cmd = m[4], sub = m[5];
  const uint16_t num = MessageNumber(m);
  // Only requests are answered; the application's responses to indications end here.
  if (sub != 0x80) return;
  switch (cmd) {
    case 0x05:
      capi.Deliver(InfoConf(0x05, appl, num, 1, listenInfo));
      break;
    case 0xFF:
      if (answerManufacturer) capi.Deliver(ManufacturerConf(appl, num, manufacturerResult));
      break;
    case 0x86:
      if (answerData) {
        Bytes conf =
            AddressOnly(0x86, 0x81, appl, num, static_cast<uint32_t>(m[8] | m[9] << 8 | m[10] << 16));
        // Offset 18 follows the 12-byte head, a 4-byte pointer and a 2-byte length, as in
        // DataB3Ind.
        PutU16(conf, static_cast<uint16_t>(m[18] | m[19] << 8));  // data handle
        PutU16(conf, 0);
        SetLength(conf, conf.size());
        capi.Deliver(conf);
      }
      break;
    case 0x02:
      if (answerCall) {
        capi.Deliver(InfoConf(0x02, appl, num, kPlci, 0));
        capi.Deliver(AddressOnly(0x03, 0x82, appl, 1, kPlci) /* CONNECT_ACTIVE_IND */);
      }
      break;
    case 0x82:
      if (answerCall) {
        capi.Deliver(InfoConf(0x82, appl, num, kNcci, 0));
        // Leaves the connection confirmed but never active.
        if (!answerB3Active) break;
        Bytes active = AddressOnly(0x83, 0x82, appl, 2, kNcci);
        active.push_back(0);  // NCPI
        // The low byte is enough: the message has 13 bytes.
        active[0] = static_cast<uint8_t>(active.size());
        capi.Deliver(active);
      }
      break;
    default:
      break;
  }
}

}  // namespace testsupport
