// The address step of the init wizard: a server address that a server really answers.
#pragma once

#include <functional>
#include <memory>

#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "command/initialize/prompt.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// Makes the HTTP client of each root client the wizard builds: a fresh one with default
// settings when the program runs, a fake in tests.
using HttpClientMaker = std::function<std::shared_ptr<http::HttpClient>()>;

// Asks until an address parses, has a scheme and a host, and answers the version request;
// prints the server's version line and returns the parsed address.
URL inputServerURL(Io& io, LineReader& lines, const HttpClientMaker& newHttpClient);

}  // namespace clarid::command
