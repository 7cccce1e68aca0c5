// Access-point answers and indications: the first byte picks confirmation or
// indication and the class, the rest are the manufacturer data ("BRN!",
// function 9) that the access-point layer decodes into its tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "isdnlib/capi_binding.h"
#include "isdnlib/isdn2_mfc_bt.h"
#include "isdnlib/signal_table.h"

namespace {

// A CAPI that registers and hands out one message.
class OneMessageCapi final : public CapiBinding {
 public:
  std::vector<BYTE> message;
  bool given = false;
  unsigned Register(unsigned, unsigned, unsigned, unsigned* appId) override {
    *appId = 1;
    return 0;
  }
  unsigned Release(unsigned) override { return 0; }
  unsigned PutMessage(unsigned, BYTE*) override { return 0; }
  unsigned GetMessage(unsigned, const BYTE** m) override {
    if (given || message.empty()) return capi::kQueueEmpty;
    given = true;
    *m = message.data();
    return 0;
  }
  unsigned WaitForSignal(unsigned, std::chrono::milliseconds) override { return capi::kQueueEmpty; }
  char* GetManufacturer(unsigned, char* b) override {
    b[0] = 0;
    return b;
  }
  DWORD* GetVersion(unsigned, DWORD* v) override { return v; }
  char* GetSerialNumber(unsigned, char* b) override {
    b[0] = 0;
    return b;
  }
  unsigned GetProfile(unsigned, BYTE*) override { return 0x1108; }
  unsigned IsInstalled() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1800) return 0;
  static CSignalTable table;
  OneMessageCapi capi;
  BYTE selector = data[0];
  std::vector<BYTE> manu;
  if (size - 1 < 255) {
    manu.push_back(static_cast<BYTE>(size - 1));
  } else {
    manu = {0xFF, static_cast<BYTE>(size - 1), static_cast<BYTE>((size - 1) >> 8)};
  }
  manu.insert(manu.end(), data + 1, data + size);
  _cmsg r;
  CapiCmsgHeader(&r, 1, capi::kManufacturer, (selector & 1) ? capi::kInd : capi::kConf, 1, 1);
  r.ManuID = kBtManufacturerId;
  r.Class = (selector >> 1) & 3;
  r.Function = 9;
  r.ManuData = manu.data();
  capi.message.resize(capi::kMessageBufferSize);
  if (CapiCmsgToMessage(&r, capi.message.data(), capi.message.size()) != 0) return 0;
  CIsdn2MfcBtAccesspoint ap(capi, &table);
  if (ap.Register(10, 1024, 1, true) != 0) return 0;
  WORD n = 1;
  ap.DoPoll(&n);
  // The device records also parse on their own.
  CBtLocalDeviceInformation info;
  info.New(data + 1, size - 1);
  CBtBDAddressTable clients;
  clients.Add(data + 1, size - 1);
  return 0;
}
