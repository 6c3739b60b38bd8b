// The JSON form of the configuration file, apart from any file system access.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/readwrite.hpp"

namespace clarid::config {

// The four-line form: "{", the "token" member, the "url" member, "}", indented by two
// blanks, no line feed at the end. "<", ">", "&", U+2028 and U+2029 are escaped so the
// file can be pasted into HTML or script text; invalid UTF-8 is written as \ufffd.
std::string EncodeFileForm(const Config& record);

// Decodes the first JSON value of the input into `record`, taking pieces from
// `next_piece` until that value is complete; an empty piece is the end of the input.
// An error of `next_piece` is returned unchanged. Keys match "token" and "url" exactly,
// else without regard to case; other keys are ignored and a null member or a top-level
// null changes nothing. The error text describes the fault ("EOF" for no value at all).
Status DecodeFileForm(const std::function<Result<std::string_view>()>& next_piece, Config& record);

}  // namespace clarid::config
