// Decoded texts made valid UTF-8; a sequence's validity is core/internal/utf8.hpp's rule.
#pragma once

#include <string>
#include <string_view>

namespace clarid::model_internal {

// The text with every byte that starts no well-formed sequence replaced by U+FFFD,
// so decoded strings are always valid UTF-8, as the encoder writes them.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace clarid::model_internal
