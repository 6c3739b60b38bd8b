// Parameters of CreateMessage.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

class CreateMessageParams : public ParamsBase<CreateMessageParams> {
 public:
  std::shared_ptr<model::Message> Body;

  CreateMessageParams& WithBody(std::shared_ptr<model::Message> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::Message> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CreateMessageParams NewCreateMessageParams();

}  // namespace clarid::client::message
