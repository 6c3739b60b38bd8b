// ASCII case rules for the words of protocols (schemes, hosts, header names, media types,
// methods): only the 26 letters have cases, whatever the C locale says.
#pragma once

#include <string>
#include <string_view>

namespace clarid::core_internal {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace clarid::core_internal
