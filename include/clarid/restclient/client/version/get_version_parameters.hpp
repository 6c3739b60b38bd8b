// Parameters of GetVersion.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::version {

class GetVersionParams : public ParamsBase<GetVersionParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

GetVersionParams NewGetVersionParams();

}  // namespace clarid::client::version
