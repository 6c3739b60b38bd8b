/// @file
/// Parameters of DeleteClient.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Names the client to delete, and carries the call settings of the base beside it.
class CLARID_EXPORT DeleteClientParams : public ParamsBase<DeleteClientParams> {
 public:
  // Stays 0 unless set, also when the call gets a null parameter object and Submit makes a default
  // one.
  std::int64_t ID = 0;

  DeleteClientParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT DeleteClientParams NewDeleteClientParams();

}  // namespace clarid::client::client
