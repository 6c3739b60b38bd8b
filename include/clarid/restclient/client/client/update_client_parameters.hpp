/// @file
/// The parameters of UpdateClient: the client's new state in Body and its ID.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

class CLARID_EXPORT UpdateClientParams : public ParamsBase<UpdateClientParams> {
 public:
  std::shared_ptr<model::Client> Body;
  std::int64_t ID = 0;

  UpdateClientParams& WithBody(std::shared_ptr<model::Client> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::Client> body) { Body = std::move(body); }
  UpdateClientParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

/// Parameters with the defaults: the 30-second timeout, no Body, ID 0.
CLARID_EXPORT UpdateClientParams NewUpdateClientParams();

}  // namespace clarid::client::client
