/// @file
/// The service client of the server version.
#pragma once

#include <memory>

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>
#include <clarid/restclient/client/version/get_version_parameters.hpp>
#include <clarid/restclient/client/version/get_version_responses.hpp>

namespace clarid::client::version {

/// The call on the server version. Made by the root client; safe for many threads at once.
class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  /// The server's version; sent without credentials.
  Result<GetVersionOK> GetVersion(const GetVersionParams* params = nullptr) const;
};

/// A service client over the transport and format registry (the root client makes one).
CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::version
