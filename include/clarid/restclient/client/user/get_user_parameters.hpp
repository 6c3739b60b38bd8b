// Parameters of GetUser.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

class GetUserParams : public ParamsBase<GetUserParams> {
 public:
  std::int64_t ID = 0;

  GetUserParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

GetUserParams NewGetUserParams();

}  // namespace clarid::client::user
