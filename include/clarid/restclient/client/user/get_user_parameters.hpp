/// @file
/// Parameters of GetUser.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Selects the one user that GetUser fetches: SetID() stores the number, and WithID() does the same
// and returns the object for chaining.
class CLARID_EXPORT GetUserParams : public ParamsBase<GetUserParams> {
 public:
  // Is 0 until set, with no separate mark for unset.
  std::int64_t ID = 0;

  GetUserParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT GetUserParams NewGetUserParams();

}  // namespace clarid::client::user
