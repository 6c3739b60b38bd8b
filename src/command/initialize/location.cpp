/*
 * Offers the locations numbered from one and repeats the list until the answer is a whole decimal
 * number within it. An empty list could not be answered, so callers must pass at least one
 * location.
 */
#include "command/initialize/location.hpp"

#include <charconv>

#include "utils/exitwith.hpp"

namespace clarid::command {

std::optional<long long> parseDecimal(std::string_view text) {
  // from_chars takes a "-" but not a "+"; the sign must still be followed by a digit.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // Without this test "+-5" would lose its plus and be read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached too, otherwise "2x" would pass as 2.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string inputConfigLocation(Io& io, LineReader& lines,
                                const std::vector<std::string>& locations) {
  while (true) {
    PrintLine(io.out, "Where to put the config file?");
    for (std::size_t i = 0; i < locations.size(); ++i) {
      io.out << i + 1 << ". " << locations[i] << '\n';
    }
    const std::string answer = inputString(io, lines, "Enter a number: ");
    hr(io);
    const auto number = parseDecimal(answer);
    // The lower bound comes first, so the cast and the subtraction see only positive numbers;
    // answer 1 picks index 0.
    if (number && *number >= 1 && static_cast<unsigned long long>(*number) <= locations.size()) {
      return locations[static_cast<std::size_t>(*number - 1)];
    }
  }
}

}  // namespace clarid::command
