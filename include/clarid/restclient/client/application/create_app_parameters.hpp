/// @file
/// Parameters of CreateApp.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Carries the application record for one CreateApp call. WithBody() stores it through SetBody()
// and returns the same object, so calls can be chained.
class CLARID_EXPORT CreateAppParams : public ParamsBase<CreateAppParams> {
 public:
  // Shared, not copied: a later change to the caller's record shows here too.
  std::shared_ptr<model::Application> Body;

  CreateAppParams& WithBody(std::shared_ptr<model::Application> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::Application> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT CreateAppParams NewCreateAppParams();

}  // namespace clarid::client::application
