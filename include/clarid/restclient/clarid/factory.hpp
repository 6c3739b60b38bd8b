// The way the commands make a root client: from a parsed server address.
#pragma once

#include <memory>

#include <clarid/export.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/clarid_rest_client.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid {

// Every request goes to the URL's scheme, host (with port) and decoded path, through
// the given HTTP client (or one the transport makes at first use). Never fails.
CLARID_EXPORT std::shared_ptr<client::ClaridREST> NewClient(
    const URL& url, std::shared_ptr<http::HttpClient> http_client);

}  // namespace clarid
