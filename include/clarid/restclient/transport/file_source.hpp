/// @file
/// A named byte source over a file opened from disk, as the image upload sends it.
#pragma once

#include <memory>
#include <string>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid::transport {

/// Opens the path for reading; a directory opens too (the upload refuses it by name).
/// The stream's name is the path as given; closing or dropping the stream closes the file.
CLARID_EXPORT Result<std::shared_ptr<NamedByteSource>> OpenFile(const std::string& path);

}  // namespace clarid::transport
