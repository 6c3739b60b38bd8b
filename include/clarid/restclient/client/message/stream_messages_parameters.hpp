// Parameters of StreamMessages.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

class StreamMessagesParams : public ParamsBase<StreamMessagesParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

StreamMessagesParams NewStreamMessagesParams();

}  // namespace clarid::client::message
