/// @file
/// Parameters of CreateClient.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Carries the client to be created into the request; WithBody returns this type, so it chains with
// the base's With methods in either order.
class CLARID_EXPORT CreateClientParams : public ParamsBase<CreateClientParams> {
 public:
  // Shared with the caller, not copied, so later changes to the record show here; for null the
  // base's writeBody adds no body.
  std::shared_ptr<model::Client> Body;

  CreateClientParams& WithBody(std::shared_ptr<model::Client> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::Client> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT CreateClientParams NewCreateClientParams();

}  // namespace clarid::client::client
