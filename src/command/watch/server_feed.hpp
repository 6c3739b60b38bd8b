// The watcher's feed from the server: the message subscription and the listing, both
// with the client token.
#pragma once

#include <memory>
#include <string>

#include <clarid/restclient/client/clarid_rest_client.hpp>
#include "command/watch/session.hpp"

namespace clarid::command::watch {

std::unique_ptr<Feed> NewServerFeed(std::shared_ptr<client::ClaridREST> root,
                                    const std::string& client_token);

}  // namespace clarid::command::watch
