/// @file
/// Parameters of GetAppMessages.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Selects a page of one application's messages: ID picks the application, Limit and Since shape
// the page.
class CLARID_EXPORT GetAppMessagesParams : public ParamsBase<GetAppMessagesParams> {
 public:
  std::int64_t ID = 0;
  // Without a call to SetLimit the value is 100; std::nullopt makes the base's writeQuery leave
  // the parameter out, whereas 0 is a set value and is written.
  std::optional<std::int64_t> Limit = 100;
  // Unset for the first page; the previous answer's Paging tells where the next one starts.
  std::optional<std::int64_t> Since;

  GetAppMessagesParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }
  GetAppMessagesParams& WithLimit(std::optional<std::int64_t> limit) {
    SetLimit(limit);
    return *this;
  }
  void SetLimit(std::optional<std::int64_t> limit) { Limit = limit; }
  GetAppMessagesParams& WithSince(std::optional<std::int64_t> since) {
    SetSince(since);
    return *this;
  }
  void SetSince(std::optional<std::int64_t> since) { Since = since; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

/// A limit of 100 and no "since".
CLARID_EXPORT GetAppMessagesParams NewGetAppMessagesParams();

}  // namespace clarid::client::message
