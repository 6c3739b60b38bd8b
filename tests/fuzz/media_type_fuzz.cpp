// Media type parsing of arbitrary "Content-Type" values: a parsed type is lower case,
// has no parameters and parses again to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "restclient/transport/internal/media_type.hpp"

namespace clarid::transport {
using namespace transport_internal;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  auto parsed = clarid::transport::ParseMediaType(value);
  if (!parsed) return 0;
  for (char c : *parsed) {
    if ((c >= 'A' && c <= 'Z') || c == ';') std::abort();
  }
  auto again = clarid::transport::ParseMediaType(*parsed);
  if (!again || *again != *parsed) std::abort();
  return 0;
}
