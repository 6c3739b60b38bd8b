/// @file
/// Parameters of CreateMessage.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Holds the message to push; the call reads this object through a pointer, so leave it unchanged
// until the call returns.
class CLARID_EXPORT CreateMessageParams : public ParamsBase<CreateMessageParams> {
 public:
  std::shared_ptr<model::Message> Body;

  CreateMessageParams& WithBody(std::shared_ptr<model::Message> body) {
    SetBody(std::move(body));
    return *this;
  }
  // Replaces any earlier body; passing null clears it, and the base's writeBody then leaves the
  // request without one.
  void SetBody(std::shared_ptr<model::Message> body) { Body = std::move(body); }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT CreateMessageParams NewCreateMessageParams();

}  // namespace clarid::client::message
