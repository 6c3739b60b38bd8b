// Parameters of CurrentUser.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

class CurrentUserParams : public ParamsBase<CurrentUserParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CurrentUserParams NewCurrentUserParams();

}  // namespace clarid::client::user
