/// @file
/// The way the commands make a root client: from a parsed server address.
#pragma once

#include <memory>

#include <clarid/export.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/clarid_rest_client.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/transport/transport.hpp>

namespace clarid {

/// A root client for the server at the URL: every request goes to its scheme, host
/// (with port) and decoded path, through the given HTTP client (or one the transport
/// makes at first use, when it is null), with the transport's world from `options`.
/// Never fails; a bad address shows in the calls.
CLARID_EXPORT std::shared_ptr<client::ClaridREST> NewClient(
    const URL& url, std::shared_ptr<http::HttpClient> http_client,
    transport::TransportOptions options = {});

}  // namespace clarid
