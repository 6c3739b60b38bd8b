/// @file
/// The body of an error answer of the server.
#pragma once

#include <cstdint>
#include <string>

#include <clarid/model/field_table.hpp>

namespace clarid::model {

/// What the server says in an error answer (the payload of the 400, 401, 403, 404
/// and 500 records).
struct Error {
  std::string Error;
  std::int64_t ErrorCode = 0;
  std::string ErrorDescription;
};

template <>
struct RecordFields<Error> {
  static constexpr std::string_view kName = "Error";
  static constexpr std::tuple kFields{
      Field{"Error", "error", &Error::Error},
      Field{"ErrorCode", "errorCode", &Error::ErrorCode},
      Field{"ErrorDescription", "errorDescription", &Error::ErrorDescription},
  };
};

}  // namespace clarid::model
