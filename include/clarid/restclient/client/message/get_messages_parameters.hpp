/// @file
/// Parameters of GetMessages.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Selects a page from all messages; it has the paging fields of GetAppMessagesParams but no
// application ID.
class CLARID_EXPORT GetMessagesParams : public ParamsBase<GetMessagesParams> {
 public:
  // A null parameter object also means 100, since Submit then default-constructs this type;
  // std::nullopt sends no limit.
  std::optional<std::int64_t> Limit = 100;
  std::optional<std::int64_t> Since;

  GetMessagesParams& WithLimit(std::optional<std::int64_t> limit) {
    SetLimit(limit);
    return *this;
  }
  void SetLimit(std::optional<std::int64_t> limit) { Limit = limit; }
  GetMessagesParams& WithSince(std::optional<std::int64_t> since) {
    SetSince(since);
    return *this;
  }
  // Passing std::nullopt drops an earlier value, so one object can be reused to start again from
  // the first page.
  void SetSince(std::optional<std::int64_t> since) { Since = since; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

/// A limit of 100 and no "since".
CLARID_EXPORT GetMessagesParams NewGetMessagesParams();

}  // namespace clarid::client::message
