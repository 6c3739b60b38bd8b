#include "core/internal/system_error.hpp"

#include <system_error>

#include "core/internal/ascii.hpp"

// Internals of the library that this file builds on.
namespace clarid {
using namespace internal;
}

namespace clarid::internal {

std::string SystemErrorText(std::string_view operation, std::string_view path, int number,
                            ReasonCase reason_case) {
  std::string reason = std::generic_category().message(number);
  if (reason_case == ReasonCase::kLowerFirst && !reason.empty()) {
    reason.front() = AsciiLower(reason.front());
  }
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += reason;
  return text;
}

}  // namespace clarid::internal
