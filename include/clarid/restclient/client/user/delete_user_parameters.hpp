// Parameters of DeleteUser.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

class DeleteUserParams : public ParamsBase<DeleteUserParams> {
 public:
  std::int64_t ID = 0;

  DeleteUserParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

DeleteUserParams NewDeleteUserParams();

}  // namespace clarid::client::user
