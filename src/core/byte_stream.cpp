/*
 * Serves a held string piecewise: each read copies what fits and advances the offset, so an
 * exhausted source returns 0.
 */
#include <clarid/core/byte_stream.hpp>

#include <algorithm>
#include <cstring>

namespace clarid {

Result<std::size_t> StringSource::Read(std::span<char> buffer) {
  const std::size_t n = std::min(buffer.size(), bytes_.size() - offset_);
  std::memcpy(buffer.data(), bytes_.data() + offset_, n);
  offset_ += n;
  return n;
}

}  // namespace clarid
