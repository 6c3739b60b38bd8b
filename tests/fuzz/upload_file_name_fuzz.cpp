// The file name of an upload, from an arbitrary stream name: it must never end the part's
// header line or its quoted string, and holds no slash (a name of slashes alone, whose
// last element is the root, gives "/" itself).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "restclient/transport/internal/multipart_body.hpp"

namespace clarid::transport {
using namespace transport_internal;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string escaped = clarid::transport::MultipartFileName(name);
  if (escaped.empty()) std::abort();
  if (escaped == "/") return 0;
  // A backslash always escapes the byte after it, which is a backslash or a quote; a bare
  // quote would end the quoted string.
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\r' || c == '\n' || c == '/' || c == '"') std::abort();
    if (c == '\\') {
      if (i + 1 == escaped.size() || (escaped[i + 1] != '\\' && escaped[i + 1] != '"')) {
        std::abort();
      }
      ++i;
    }
  }
  return 0;
}
