#include "configdata/print_dc.h"

#include <ctime>

#include "platform/clock.h"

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
