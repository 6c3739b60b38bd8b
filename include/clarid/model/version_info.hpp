/// @file
/// The server's version. BuildDate is text as the server sends it.
#pragma once

#include <string>

#include <clarid/model/field_table.hpp>

namespace clarid::model {

/// The server's version, commit and build date.
struct VersionInfo {
  std::string Version;
  std::string Commit;
  std::string BuildDate;
};

template <>
struct RecordFields<VersionInfo> {
  static constexpr std::string_view kName = "VersionInfo";
  static constexpr std::tuple kFields{
      Field{"Version", "version", &VersionInfo::Version},
      Field{"Commit", "commit", &VersionInfo::Commit},
      Field{"BuildDate", "buildDate", &VersionInfo::BuildDate},
  };
};

}  // namespace clarid::model
