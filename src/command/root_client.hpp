// The root client a command talks to its server through: its transport reads the
// command's environment (DEBUG, CLARID_DEBUG), not the process's.
#pragma once

#include <memory>

#include <clarid/restclient/clarid/factory.hpp>
#include "utils/io.hpp"

namespace clarid::command {

inline std::shared_ptr<client::ClaridREST> NewRootClient(const Io& io, const URL& address,
                                                         std::shared_ptr<http::HttpClient> http) {
  transport::TransportOptions world;
  world.getenv = io.getenv;
  return NewClient(address, std::move(http), std::move(world));
}

}  // namespace clarid::command
