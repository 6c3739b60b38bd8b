// Parameters of GetClients.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

class GetClientsParams : public ParamsBase<GetClientsParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

GetClientsParams NewGetClientsParams();

}  // namespace clarid::client::client
