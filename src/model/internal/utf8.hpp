// UTF-8 validity as the encoders need it: the length of one well-formed sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace clarid::model_internal {

// The length of the well-formed UTF-8 sequence at the start of text (1 to 4), or 0
// when it starts with a byte that is not one: a stray continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF or a cut sequence.
std::size_t Utf8SequenceLength(std::string_view text);

// The text with every byte that starts no well-formed sequence replaced by U+FFFD,
// so decoded strings are always valid UTF-8, as the encoder writes them.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace clarid::model_internal
