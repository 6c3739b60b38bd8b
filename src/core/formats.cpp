/*
 * Builds the default formats once, on first use, and shares them.
 */
#include <clarid/core/formats.hpp>

namespace clarid {

std::shared_ptr<const Formats> DefaultFormats() {
  static const auto formats = std::make_shared<const Formats>();
  return formats;
}

}  // namespace clarid
