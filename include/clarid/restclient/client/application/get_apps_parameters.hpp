// Parameters of GetApps.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

class GetAppsParams : public ParamsBase<GetAppsParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

GetAppsParams NewGetAppsParams();

}  // namespace clarid::client::application
