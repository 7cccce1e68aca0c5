#include "configdata/print_dc.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace {
// Narrower than this a text is no longer read easily: the rest is cut.
constexpr int kMinStretch = 50;
constexpr char kEllipsis = '\x85';  // Windows-1252
}  // namespace

void IPrintDc::TextIn(int x, int end, int top, const PrintFont& font, std::string_view text) {
  const int room = end - x - TextWidth(font, " ");
  const int width = TextWidth(font, text);
  if (width <= room || room <= 0 || width <= 0) {
    Text(x, top, font, Align::kLeft, text);
    return;
  }
  PrintFont narrow = font;
  narrow.stretch = std::max(kMinStretch, static_cast<int>(int64_t{room} * font.stretch / width));
  std::string shown(text);
  // The stretch is rounded down, yet the printer rounds its own widths: one
  // step more where it still comes out wider.
  while (narrow.stretch > kMinStretch && TextWidth(narrow, shown) > room) --narrow.stretch;
  if (TextWidth(narrow, shown) > room) {
    shown.push_back(kEllipsis);
    while (shown.size() > 1 && TextWidth(narrow, shown) > room) shown.erase(shown.size() - 2, 1);
  }
  Text(x, top, narrow, Align::kLeft, shown);
}

int OpenPrinter(IPrintTarget& target, const std::string& name, std::unique_ptr<IPrintDc>& dc) {
  dc.reset();
  const IPrintTarget::Choice choice = target.Choose(name, dc);
  if (choice == IPrintTarget::Choice::kPrinter && dc) return kPrinted;
  dc.reset();
  switch (choice) {
    case IPrintTarget::Choice::kCancelled:
      return kPrintCancelled;
    case IPrintTarget::Choice::kAttachFailed:
      return kPrintAttachFailed;
    default:
      return kPrintNoDevice;
  }
}

std::string PrintDateLine() {
  const std::time_t now = platform::Clock::Default().WallTime();
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return std::string();
  char text[128];
  const size_t n = std::strftime(text, sizeof(text), "Stand: %d.%m.%Y um %H:%M Uhr", &local);
  return std::string(text, n);
}
