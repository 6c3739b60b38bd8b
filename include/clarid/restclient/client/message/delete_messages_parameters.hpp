// Parameters of DeleteMessages.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

class DeleteMessagesParams : public ParamsBase<DeleteMessagesParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

DeleteMessagesParams NewDeleteMessagesParams();

}  // namespace clarid::client::message
