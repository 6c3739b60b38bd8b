/// @file
/// Parameters of UpdateCurrentUser.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Carries a UserExternalPass, not the UserExternalWithPass of createUser and updateUser, and no
// ID, as the path /current/user/password has no place for one.
class CLARID_EXPORT UpdateCurrentUserParams : public ParamsBase<UpdateCurrentUserParams> {
 public:
  // Null until set; all holders of the pointer share one object, so a change by one is seen by the
  // others.
  std::shared_ptr<model::UserExternalPass> Body;

  UpdateCurrentUserParams& WithBody(std::shared_ptr<model::UserExternalPass> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::UserExternalPass> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT UpdateCurrentUserParams NewUpdateCurrentUserParams();

}  // namespace clarid::client::user
