// The world a test gives its transport: an environment of its own, so the DEBUG or
// CLARID_DEBUG of whoever runs the tests cannot switch the dumps on, and a log to read.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include <clarid/restclient/transport/transport.hpp>
#include "support/environment.hpp"

namespace clarid::testsupport {

// Only these variables are set.
inline transport::TransportOptions TransportWorld(
    std::map<std::string, std::string> variables = {}) {
  transport::TransportOptions options;
  options.getenv = EnvironmentOf(std::move(variables));
  return options;
}

// As above, with each log entry written to `log` as a line.
inline transport::TransportOptions TransportWorld(
    std::ostream& log, std::map<std::string, std::string> variables = {}) {
  auto options = TransportWorld(std::move(variables));
  options.log = [&log](std::string_view entry) { log << entry << '\n'; };
  return options;
}

}  // namespace clarid::testsupport
