/// @file
/// Parameters of GetUsers.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Adds no field of its own, so a GetUsers call has no filter or page to set here beyond what
// ParamsBase offers.
class CLARID_EXPORT GetUsersParams : public ParamsBase<GetUsersParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT GetUsersParams NewGetUsersParams();

}  // namespace clarid::client::user
