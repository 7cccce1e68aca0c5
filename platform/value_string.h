// Tables of names for the values of an enum, for traces and test output: one
// {value, name} row per value, looked up both ways.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct ValueString {
  int value;
  const char* name;
};

// The name of `value`, or `unknown` when the table has none.
constexpr const char* ValueName(std::span<const ValueString> table, int value, const char* unknown = "?") {
  for (const ValueString& row : table)
    if (row.value == value) return row.name;
  return unknown;
}

// The value named `name`; nothing when the table has no such name.
constexpr std::optional<int> ValueByName(std::span<const ValueString> table, std::string_view name) {
  for (const ValueString& row : table)
    if (name == row.name) return row.value;
  return std::nullopt;
}

}  // namespace platform
