// Name lookup for a connection: the addresses of a host, found by the system's resolver
// or by the caller's lookup, within the call's deadline and cancellation.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "restclient/http/internal/call_control.hpp"

namespace clarid::http_internal {

// One address to connect to, port included, in the system's form.
struct ResolvedAddress {
  sockaddr_storage address{};
  socklen_t size = 0;
};

// A host that is an address needs no lookup. Otherwise the lookup runs on a thread of
// its own, since getaddrinfo cannot be interrupted, and the call stops waiting at its
// deadline or cancellation; a lookup given up on finishes alone and drops its result.
// Without a lookup of the caller's, names go to the system's resolver.
Result<std::vector<ResolvedAddress>> Resolve(const std::string& host, std::uint16_t port,
                                             CallControl& control, const http::NameLookup& custom);

}  // namespace clarid::http_internal
