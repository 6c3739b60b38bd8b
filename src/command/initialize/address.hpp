// The address step of the init wizard: a server address that a server really answers.
#pragma once

#include <functional>
#include <memory>

#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "command/initialize/prompt.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// Asks until an address parses, has a scheme and a host, and answers the version request;
// prints the server's version line and returns the parsed address.
URL inputServerURL(Io& io, LineReader& lines, const HttpClientMaker& new_http_client);

}  // namespace clarid::command
