/// @file
/// Parameters of UpdateApplication.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Joins the two inputs of UpdateApplication: the new state and the ID of the application that
// receives it. Both With methods return this same object, so they chain in either order.
class CLARID_EXPORT UpdateApplicationParams : public ParamsBase<UpdateApplicationParams> {
 public:
  std::shared_ptr<model::Application> Body;
  // Not taken from Body: setting only the record leaves this at 0.
  std::int64_t ID = 0;

  UpdateApplicationParams& WithBody(std::shared_ptr<model::Application> body) {
    SetBody(std::move(body));
    return *this;
  }
  void SetBody(std::shared_ptr<model::Application> body) { Body = std::move(body); }
  UpdateApplicationParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT UpdateApplicationParams NewUpdateApplicationParams();

}  // namespace clarid::client::application
