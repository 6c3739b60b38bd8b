// Parameters of DeleteClient.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

class DeleteClientParams : public ParamsBase<DeleteClientParams> {
 public:
  std::int64_t ID = 0;

  DeleteClientParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

DeleteClientParams NewDeleteClientParams();

}  // namespace clarid::client::client
