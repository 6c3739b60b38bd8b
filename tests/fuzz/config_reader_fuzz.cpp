// The configuration file reader on arbitrary file contents; a record it reads must be
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/file_form.hpp"
#include "config/readwrite.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace clarid;
  StringSource file{std::string(reinterpret_cast<const char*>(data), size)};
  config::Config record;
  if (!config::DecodeFileForm(file, record)) return 0;
  const std::string written = config::EncodeFileForm(record);
  StringSource again{written};
  config::Config reread;
  if (!config::DecodeFileForm(again, reread)) std::abort();
  if (config::EncodeFileForm(reread) != written) std::abort();
  return 0;
}
