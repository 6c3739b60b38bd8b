/// @file
/// Users: as shown to the outside, the password part, and both together. The user
/// with password embeds the other two, so their fields are reachable directly
/// (user.Name) and through the member (user.UserExternal::Name).
#pragma once

#include <cstdint>
#include <string>

#include <clarid/model/field_table.hpp>

namespace clarid::model {

/// A user as the server shows it.
struct UserExternal {
  std::uint64_t ID = 0;
  std::string Name;
  bool Admin = false;
};

/// The password part of a user, sent only when it is set.
struct UserExternalPass {
  std::string Pass;
};

/// A user with password, the body of CreateUser and UpdateUser.
struct UserExternalWithPass : UserExternal, UserExternalPass {};

template <>
struct RecordFields<UserExternal> {
  static constexpr std::string_view kName = "UserExternal";
  static constexpr std::tuple kFields{
      Field{"ID", "id", &UserExternal::ID},
      Field{"Name", "name", &UserExternal::Name},
      Field{"Admin", "admin", &UserExternal::Admin},
  };
};

template <>
struct RecordFields<UserExternalPass> {
  static constexpr std::string_view kName = "UserExternalPass";
  static constexpr std::tuple kFields{
      Field{"Pass", "pass", &UserExternalPass::Pass, true},
  };
};

template <>
struct RecordFields<UserExternalWithPass> {
  static constexpr std::string_view kName = "UserExternalWithPass";
  static constexpr std::tuple kFields{
      Embedded<UserExternal>{"UserExternal"},
      Embedded<UserExternalPass>{"UserExternalPass"},
  };
};

}  // namespace clarid::model
