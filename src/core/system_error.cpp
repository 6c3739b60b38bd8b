#include "core/internal/system_error.hpp"

#include <system_error>

#include "core/internal/ascii.hpp"

namespace clarid::core_internal {

std::string SystemReason(std::string_view system_text) {
  std::string reason(system_text);
  // front() on an empty string is undefined, hence the test.
  if (!reason.empty()) reason.front() = AsciiLower(reason.front());
  return reason;
}

std::string SystemReason(int number) {
  // The generic category describes POSIX errno values.
  return SystemReason(std::generic_category().message(number));
}

std::string SystemErrorText(std::string_view operation, std::string_view path, int number) {
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += SystemReason(number);
  return text;
}

}  // namespace clarid::core_internal
