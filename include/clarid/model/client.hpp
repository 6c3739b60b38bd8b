/// @file
/// A receiver of messages (a device or program that reads them), with its own token.
#pragma once

#include <cstdint>
#include <string>

#include <clarid/model/field_table.hpp>

namespace clarid::model {

/// A client. Token is its credential for reading and subscribing (TokenAuth).
struct Client {
  std::uint64_t ID = 0;
  std::string Token;
  std::uint64_t UserID = 0;
  std::string Name;
};

template <>
struct RecordFields<Client> {
  static constexpr std::string_view kName = "Client";
  static constexpr std::tuple kFields{
      Field{"ID", "id", &Client::ID},
      Field{"Token", "token", &Client::Token},
      Field{"UserID", kNoKey, &Client::UserID},
      Field{"Name", "name", &Client::Name},
  };
};

}  // namespace clarid::model
