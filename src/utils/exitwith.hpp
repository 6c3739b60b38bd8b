// The program's printed line and its one way of ending with status 1.
#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>

#include <clarid/core/error_value.hpp>
#include "utils/io.hpp"

namespace clarid {

namespace detail {
inline void PrintPart(TextOutput& out, const ErrorValue& e) { out << e.Error(); }
template <class T>
void PrintPart(TextOutput& out, const T& part) {
  out << part;
}
}  // namespace detail

// Parts joined by single blanks and ended by a line feed; no parts give an empty line.
template <class... Parts>
void PrintLine(TextOutput& out, const Parts&... parts) {
  bool first = true;
  ((out << (first ? "" : " "), detail::PrintPart(out, parts), first = false), ...);
  out << '\n';
  out.flush();
}

// Prints the parts as one line on standard output and ends the process with status 1.
template <class... Parts>
[[noreturn]] void Exit1With(Io& io, const Parts&... parts) {
  PrintLine(io.out, parts...);
  io.exit(1);
  std::abort();  // io.exit never returns; in tests it throws.
}

}  // namespace clarid
