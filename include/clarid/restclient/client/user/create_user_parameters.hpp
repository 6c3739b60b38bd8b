/// @file
/// Parameters of CreateUser.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Carries the new user to CreateUser through a shared pointer, which is null until WithBody() or
// SetBody() sets it.
class CLARID_EXPORT CreateUserParams : public ParamsBase<CreateUserParams> {
 public:
  std::shared_ptr<model::UserExternalWithPass> Body;

  CreateUserParams& WithBody(std::shared_ptr<model::UserExternalWithPass> body) {
    SetBody(std::move(body));
    return *this;
  }
  // Takes over the pointer, not a copy of the user: a change made through another owner shows here
  // too.
  void SetBody(std::shared_ptr<model::UserExternalWithPass> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT CreateUserParams NewCreateUserParams();

}  // namespace clarid::client::user
