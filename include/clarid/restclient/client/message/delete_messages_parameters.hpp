/// @file
/// Parameters of DeleteMessages.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Has no ID or filter, as the call deletes all messages; just the base's call settings can be
// changed.
class CLARID_EXPORT DeleteMessagesParams : public ParamsBase<DeleteMessagesParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT DeleteMessagesParams NewDeleteMessagesParams();

}  // namespace clarid::client::message
