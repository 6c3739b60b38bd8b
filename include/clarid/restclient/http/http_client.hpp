/// @file
/// The HTTP client that carries every exchange of the REST client. The transport
/// speaks to it through this interface only, so tests can put a fake in its place;
/// MakeHttpClient() makes the real one (Boost.Beast, pooled keep-alive connections,
/// TLS, proxies from the environment, redirects, deadlines).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/context.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid::http {

/// A header line: name and value.
using Header = std::pair<std::string, std::string>;

/// Where a request goes, in parts.
struct CLARID_EXPORT RequestUrl {
  std::string scheme;          ///< "http", "https", or anything else (refused by the client)
  std::string host;            ///< host name or address, ":" and port when given; IPv6 in brackets
  std::string target;          ///< path with "?" and query string when there is one
  std::string String() const;  ///< scheme://host/target
};

/// A request's body: bytes in memory, sent as the pieces in order, or a stream produced
/// while it is sent. A client sends `stream` when it is set, else the pieces.
struct CLARID_EXPORT Body {
  /// Sent one after the other; "Content-Length" is their sum. Each lies in memory that
  /// `owner` keeps alive (a large text goes out from where it lies instead of being
  /// copied), and a copy of the body shares them.
  std::vector<std::string_view> pieces;
  std::shared_ptr<const void> owner;
  /// Produced while it is sent (chunked transfer encoding, no declared length), pulled at
  /// the pace of the connection. It cannot be sent twice, so a 307 or 308 answer to it
  /// is returned as the answer.
  std::shared_ptr<ByteSource> stream;

  /// A body of this text, which it keeps.
  static Body Text(std::string text);
  /// A body produced while it is sent.
  static Body Streamed(std::shared_ptr<ByteSource> source);
  /// The bytes of the pieces (a stream's are not known before it is sent).
  std::size_t Size() const;
};

/// One request as the transport hands it to the HTTP client, which owns it for the
/// exchange.
struct Request {
  std::string method;  ///< upper case
  RequestUrl url;
  std::vector<Header> headers;  ///< in the order to send; the client adds Host and User-Agent
  /// None: the request has no body. A body in memory has its "Content-Length" among the
  /// headers and is sent again when a 307 or 308 redirect keeps the method.
  std::optional<Body> body;
  /// When set, the exchange is bound to this context alone; otherwise to the deadline.
  std::shared_ptr<Context> context;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

/// An answer whose body is read from the connection as the caller pulls it. It belongs to
/// the caller of HttpClient::Do(), who reads it from one thread at a time. Reads are
/// bound to the request's deadline or context. Dropping the response closes the body:
/// a connection whose body was read to its end goes back to the pool, any other is closed.
class CLARID_EXPORT Response {
 public:
  virtual ~Response() = default;
  virtual int StatusCode() const = 0;
  virtual std::string StatusText() const = 0;  ///< "404 Not Found"
  virtual const std::vector<Header>& Headers() const = 0;
  /// The first value of the header, matched without regard to case.
  std::optional<std::string> HeaderValue(std::string_view name) const;
  virtual ByteSource& Body() = 0;
  /// True when a redirect led to another origin, where the request's credentials were
  /// not sent: the answer is not one made for them (an empty listing may only mean that).
  virtual bool CredentialsLeftBehind() const { return false; }
};

/// An opened WebSocket or the server's refusal of it (websocket.hpp).
struct WebSocketUpgrade;

/// The carrier of exchanges. The client that MakeHttpClient() makes is safe for many
/// threads at once (each exchange has a connection of its own while it lasts); a
/// client of the user's own, given to NewClient() or a parameter object, must be too
/// when it is shared so.
class CLARID_EXPORT HttpClient {
 public:
  virtual ~HttpClient() = default;
  /// One exchange, redirects followed, on the calling thread; returns once the answer's
  /// head is read, its body still to be pulled. Errors read like
  /// Post "http://127.0.0.1:1/message": connection refused
  virtual Result<std::unique_ptr<Response>> Do(Request request) = 0;
  /// The request (a GET, scheme http or https) as a WebSocket upgrade on a connection of
  /// its own, with no redirect followed; `idle_timeout` is how long the opened socket may
  /// stay silent. A client that cannot open one says so in the error.
  virtual Result<WebSocketUpgrade> Upgrade(Request request, std::chrono::nanoseconds idle_timeout);
};

/// A client with the default settings users expect: no timeout of its own (only the
/// request's deadline limits it), at most 10 redirects, pooled keep-alive connections,
/// system roots for TLS (SSL_CERT_FILE / SSL_CERT_DIR honoured), proxies from the environment.
/// A call waiting for an answer sleeps until it comes (HttpClientOptions::poll_receives
/// trades processor time for a quicker wake on a near server).
CLARID_EXPORT std::shared_ptr<HttpClient> MakeHttpClient();

/// How host names become addresses: the addresses of `host` as texts ("127.0.0.1",
/// "::1"), none when the name is not known.
using NameLookup = std::function<std::vector<std::string>(const std::string& host)>;

/// Settings of a client, for callers (and tests) that need other than the defaults.
struct HttpClientOptions {
  /// Where the client reads http_proxy, https_proxy, no_proxy, REQUEST_METHOD,
  /// SSL_CERT_FILE and SSL_CERT_DIR, once, when it is made. Empty: the process environment.
  std::function<std::optional<std::string>(std::string_view)> getenv;
  /// Idle connections kept per origin; more are closed when they come back.
  std::size_t max_idle_per_origin = 32;
  /// An idle connection older than this is closed instead of reused; sooner when the
  /// answer's "Keep-Alive: timeout=N" says the server keeps it for less. Shorter than
  /// the idle timeouts common servers and proxies use (60 s and more), so that a server
  /// rarely closes a connection just as a request goes out on it.
  std::chrono::steady_clock::duration idle_timeout = std::chrono::seconds(50);
  /// When set, counted up once for every connection the client opens (proxy tunnels
  /// included), so a caller can see how well the pool reuses them.
  std::shared_ptr<std::atomic<std::uint64_t>> connections_opened;
  /// The most bytes of an answer's body that its reader gets; past them the read fails
  /// (ErrorKind::kAnswerTooLarge). What the body declares does not count: a reader that
  /// stops early (at the end of the first JSON value) reads no more. Room for the
  /// longest list of messages a server sends.
  std::size_t answer_body_limit = std::size_t{64} << 20;
  /// Where host names are looked up. Empty: the system's resolver.
  NameLookup lookup;
  /// When set, a call waiting for an answer on a plain (http) connection polls the socket
  /// for up to 100 µs before its thread sleeps, for as long as that connection's answers
  /// come that quickly (a server on the same machine or a near network): waking a
  /// sleeping thread costs more than such a server takes to answer, so calls come about
  /// twice as fast, for more processor time a call. After four later answers in a row
  /// the connection sleeps at once, polling again once every 65 receives. Off: a call
  /// sleeps until its answer comes, and takes no processor time meanwhile.
  bool poll_receives = false;
};

CLARID_EXPORT std::shared_ptr<HttpClient> MakeHttpClient(HttpClientOptions options);

}  // namespace clarid::http
