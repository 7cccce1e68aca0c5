#include "configdata/window_rect_text.h"

#include <algorithm>
#include <cstdint>

#include "configdata/screen_size.h"

namespace configdata {
namespace {
// A leading decimal number as atoi reads it (blanks, sign, digits), without
// overflow: it saturates, which the limit to the screen makes harmless.
int64_t LeadingNumber(const std::string& text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int64_t v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    v = std::min<int64_t>(v * 10 + (text[pos++] - '0'), INT32_MAX);
  }
  return negative ? -v : v;
}

int32_t Limit(int64_t v, int32_t max) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(max, 0)));
}
}  // namespace

std::string FormatWindowRect(const CRect32& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top);
}

std::string FormatWindowRectDefault(const CRect32& rc) {
  return std::to_string(rc.left) + ", " + std::to_string(rc.top);
}

void ParseWindowRect(const std::string& text, CRect32& rc) {
  const int64_t left = LeadingNumber(text, 0);
  const size_t comma = text.find(',');
  const int64_t top = comma == std::string::npos ? 0 : LeadingNumber(text, comma + 1);
  rc.left = Limit(left, gScreenWidth);
  rc.top = Limit(top, gScreenHeight);
}

}  // namespace configdata
