// Parameters of UpdateCurrentUser.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

class UpdateCurrentUserParams : public ParamsBase<UpdateCurrentUserParams> {
 public:
  std::shared_ptr<model::UserExternalPass> Body;

  UpdateCurrentUserParams& WithBody(std::shared_ptr<model::UserExternalPass> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::UserExternalPass> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

UpdateCurrentUserParams NewUpdateCurrentUserParams();

}  // namespace clarid::client::user
