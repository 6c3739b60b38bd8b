/// @file
/// Parameters of DeleteApp.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Holds the one input of DeleteApp, the application's ID. WithID() goes through SetID() and
// returns the same object for chaining.
class CLARID_EXPORT DeleteAppParams : public ParamsBase<DeleteAppParams> {
 public:
  // Stays 0 until set, so a forgotten ID looks like ID 0.
  std::int64_t ID = 0;

  DeleteAppParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT DeleteAppParams NewDeleteAppParams();

}  // namespace clarid::client::application
