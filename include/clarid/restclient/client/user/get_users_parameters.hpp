// Parameters of GetUsers.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

class GetUsersParams : public ParamsBase<GetUsersParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

GetUsersParams NewGetUsersParams();

}  // namespace clarid::client::user
