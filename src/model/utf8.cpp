/*
 * Copies text piece by piece, putting U+FFFD in place of each byte at which no UTF-8 sequence
 * decodes, so that one bad byte costs one replacement.
 */
#include "model/internal/utf8.hpp"

#include "core/internal/utf8.hpp"

namespace clarid::model_internal {

std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = core_internal::DecodeUtf8(text).length;
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace clarid::model_internal
