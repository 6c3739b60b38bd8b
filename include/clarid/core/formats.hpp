// The registry of named string formats that every service client hands to its
// parameter objects and readers. No operation consults it; it is kept so that the
// shape of the API stays whole.
#pragma once

#include <memory>

#include <clarid/export.hpp>

namespace clarid {

class Formats {};

CLARID_EXPORT std::shared_ptr<const Formats> DefaultFormats();

}  // namespace clarid
