/// @file
/// The registry of named string formats that every service client hands to its
/// parameter objects and readers. No operation consults it; it is kept so that the
/// shape of the API stays whole.
#pragma once

#include <memory>

#include <clarid/export.hpp>

namespace clarid {

/// The format registry; it holds nothing.
class Formats {};

/// The registry that every client uses when it is given none; one object, shared.
CLARID_EXPORT std::shared_ptr<const Formats> DefaultFormats();

}  // namespace clarid
