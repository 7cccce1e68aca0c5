// Received CAPI messages: the codec, the message factory and the printer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "isdnlib/capi_codec.h"
#include "isdnlib/capi_msg.h"
#include "isdnlib/capi_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> msg(data, data + size);
  _cmsg record;
  CapiMessageToCmsg(&record, msg.data(), msg.size());
  if (size < 8) return 0;
  auto conf = MakeCapiConfirmation(msg.data(), msg.size());
  auto ind = MakeCapiIndication(msg.data(), msg.size());
  char buf[64];
  for (CCapiMsg* m : {conf.get(), ind.get()}) {
    if (m == nullptr) continue;
    m->GetCallingPartyNumber(buf, sizeof(buf));
    m->GetCalledPartyNumber(buf, sizeof(buf));
    m->GetNcpi().GetStationId(buf, sizeof(buf));
    m->BuildMessage();
  }
  // The printer follows the data pointer of DATA_B3, which only CAPI sets.
  if (capi::GetWord(msg.data()) <= size && msg[4] != capi::kDataB3) {
    std::string text;
    CapiFormatMessage(msg.data(), &text);
  }
  return 0;
}
