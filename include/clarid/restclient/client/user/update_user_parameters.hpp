/// @file
/// Parameters of UpdateUser.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Brings together the two inputs of UpdateUser, the user's number and the new state. The setters
// are independent and check nothing, so a caller who sets only one leaves the other at its start
// value, a null Body or ID 0.
class CLARID_EXPORT UpdateUserParams : public ParamsBase<UpdateUserParams> {
 public:
  std::shared_ptr<model::UserExternalWithPass> Body;
  std::int64_t ID = 0;

  // Returns this same object, so WithID(7).WithBody(body) and the reverse order give the same
  // result.
  UpdateUserParams& WithBody(std::shared_ptr<model::UserExternalWithPass> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::UserExternalWithPass> body) { Body = std::move(body); }
  UpdateUserParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT UpdateUserParams NewUpdateUserParams();

}  // namespace clarid::client::user
