/// @file
/// A sender of messages; its token is the credential with which it pushes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <clarid/model/field_table.hpp>
#include <clarid/model/message.hpp>

namespace clarid::model {

/// An application. Token is its credential for pushing (TokenAuth); Image the path
/// of its image on the server. UserID and Messages are never sent in JSON.
struct Application {
  std::uint64_t ID = 0;
  std::string Token;
  std::uint64_t UserID = 0;
  std::string Name;
  std::string Description;
  std::string Image;
  std::vector<model::Message> Messages;
};

template <>
struct RecordFields<Application> {
  static constexpr std::string_view kName = "Application";
  static constexpr std::tuple kFields{
      Field{"ID", "id", &Application::ID},
      Field{"Token", "token", &Application::Token},
      Field{"UserID", kNoKey, &Application::UserID},
      Field{"Name", "name", &Application::Name},
      Field{"Description", "description", &Application::Description},
      Field{"Image", "image", &Application::Image},
      Field{"Messages", kNoKey, &Application::Messages},
  };
};

}  // namespace clarid::model
