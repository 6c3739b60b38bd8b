/// @file
/// One page of a message listing and its paging information.
#pragma once

#include <cstdint>
#include <string>

#include <clarid/model/codec.hpp>
#include <clarid/model/field_table.hpp>
#include <clarid/model/message.hpp>

namespace clarid::model {

/// Where a listing stands: Next refers to the next page (empty on the last), Size is
/// the number of messages on this page, Since and Limit echo what the listing sent.
struct Paging {
  std::string Next;
  std::int64_t Size = 0;
  std::uint64_t Since = 0;
  std::int64_t Limit = 0;
};

/// One page of messages, newest first.
struct PagedMessages {
  model::Paging Paging;
  RefList<model::Message> Messages;
};

template <>
struct RecordFields<Paging> {
  static constexpr std::string_view kName = "Paging";
  static constexpr std::tuple kFields{
      Field{"Next", "next", &Paging::Next, true},
      Field{"Size", "size", &Paging::Size},
      Field{"Since", "since", &Paging::Since},
      Field{"Limit", "limit", &Paging::Limit},
  };
};

template <>
struct RecordFields<PagedMessages> {
  static constexpr std::string_view kName = "PagedMessages";
  static constexpr std::tuple kFields{
      Field{"Paging", "paging", &PagedMessages::Paging},
      Field{"Messages", "messages", &PagedMessages::Messages},
  };
};

}  // namespace clarid::model
