// The message body that may be piped into the program.
#pragma once

#include <string>

#include "utils/io.hpp"

namespace clarid {

// All of standard input, unchanged, when it is a pipe or a regular file (a pipe is read
// until its writer closes it); empty text for a terminal, a device such as the null
// device, a socket or a folder, none of which is read. A failed read gives empty text.
std::string ReadFrom(Io& io);

}  // namespace clarid
