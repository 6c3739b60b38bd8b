/// @file
/// Result records of GetVersion, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::version {

inline constexpr OpInfo kGetVersion{"getVersion", "GET", "/version"};
using GetVersionOK = StatusRecord<kGetVersion, 200, model::VersionInfo>;
using GetVersionReader = Reader<GetVersionOK>;

CLARID_EXPORT GetVersionOK NewGetVersionOK();

}  // namespace clarid::client::version
