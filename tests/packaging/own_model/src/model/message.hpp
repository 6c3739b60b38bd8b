// The program's own message, unrelated to the library's.
#pragma once

#include <string>

namespace own {

struct Message {
  std::string subject;
};

}  // namespace own
