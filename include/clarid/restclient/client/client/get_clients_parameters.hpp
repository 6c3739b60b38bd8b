/// @file
/// Parameters of GetClients.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Adds no field of its own: listing clients takes just the timeout, context and HTTP client of the
// base.
class CLARID_EXPORT GetClientsParams : public ParamsBase<GetClientsParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT GetClientsParams NewGetClientsParams();

}  // namespace clarid::client::client
