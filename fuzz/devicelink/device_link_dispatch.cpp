// Feeds arbitrary bytes to the device object's receive path as the pipe reader
// does: frame decoding, answer parsing, and the indication handlers that write
// into the charge list, caller list and document. No link is open, so every
// confirmation fails and is reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devicelink/device_link.h"

namespace {

class NoLibrary final : public CapiLibraryLoader {
 public:
  void* Open(const std::string&) override { return nullptr; }
  void* Symbol(void*, const char*) override { return nullptr; }
  bool Close(void*) override { return true; }
};

struct Document final : devicelink::IDeviceDocument {
  std::string msn[kMsnCount];
  std::string GetOutgoingMsnText(int port) override { return port >= 0 && port < 4 ? msn[port] : std::string(); }
  std::string GetMsnName(int index) override { return msn[index]; }
  void SetMsn(int index, const std::string& text) override { msn[index] = text; }
  void SetModified(int) override {}
  bool IsNewFirmware() override { return false; }
  bool CompareNumberTail(const std::string& a, const std::string& b) override { return !a.empty() && a == b; }
  bool IsRemoteLink() override { return false; }
  std::string GetRemoteZiel() override { return ""; }
};

struct Sinks final : devicelink::IChargeSink, devicelink::ICallerSink, devicelink::IExternalDiversionSink {
  size_t records = 0;
  void AppendRecord(const devicelink::ChargeEntry&) override { ++records; }
  void AddRecord(const devicelink::CallerEntry&) override { ++records; }
  void OnDiversionIndication(const uint8_t*, size_t) override { ++records; }
  void SaveCopy() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NoLibrary loader;
  static Document document;
  static Sinks sinks;
  static CDeviceLink* link = [] {
    auto* l = new CDeviceLink(loader);
    l->SetSinks(&document, &sinks, &sinks, &sinks);
    return l;
  }();
  std::vector<uint8_t> bytes(data, data + size);
  uint32_t code = 0;
  std::vector<uint8_t> answer;
  for (uint8_t b : bytes) link->OnRxByte(b, code, answer);
  // End any frame left open so the next input starts clean.
  link->OnRxByte(0x7E, code, answer);
  return 0;
}
