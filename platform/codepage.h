// Code-page conversions. Inside the core, text is std::string holding
// Windows-1252 bytes; the user interface converts to UTF-8 at its boundary and
// the dBASE tables store CP850.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become `fallback`.
std::string Utf8ToCp1252(std::string_view utf8, char fallback = '?');

std::string Cp850ToUtf8(std::string_view bytes);
std::string Utf8ToCp850(std::string_view utf8, char fallback = '?');

// Between the ANSI and OEM code pages, as the table layer converts text fields.
std::string Cp1252ToCp850(std::string_view bytes, char fallback = '?');
std::string Cp850ToCp1252(std::string_view bytes, char fallback = '?');

// UTF-16 little-endian bytes (an odd trailing byte is ignored) to Windows-1252.
std::string Utf16LeToCp1252(std::string_view utf16le, char fallback = '?');

// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Calls `sink` for every code point of `utf8`; malformed bytes give U+FFFD.
void ForEachCodePoint(std::string_view utf8, const std::function<void(char32_t)>& sink);

}  // namespace platform
