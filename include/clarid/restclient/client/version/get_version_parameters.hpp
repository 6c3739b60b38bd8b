/// @file
/// Parameters of GetVersion.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::version {

// Has no field of its own, as GET /version has neither a body nor an {id}; what can be set comes
// from ParamsBase.
class CLARID_EXPORT GetVersionParams : public ParamsBase<GetVersionParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT GetVersionParams NewGetVersionParams();

}  // namespace clarid::client::version
