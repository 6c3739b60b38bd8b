// Name lookup: the one place that calls the system's resolver.
#include "restclient/http/internal/resolver.hpp"

#include <netdb.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "core/internal/system_error.hpp"
#include "restclient/http/internal/wire_connection.hpp"

namespace clarid::http_internal {

namespace {

using tcp = boost::asio::ip::tcp;

// The state a lookup's thread shares with the call that waits for it.
struct Lookup {
  // Guards all the fields below: the lookup's thread, the interrupt and the waiting call each
  // touch them only while holding it.
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool interrupted = false;
  // What getaddrinfo returned; it stays 0 for a caller's own lookup, which reports failure by
  // yielding no addresses.
  int status = 0;
  std::vector<ResolvedAddress> addresses;
};

ResolvedAddress addressOf(const tcp::endpoint& endpoint) {
  ResolvedAddress resolved;
  // Only the endpoint's own length is copied, shorter for IPv4 than for IPv6, and size records how
  // much of the storage counts.
  std::memcpy(&resolved.address, endpoint.data(), endpoint.size());
  resolved.size = static_cast<socklen_t>(endpoint.size());
  return resolved;
}

// The caller's lookup: its texts that are addresses.
std::vector<ResolvedAddress> lookUpWith(const http::NameLookup& lookup, const std::string& host,
                                        std::uint16_t port) {
  std::vector<ResolvedAddress> addresses;
  for (const auto& text : lookup(host)) {
    boost::system::error_code not_address;
    const auto address = boost::asio::ip::make_address(text, not_address);
    if (!not_address) addresses.push_back(addressOf(tcp::endpoint(address, port)));
  }
  return addresses;
}

// Runs on a detached thread that may outlast Resolve. Its share of the Lookup keeps the state
// alive, and a result that comes too late is dropped with the last reference.
void runLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host, std::uint16_t port,
               const http::NameLookup& custom) {
  if (custom) {
    // The slow part runs without the lock, so a deadline or an interrupt can still end the wait
    // meanwhile.
    auto addresses = lookUpWith(custom, host, port);
    std::lock_guard lock(lookup->mutex);
    lookup->addresses = std::move(addresses);
    lookup->done = true;
    lookup->changed.notify_all();
    return;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  std::vector<ResolvedAddress> addresses;
  for (const addrinfo* entry = found; status == 0 && entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    tcp::endpoint endpoint;
    std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
    // No service was passed to getaddrinfo, so the port is filled in here.
    endpoint.port(port);
    addresses.push_back(addressOf(endpoint));
  }
  if (found) freeaddrinfo(found);
  std::lock_guard lock(lookup->mutex);
  lookup->status = status;
  lookup->addresses = std::move(addresses);
  lookup->done = true;
  lookup->changed.notify_all();
}

}  // namespace

Result<std::vector<ResolvedAddress>> Resolve(const std::string& host, std::uint16_t port,
                                             CallControl& control, const http::NameLookup& custom) {
  boost::system::error_code not_address;
  const auto address = boost::asio::ip::make_address(host, not_address);
  if (!not_address) return std::vector<ResolvedAddress>{addressOf(tcp::endpoint(address, port))};
  if (auto stop = control.StopCause()) return Fail(MakeError(*stop, StopKind(control)));

  auto lookup = std::make_shared<Lookup>();
  // getaddrinfo cannot be cancelled, so the wait is abandoned instead. The thread captures copies
  // because the caller's references may be gone by then.
  std::thread([lookup, host, port, custom] { runLookup(lookup, host, port, custom); }).detach();
  control.SetInterrupt([lookup] {
    std::lock_guard lock(lookup->mutex);
    lookup->interrupted = true;
    lookup->changed.notify_all();
  });
  std::unique_lock lock(lookup->mutex);
  // Checked under the lock before sleeping, so a result or interrupt that came before the wait is
  // not missed.
  const auto settled = [&] { return lookup->done || lookup->interrupted; };
  if (control.Deadline() == CallControl::Clock::time_point::max()) {
    lookup->changed.wait(lock, settled);
  } else {
    lookup->changed.wait_until(lock, control.Deadline(), settled);
  }
  // Copied under the lock, since after a timeout the thread may still write. A lookup that
  // finished counts even if an interrupt came too.
  const bool done = lookup->done;
  const int status = lookup->status;
  auto addresses = lookup->addresses;
  lock.unlock();  // before ClearInterrupt: the interrupt takes this lock under the control's
  control.ClearInterrupt();

  if (!done) {
    return Fail(
        MakeError(control.StopCause().value_or(std::string(kDeadlineExceeded)), StopKind(control)));
  }
  // A caller's lookup that returns only "db.local" leaves status 0 and no addresses, and so ends
  // here.
  if (status == EAI_NONAME || status == EAI_NODATA || (status == 0 && addresses.empty())) {
    return Fail(MakeError("lookup " + host + ": no such host", ErrorKind::kNameNotResolved));
  }
  if (status != 0) {
    return Fail(
        MakeError("lookup " + host + ": " + core_internal::SystemReason(gai_strerror(status)),
                  ErrorKind::kNameNotResolved));
  }
  return addresses;
}

}  // namespace clarid::http_internal
