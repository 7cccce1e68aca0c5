// How the pages reach the parts of the document that the device reader
// thread also writes: the MSN texts (with the assignments they sit beside)
// and the exchange's forwardings. Every page goes through these functions,
// so the guard around those objects is kept in this one file.
//
// UI thread only; nothing here calls the device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CMsnTable;
class QString;

namespace pages {

// A text of the document (Windows-1252 bytes, as the device and the files
// hold it) for a control, and a control's text for the document.
QString DocText(std::string_view bytes);
std::string ToDocText(const QString& text);

// MSN k (0 to 9) as text; "" without a document or for k out of range.
std::string MsnText(int k);
void SetMsnText(int k, std::string_view text);
// Runs `fn` on the document's MSN table (nothing without a document) with
// the texts guarded; `fn` must not call back into these functions.
void ReadMsnTable(const std::function<void(const CMsnTable&)>& fn);
void EditMsnTable(const std::function<void(CMsnTable&)>& fn);

// One exchange forwarding (row 0 to 9) as the document keeps it.
struct ExternalForwarding {
  uint32_t type = 0;
  std::string target;
  std::string served;
};
ExternalForwarding ReadExternalForwarding(int row);

}  // namespace pages
