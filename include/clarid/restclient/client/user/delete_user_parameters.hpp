/// @file
/// Parameters of DeleteUser.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Holds the number of the user to delete, set through the field, SetID() or, in a chain, WithID().
class CLARID_EXPORT DeleteUserParams : public ParamsBase<DeleteUserParams> {
 public:
  // Starts at 0, so an ID that was never set looks the same as one set to 0.
  std::int64_t ID = 0;

  DeleteUserParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT DeleteUserParams NewDeleteUserParams();

}  // namespace clarid::client::user
