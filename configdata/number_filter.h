// Number helpers used across the program to clean and compare telephone
// numbers. Pure functions of their arguments, except GetPlusMapper, which reads
// the document's general part. Any thread.
#pragma once

#include <string>
#include <string_view>

class CGeneralSection;

// Compares two numbers from their ends: -1, 0 or 1. An empty `a` gives -1 (0
// when `b` is empty too), an empty `b` gives 1; otherwise the last characters
// are compared backwards, as signed characters, over the length of the shorter
// number, so a number equals itself with any digits put in front.
int CompareNumberTail(std::string_view a, std::string_view b);

// Keeps the digits of `text` and, by mode: 0 nothing else; 1 also '#'; 2 every
// '+' replaced by the international prefix; 3 also '#' and '*', the first '+'
// replaced by the international prefix and later ones dropped; 4 also '+'.
// Other characters are dropped.
std::string FilterNumber(std::string_view text, int mode);

// The international prefix: the plus-mapper text of the document's general
// part, or "00" when it is empty or no document is registered.
std::string GetPlusMapper();

// Registers the general part whose plus-mapper GetPlusMapper reads (not owned;
// nullptr clears). The document registers its own part for its lifetime.
void SetPlusMapperSource(const CGeneralSection* section);
// Clears the registration only while `section` is the registered part.
void ClearPlusMapperSource(const CGeneralSection* section);
