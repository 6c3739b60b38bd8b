// The JSON form of the configuration file, apart from any file system access.
#pragma once

#include <string>

#include <clarid/core/byte_stream.hpp>
#include "config/readwrite.hpp"

namespace clarid::config {

// The four-line form: "{", the "token" member, the "url" member, "}", indented by two
// blanks, no line feed at the end; a client token adds its "clientToken" member after
// "url", and only then. Strings are escaped as the server records are:
// "<", ">", "&", U+2028 and U+2029 as \u escapes, invalid UTF-8 as \ufffd.
std::string EncodeFileForm(const Config& record);

// Decodes the first JSON value of `file` into `record` with the rules of the server
// records: keys match "token", "url" and "clientToken" exactly, else without regard to case; other
// keys are ignored; a null member or a top-level null changes nothing. An error of
// `file` comes back unchanged, no value at all as ErrEOF().
Status DecodeFileForm(ByteSource& file, Config& record);

}  // namespace clarid::config
