/// @file
/// Parameters of CurrentUser.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Adds no field of its own: currentUser has neither a body nor an {id} in its path, so what can be
// set comes from ParamsBase.
class CLARID_EXPORT CurrentUserParams : public ParamsBase<CurrentUserParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT CurrentUserParams NewCurrentUserParams();

}  // namespace clarid::client::user
