/// @file
/// Parameters of StreamMessages.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Adds no field: the plain GET of /stream takes the base's settings, and its timeout covers
// reading the answer too.
class CLARID_EXPORT StreamMessagesParams : public ParamsBase<StreamMessagesParams> {
 public:
  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT StreamMessagesParams NewStreamMessagesParams();

}  // namespace clarid::client::message
