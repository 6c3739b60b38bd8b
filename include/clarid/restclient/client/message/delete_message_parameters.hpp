/// @file
/// Parameters of DeleteMessage.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Names the one message to delete; DeleteMessages, which takes no ID, is the call that removes
// them all.
class CLARID_EXPORT DeleteMessageParams : public ParamsBase<DeleteMessageParams> {
 public:
  // Plain value, not optional, so 0 cannot be told from "not set".
  std::int64_t ID = 0;

  DeleteMessageParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT DeleteMessageParams NewDeleteMessageParams();

}  // namespace clarid::client::message
