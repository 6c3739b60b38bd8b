/// @file
/// Authentication writers: credentials added to the request of a single call, after the
/// parameter object has written its parameters (so their header wins).
#pragma once

#include <memory>
#include <string>

#include <clarid/core/error_value.hpp>
#include <clarid/core/formats.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/transport/request_builder.hpp>

namespace clarid::auth {

/// The credentials of calls, passed per call, so that one root client serves several
/// identities. Immutable once made: one writer may serve many calls and threads at once.
class CLARID_EXPORT AuthInfoWriter {
 public:
  virtual ~AuthInfoWriter() = default;
  /// Adds the credentials to the request; a failure stops the call before sending.
  virtual Status AuthenticateRequest(transport::RequestBuilder& request,
                                     const Formats& formats) const = 0;
};

/// Sets "X-Clarid-Key" to the token, unchanged, as its single value: for an application
/// token (pushing) or a client token (reading, subscribing).
CLARID_EXPORT std::shared_ptr<const AuthInfoWriter> TokenAuth(std::string token);

/// Sets "Authorization" to "Basic " and the Base64 form of "user:password": a user's
/// credentials.
CLARID_EXPORT std::shared_ptr<const AuthInfoWriter> BasicAuth(std::string user,
                                                              std::string password);

}  // namespace clarid::auth
