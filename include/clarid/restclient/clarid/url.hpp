/// @file
/// A parsed URL reference, the form in which a server address reaches NewClient and
/// the configuration. Kept free of any URL library so the public headers stay plain.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid {

/// The parts of a URL reference as ParseURLReference() found them.
struct CLARID_EXPORT URL {
  std::string Scheme;    ///< lower case; empty for a relative reference
  std::string User;      ///< user information as typed (percent escapes kept)
  std::string Host;      ///< host with ":" and port when given; an IPv6 literal keeps its brackets
  std::string Path;      ///< decoded
  std::string RawPath;   ///< the path as typed; used by String() while it still decodes to Path
  std::string RawQuery;  ///< without "?", as typed
  std::string Fragment;  ///< without "#", as typed
  bool HasAuthority = false;  ///< "//" was given (an empty host may still follow)
  bool HasQuery = false;
  bool HasFragment = false;

  /// The text form: the scheme in lower case, characters that need it percent-encoded,
  /// everything else as typed.
  std::string String() const;
};

/// Parses a URL reference after RFC 3986. A bare host name is a relative reference
/// (empty scheme and host); the error text is the parser's own.
CLARID_EXPORT Result<URL> ParseURLReference(std::string_view text);

}  // namespace clarid
