/// @file
/// Parameters of GetApps.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Adds no field of its own to ParamsBase, because listing the applications needs neither an ID nor
// a body.
class CLARID_EXPORT GetAppsParams : public ParamsBase<GetAppsParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT GetAppsParams NewGetAppsParams();

}  // namespace clarid::client::application
