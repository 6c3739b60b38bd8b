// The only translation unit of the client that includes Beast and Asio: their TCP
// and TLS code is compiled here once.
//
// Every connection owns a small io_context. An operation is started asynchronously
// and the context is run on the calling thread until the operation ends or the
// deadline passes; a cancellation posts a cancel of the socket into that context.
// So deadlines and cancellation stop a call cleanly at any wait, and a connection
// can move between threads through the pool.
//
// An answer on a plain connection is read without the event loop: the socket is in
// blocking mode with a receive timeout of at most the time left, so one receive
// waits for the answer (no speculative read, no turn of the loop), and a
// cancellation shuts the socket down, which ends that receive at once.
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <cerrno>
#include <condition_variable>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <variant>

#include "restclient/http/internal/trust_store.hpp"
#include "restclient/http/internal/wire_connection.hpp"
#include "restclient/http/internal/wire_stream.ipp"

// Internals of the library that this file builds on.
namespace clarid::http {
using namespace internal;
}

namespace clarid::http::internal {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

class TlsContext {
 public:
  asio::ssl::context ssl{asio::ssl::context::tls_client};
};

namespace {

constexpr std::size_t kHeaderLimit = 1 << 20;
constexpr std::size_t kChunkSize = 16 * 1024;
// The longest single wait of a receive on a plain connection; a call with more time
// left waits again, so the timeout is set once per connection, not once per call.
constexpr std::chrono::microseconds kReceiveSlice = std::chrono::seconds(1);

std::string LowerFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool IsEndOfStream(const error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
         ec == asio::error::connection_reset || ec == asio::ssl::error::stream_truncated;
}

// The cause of a failed operation, in the words users know from other HTTP clients.
std::string CauseOf(const error_code& ec, const CallControl& control) {
  if (auto stop = control.StopCause()) return *stop;
  if (ec == bhttp::error::end_of_stream || ec == asio::error::eof) return "EOF";
  if (ec == bhttp::error::partial_message || ec == asio::ssl::error::stream_truncated) {
    return "unexpected EOF";
  }
  if (ec == bhttp::error::header_limit) {
    return "server response headers exceeded " + std::to_string(kHeaderLimit) + " bytes";
  }
  if (ec == std::errc::value_too_large) return "server response header field too long";
  if (ec == asio::error::connection_refused) return "connection refused";
  if (ec == asio::error::connection_reset) return "connection reset by peer";
  if (ec == asio::error::broken_pipe) return "broken pipe";
  if (ec == asio::error::network_unreachable) return "network is unreachable";
  if (ec == asio::error::host_unreachable) return "no route to host";
  if (ec.category() == bhttp::make_error_code(bhttp::error::bad_version).category()) {
    return "malformed HTTP response: " + ec.message();
  }
  return LowerFirst(ec.message());
}

// The kind of a failed wait: a stopped call is cancelled or out of time whatever the
// socket said, anything else the kind of the step that failed.
ErrorKind KindOf(const CallControl& control, ErrorKind otherwise) {
  return control.StopCause() ? StopKind(control) : otherwise;
}

ErrorValue FailureOf(const error_code& ec, const CallControl& control, ErrorKind otherwise) {
  return MakeError(CauseOf(ec, control), KindOf(control, otherwise));
}

// Every failure to connect leaves the request unsent; only a refusal says that nothing
// listens there.
ErrorKind ConnectKind(const error_code& ec) {
  return ec == asio::error::connection_refused ? ErrorKind::kConnectionRefused
                                               : ErrorKind::kHostUnreachable;
}

// An answer that is not HTTP, or a connection that broke within it.
constexpr ErrorKind kBroken = ErrorKind::kProtocolError;

// The memory of one answer's head. Beast allocates every header field on its own; here
// they come from a block of the connection that the next answer uses again.
class HeadArena {
 public:
  void* Allocate(std::size_t size, std::size_t align) {
    const std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (at + size <= sizeof block_) {
      used_ = at + size;
      return block_ + at;
    }
    return ::operator new(size);
  }
  void Deallocate(void* memory) {
    const auto* byte = static_cast<const char*>(memory);
    if (byte >= block_ && byte < block_ + sizeof block_) return;
    ::operator delete(memory);
  }
  // Only once nothing of the last head is held any more.
  void Reset() { used_ = 0; }

 private:
  alignas(std::max_align_t) char block_[2048];
  std::size_t used_ = 0;
};

template <class T>
struct HeadAllocator {
  using value_type = T;
  explicit HeadAllocator(HeadArena* arena) noexcept : arena(arena) {}
  template <class U>
  HeadAllocator(const HeadAllocator<U>& other) noexcept : arena(other.arena) {}
  T* allocate(std::size_t n) { return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* memory, std::size_t) noexcept { arena->Deallocate(memory); }
  template <class U>
  bool operator==(const HeadAllocator<U>& other) const noexcept {
    return arena == other.arena;
  }
  HeadArena* arena;
};

using AnswerParser = bhttp::response_parser<bhttp::buffer_body, HeadAllocator<char>>;

// Name lookup runs on a thread of its own: getaddrinfo cannot be interrupted, and a
// call must still end by its deadline or its cancellation. A lookup given up on
// finishes alone and drops its result.
struct Lookup {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool interrupted = false;
  int status = 0;
  std::vector<tcp::endpoint> endpoints;
};

// The caller's lookup: its texts that are addresses.
std::vector<tcp::endpoint> LookUpWith(const NameLookup& lookup, const std::string& host,
                                      std::uint16_t port) {
  std::vector<tcp::endpoint> endpoints;
  for (const auto& text : lookup(host)) {
    error_code not_address;
    const auto address = asio::ip::make_address(text, not_address);
    if (!not_address) endpoints.emplace_back(address, port);
  }
  return endpoints;
}

void RunLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host, std::uint16_t port,
               const NameLookup& custom) {
  if (custom) {
    auto endpoints = LookUpWith(custom, host, port);
    std::lock_guard lock(lookup->mutex);
    lookup->endpoints = std::move(endpoints);
    lookup->done = true;
    lookup->changed.notify_all();
    return;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  std::vector<tcp::endpoint> endpoints;
  for (const addrinfo* entry = found; status == 0 && entry; entry = entry->ai_next) {
    tcp::endpoint endpoint;
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
    endpoint.port(port);
    endpoints.push_back(endpoint);
  }
  if (found) freeaddrinfo(found);
  std::lock_guard lock(lookup->mutex);
  lookup->status = status;
  lookup->endpoints = std::move(endpoints);
  lookup->done = true;
  lookup->changed.notify_all();
}

Result<std::vector<tcp::endpoint>> Resolve(const std::string& host, std::uint16_t port,
                                           CallControl& control, const NameLookup& custom) {
  error_code not_address;
  const auto address = asio::ip::make_address(host, not_address);
  if (!not_address) return std::vector<tcp::endpoint>{tcp::endpoint(address, port)};
  if (auto stop = control.StopCause()) return Fail(MakeError(*stop, StopKind(control)));

  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, port, custom] { RunLookup(lookup, host, port, custom); }).detach();
  control.SetInterrupt([lookup] {
    std::lock_guard lock(lookup->mutex);
    lookup->interrupted = true;
    lookup->changed.notify_all();
  });
  std::unique_lock lock(lookup->mutex);
  const auto settled = [&] { return lookup->done || lookup->interrupted; };
  if (control.Deadline() == CallControl::Clock::time_point::max()) {
    lookup->changed.wait(lock, settled);
  } else {
    lookup->changed.wait_until(lock, control.Deadline(), settled);
  }
  const bool done = lookup->done;
  const int status = lookup->status;
  auto endpoints = lookup->endpoints;
  lock.unlock();  // before ClearInterrupt: the interrupt takes this lock under the control's
  control.ClearInterrupt();

  if (!done) {
    return Fail(
        MakeError(control.StopCause().value_or(std::string(kDeadlineExceeded)), StopKind(control)));
  }
  if (status == EAI_NONAME || status == EAI_NODATA || (status == 0 && endpoints.empty())) {
    return Fail(MakeError("lookup " + host + ": no such host", ErrorKind::kNameNotResolved));
  }
  if (status != 0) {
    return Fail(MakeError("lookup " + host + ": " + LowerFirst(gai_strerror(status)),
                          ErrorKind::kNameNotResolved));
  }
  return endpoints;
}

}  // namespace

Result<std::shared_ptr<TlsContext>> MakeTlsContext(const TrustSettings& trust) {
  try {
    auto context = std::make_shared<TlsContext>();
    SSL_CTX* native = context->ssl.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
    // A file or folder that cannot be read adds no roots; the handshake then says
    // which certificate could not be verified. The file is indexed, not decoded whole.
    if (trust.ca_file && !AddIndexedBundle(SSL_CTX_get_cert_store(native), *trust.ca_file))
      SSL_CTX_load_verify_locations(native, trust.ca_file->c_str(), nullptr);
    if (!trust.ca_dirs.empty())
      SSL_CTX_load_verify_locations(native, nullptr, trust.ca_dirs.c_str());
    ERR_clear_error();
    return context;
  } catch (const std::exception& e) {
    return Fail(MakeError(std::string("tls: ") + e.what(), ErrorKind::kTlsFailure));
  }
}

struct WireConnection::Impl {
  using Plain = tcp::socket;
  using Tls = asio::ssl::stream<tcp::socket>;

  asio::io_context io{1};  // first member: it must outlive the sockets
  std::variant<Plain, Tls> stream{Plain(io)};
  beast::flat_buffer buffer;
  HeadArena head_arena;  // before the parser, which gives its memory back
  std::optional<AnswerParser> parser;

  AnswerParser& NewParser() {
    parser.reset();
    head_arena.Reset();
    return parser.emplace(std::piecewise_construct, std::make_tuple(),
                          std::make_tuple(HeadAllocator<char>(&head_arena)));
  }
  bool closes_after = false;
  bool broken = false;
  // A plain socket in blocking mode (an asynchronous operation sets it non-blocking
  // again), and the receive timeout it has; zero when not known.
  bool blocking = false;
  std::chrono::microseconds receive_wait{0};

  bool Direct() const { return std::holds_alternative<Plain>(stream); }

  tcp::socket& Socket() {
    if (auto* tls = std::get_if<Tls>(&stream)) return tls->next_layer();
    return std::get<Plain>(stream);
  }

  // Takes what the system received already, without waiting: the rest of an answer
  // whose caller stopped reading.
  bool PullAvailable() {
    if (Direct()) {
      auto space = buffer.prepare(kChunkSize);
      const ssize_t n = ::recv(Socket().native_handle(), space.data(), space.size(), MSG_DONTWAIT);
      if (n <= 0) return false;
      buffer.commit(static_cast<std::size_t>(n));
      return true;
    }
    error_code ec;
    Socket().non_blocking(true, ec);
    const std::size_t n =
        std::visit([&](auto& s) { return s.read_some(buffer.prepare(kChunkSize), ec); }, stream);
    buffer.commit(n);
    error_code ignored;
    Socket().non_blocking(false, ignored);
    return n > 0 && !ec;
  }

  void CancelSocket() {
    error_code ignored;
    Socket().cancel(ignored);
  }

  // Starts one asynchronous operation through `start(finish)` and runs the context
  // until it ends, the deadline passes or the call is cancelled.
  template <class Start>
  error_code Run(CallControl& control, Start&& start, std::size_t* transferred = nullptr) {
    if (control.StopCause()) return asio::error::operation_aborted;
    bool done = false;
    error_code result;
    start([&done, &result, transferred](error_code ec, std::size_t n) {
      done = true;
      result = ec;
      if (transferred) *transferred = n;
    });
    control.SetInterrupt([this] { asio::post(io, [this] { CancelSocket(); }); });
    io.restart();
    try {
      if (control.Deadline() == CallControl::Clock::time_point::max()) {
        io.run();
      } else {
        io.run_until(control.Deadline());
      }
    } catch (const std::length_error&) {
      // Beast stores a header field of at most 64 KiB and throws from inside the parser
      // past that; the answer is refused and its connection dropped.
      control.ClearInterrupt();
      CancelSocket();
      io.restart();
      io.run();
      broken = true;
      return std::make_error_code(std::errc::value_too_large);
    }
    control.ClearInterrupt();
    if (!done) {  // the deadline passed: end the operation and let its handler run
      CancelSocket();
      io.restart();
      io.run();
      result = asio::error::timed_out;
    }
    if (result) broken = true;
    return result;
  }

  template <class Operation>
  error_code RunOnStream(CallControl& control, Operation&& operation,
                         std::size_t* transferred = nullptr) {
    return Run(
        control,
        [&](auto finish) { std::visit([&](auto& s) { operation(s, std::move(finish)); }, stream); },
        transferred);
  }

  error_code Write(CallControl& control, std::string_view bytes, std::size_t* sent = nullptr) {
    return Write(control, std::string_view(), bytes, sent);
  }

  // The head and a body in memory go out in one gathered write, so a large body is
  // never copied behind its head.
  error_code Write(CallControl& control, std::string_view head, std::string_view body,
                   std::size_t* sent = nullptr) {
    if (control.StopCause()) return asio::error::operation_aborted;
    const std::size_t now = WriteNow(head, body);
    const std::size_t from_head = std::min(now, head.size());
    head.remove_prefix(from_head);
    body.remove_prefix(now - from_head);
    if (sent) *sent = now;
    if (head.empty() && body.empty()) return {};
    const std::array buffers{asio::buffer(head), asio::buffer(body)};
    std::size_t later = 0;
    blocking = false;  // the asynchronous write makes the socket non-blocking
    const auto ec = RunOnStream(
        control, [&](auto& s, auto finish) { asio::async_write(s, buffers, std::move(finish)); },
        &later);
    if (sent) *sent += later;
    return ec;
  }

  // A plain socket mostly takes a whole request at once: handed to the system directly,
  // it needs no turn of the event loop. Whatever it does not take, and every failure,
  // goes the asynchronous way, which waits and reports.
  std::size_t WriteNow(std::string_view head, std::string_view body) {
    auto* plain = std::get_if<Plain>(&stream);
    if (plain == nullptr) return 0;
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()},
                      {const_cast<char*>(body.data()), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    const ssize_t n = ::sendmsg(plain->native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  error_code LimitReceiveWait(const CallControl& control);
  error_code ReceiveDirect(CallControl& control);
  error_code ReadSomeDirect(CallControl& control);
  error_code ReadHeaderDirect(CallControl& control);

  Status Connect(const std::vector<tcp::endpoint>& endpoints, CallControl& control);
  Status OpenTunnel(const Origin& origin, const ProxyServer& proxy, CallControl& control);
  Status Handshake(const Origin& origin, TlsContext& tls, CallControl& control);
  Status SendStreamedBody(ByteSource& body, CallControl& control, bool& connection_broke);
};

// Sets the socket's receive timeout to the time left, at most kReceiveSlice, when the
// one it has could outlast the deadline; timed_out when no time is left.
error_code WireConnection::Impl::LimitReceiveWait(const CallControl& control) {
  auto wait = kReceiveSlice;
  if (control.Deadline() != CallControl::Clock::time_point::max()) {
    const auto left = control.Deadline() - CallControl::Clock::now();
    if (left <= CallControl::Clock::duration::zero()) return asio::error::timed_out;
    wait = std::min(wait, std::chrono::ceil<std::chrono::microseconds>(left));
  }
  if (receive_wait != std::chrono::microseconds::zero() && receive_wait <= wait) return {};
  const timeval limit{static_cast<time_t>(wait.count() / 1000000),
                      static_cast<suseconds_t>(wait.count() % 1000000)};
  if (::setsockopt(Socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
    return error_code(errno, asio::error::get_system_category());
  }
  receive_wait = wait;
  return {};
}

// One receive into the buffer on the calling thread, as much as Beast would ask for.
error_code WireConnection::Impl::ReceiveDirect(CallControl& control) {
  if (control.StopCause()) return asio::error::operation_aborted;
  const std::size_t size = beast::read_size(buffer, 65536);
  if (size == 0) return bhttp::error::buffer_overflow;
  const auto space = buffer.prepare(size);
  const int fd = Socket().native_handle();
  if (!blocking) {
    error_code ec;
    Socket().non_blocking(false, ec);
    if (ec) return ec;
    blocking = true;
  }
  control.SetInterrupt([fd] { ::shutdown(fd, SHUT_RDWR); });
  error_code result;
  for (;;) {
    if ((result = LimitReceiveWait(control))) break;
    const ssize_t n = ::recv(fd, space.data(), space.size(), 0);
    if (n > 0) {
      buffer.commit(static_cast<std::size_t>(n));
      break;
    }
    if (n == 0) {
      result = asio::error::eof;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // one slice waited: look at the time
      receive_wait = std::chrono::microseconds::zero();
      continue;
    }
    result = error_code(errno, asio::error::get_system_category());
    break;
  }
  control.ClearInterrupt();
  return result;
}

// Beast's read_some on a plain connection: parse what is buffered, receive when the
// parser needs more, and the same answers at the end of the stream.
error_code WireConnection::Impl::ReadSomeDirect(CallControl& control) {
  error_code ec;
  for (bool parse = buffer.size() > 0;; parse = true) {
    if (parse) {
      try {
        buffer.consume(parser->put(buffer.data(), ec));
      } catch (const std::length_error&) {  // see Run
        ec = std::make_error_code(std::errc::value_too_large);
        break;
      }
      if (ec != bhttp::error::need_more) break;
      ec = {};
    }
    ec = ReceiveDirect(control);
    if (ec == asio::error::eof) {
      if (!parser->got_some()) {
        ec = bhttp::error::end_of_stream;
        break;
      }
      ec = {};
      parser->put_eof(ec);
      break;
    }
    if (ec) break;
  }
  if (ec) broken = true;
  return ec;
}

error_code WireConnection::Impl::ReadHeaderDirect(CallControl& control) {
  error_code ec;
  while (!ec && !parser->is_header_done()) ec = ReadSomeDirect(control);
  return ec;
}

Status WireConnection::Impl::Connect(const std::vector<tcp::endpoint>& endpoints,
                                     CallControl& control) {
  error_code first_error;
  for (const auto& endpoint : endpoints) {
    auto& socket = std::get<Plain>(stream);
    error_code ignored;
    if (socket.is_open()) socket.close(ignored);
    const auto ec = Run(control, [&](auto finish) {
      socket.async_connect(endpoint,
                           [finish = std::move(finish)](error_code e) mutable { finish(e, 0); });
    });
    if (!ec) {
      broken = false;
      socket.set_option(tcp::no_delay(true), ignored);
      return {};
    }
    if (!first_error) first_error = ec;
    if (control.StopCause()) break;
  }
  return Fail(FailureOf(first_error, control, ConnectKind(first_error)));
}

Status WireConnection::Impl::OpenTunnel(const Origin& origin, const ProxyServer& proxy,
                                        CallControl& control) {
  std::string request = "CONNECT " + origin.HostPort() + " HTTP/1.1\r\nHost: " + origin.HostPort() +
                        "\r\nUser-Agent: " + std::string(kUserAgent) + "\r\n";
  if (proxy.authorization) request += "Proxy-Authorization: " + *proxy.authorization + "\r\n";
  request += "\r\n";
  if (auto ec = Write(control, request)) {
    return Fail(MakeError("proxyconnect: " + CauseOf(ec, control), KindOf(control, kBroken)));
  }

  bhttp::response_parser<bhttp::empty_body> answer;
  answer.skip(true);  // an answer to CONNECT has no body: the tunnel follows
  beast::flat_buffer tunnel_buffer;
  const auto ec = RunOnStream(control, [&](auto& s, auto finish) {
    bhttp::async_read_header(s, tunnel_buffer, answer, std::move(finish));
  });
  if (ec) return Fail(MakeError("proxyconnect: " + CauseOf(ec, control), KindOf(control, kBroken)));
  if (answer.get().result_int() != 200) {
    return Fail("proxyconnect: " + std::to_string(answer.get().result_int()) + " " +
                std::string(answer.get().reason()));
  }
  return {};
}

Status WireConnection::Impl::Handshake(const Origin& origin, TlsContext& tls,
                                       CallControl& control) {
  Plain plain = std::move(std::get<Plain>(stream));
  auto& secure = stream.emplace<Tls>(std::move(plain), tls.ssl);
  SSL* ssl = secure.native_handle();
  error_code not_address;
  asio::ip::make_address(origin.host, not_address);
  if (!not_address) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), origin.host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, origin.host.c_str());
    SSL_set1_host(ssl, origin.host.c_str());
  }
  const auto ec = Run(control, [&](auto finish) {
    secure.async_handshake(asio::ssl::stream_base::client,
                           [finish = std::move(finish)](error_code e) mutable { finish(e, 0); });
  });
  if (!ec) return {};
  if (auto stop = control.StopCause()) return Fail(MakeError(*stop, StopKind(control)));
  if (const long verify = SSL_get_verify_result(ssl); verify != X509_V_OK) {
    return Fail(MakeError(
        std::string("tls: certificate verify failed: ") + X509_verify_cert_error_string(verify),
        ErrorKind::kTlsFailure));
  }
  return Fail(MakeError("tls: handshake failed: " + CauseOf(ec, control), ErrorKind::kTlsFailure));
}

// `connection_broke` tells a write that failed apart from a body that could not be read.
Status WireConnection::Impl::SendStreamedBody(ByteSource& body, CallControl& control,
                                              bool& connection_broke) {
  std::string chunk(kChunkSize, '\0');
  for (;;) {
    auto n = body.Read(std::span(chunk));
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    char size_line[24];
    const int length = std::snprintf(size_line, sizeof size_line, "%zx\r\n", *n);
    std::string framed(size_line, static_cast<std::size_t>(length));
    framed.append(chunk.data(), *n).append("\r\n");
    if (auto ec = Write(control, framed)) {
      connection_broke = !control.StopCause();
      return Fail(FailureOf(ec, control, ErrorKind::kAnswerLost));
    }
  }
  if (auto ec = Write(control, "0\r\n\r\n")) {
    connection_broke = !control.StopCause();
    return Fail(FailureOf(ec, control, ErrorKind::kAnswerLost));
  }
  return {};
}

WireConnection::WireConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WireConnection::~WireConnection() = default;

Result<std::unique_ptr<WireConnection>> WireConnection::Dial(
    const Origin& origin, const std::optional<ProxyServer>& proxy,
    const std::shared_ptr<TlsContext>& tls, CallControl& control, bool always_tunnel,
    const NameLookup& lookup) {
  const Origin& peer = proxy ? proxy->origin : origin;
  const std::string prefix = proxy ? "proxyconnect: " : "";
  auto endpoints = Resolve(peer.host, peer.port, control, lookup);
  if (!endpoints) {
    return Fail(MakeError(prefix + endpoints.error().Error(), endpoints.error().Kind()));
  }
  auto impl = std::make_unique<Impl>();
  if (auto connected = impl->Connect(*endpoints, control); !connected) {
    return Fail(MakeError(prefix + connected.error().Error(), connected.error().Kind()));
  }
  if (proxy && always_tunnel && origin.scheme != "https") {
    if (auto opened = impl->OpenTunnel(origin, *proxy, control); !opened) {
      return std::unexpected(opened.error());
    }
  }
  if (origin.scheme == "https") {
    if (proxy) {
      if (auto tunnel = impl->OpenTunnel(origin, *proxy, control); !tunnel) {
        return std::unexpected(tunnel.error());
      }
    }
    if (auto secured = impl->Handshake(origin, *tls, control); !secured) {
      return std::unexpected(secured.error());
    }
  }
  return std::unique_ptr<WireConnection>(new WireConnection(std::move(impl)));
}

std::expected<void, ExchangeFailure> WireConnection::Send(const Request& request,
                                                          const HeadForm& form,
                                                          CallControl& control) {
  impl_->closes_after = AsksToClose(request);
  const std::string head = RequestHead(request, form);
  // A body with lent runs goes out piece by piece after the first.
  const auto pieces = request.streamed_body ? std::vector<std::string_view>() : BodyPieces(request);
  std::size_t sent = 0;
  if (auto ec = impl_->Write(control, head, pieces.empty() ? "" : pieces[0], &sent)) {
    // Bytes that left may have been read: without an answer they are an answer lost.
    return std::unexpected(
        ExchangeFailure{FailureOf(ec, control, sent == 0 ? kBroken : ErrorKind::kAnswerLost),
                        sent == 0, !control.StopCause()});
  }
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (auto ec = impl_->Write(control, pieces[i])) {
      return std::unexpected(ExchangeFailure{FailureOf(ec, control, ErrorKind::kAnswerLost),
                                             false, !control.StopCause()});
    }
  }
  if (request.streamed_body) {
    bool connection_broke = false;
    if (auto status = impl_->SendStreamedBody(*request.streamed_body, control, connection_broke);
        !status) {
      impl_->broken = true;
      return std::unexpected(ExchangeFailure{status.error(), false, connection_broke});
    }
  }
  return {};
}

std::expected<ResponseHead, ExchangeFailure> WireConnection::ReadHead(bool head_request,
                                                                      CallControl& control) {
  for (;;) {
    auto& parser = impl_->NewParser();
    parser.header_limit(kHeaderLimit);
    parser.body_limit(boost::none);  // bodies are streamed, so any length is fine
    if (head_request) parser.skip(true);
    const auto ec = impl_->Direct()
                        ? impl_->ReadHeaderDirect(control)
                        : impl_->RunOnStream(control, [&](auto& s, auto finish) {
                            bhttp::async_read_header(s, impl_->buffer, parser, std::move(finish));
                          });
    if (ec) {
      const bool nothing_received =
          IsEndOfStream(ec) && !parser.got_some() && impl_->buffer.size() == 0;
      return std::unexpected(ExchangeFailure{
          FailureOf(ec, control, nothing_received ? ErrorKind::kAnswerLost : kBroken), false});
    }
    const auto& message = parser.get();
    const int status = message.result_int();
    if (status >= 100 && status < 200 && status != 101) continue;  // interim answers
    ResponseHead head{status, std::string(message.reason()), {}};
    head.headers.reserve(static_cast<std::size_t>(std::distance(message.begin(), message.end())));
    for (const auto& field : message) {
      head.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return head;
  }
}

Result<std::size_t> WireConnection::ReadBody(std::span<char> buffer, CallControl& control) {
  auto& parser = impl_->parser;
  if (!parser || parser->is_done() || buffer.empty()) return 0;
  for (;;) {
    auto& body = parser->get().body();
    body.data = buffer.data();
    body.size = buffer.size();
    auto ec = impl_->Direct()
                  ? impl_->ReadSomeDirect(control)
                  : impl_->RunOnStream(control, [&](auto& s, auto finish) {
                      bhttp::async_read_some(s, impl_->buffer, *parser, std::move(finish));
                    });
    if (ec == bhttp::error::need_buffer) {
      ec = {};
      impl_->broken = false;
    }
    const std::size_t got = buffer.size() - body.size;
    if (ec) return Fail(FailureOf(ec, control, kBroken));
    if (got > 0 || parser->is_done()) return got;
  }
}

bool WireConnection::BodyComplete() const { return impl_->parser && impl_->parser->is_done(); }

bool WireConnection::FinishFromBuffer(std::size_t limit) {
  auto& parser = impl_->parser;
  if (!parser || impl_->broken) return false;
  char scratch[4096];
  std::size_t drained = 0;
  while (!parser->is_done()) {
    if (drained > limit) return false;
    if (impl_->buffer.size() == 0 && !impl_->PullAvailable()) return false;
    auto& body = parser->get().body();
    body.data = scratch;
    body.size = sizeof scratch;
    error_code ec;
    const std::size_t used = parser->put(impl_->buffer.data(), ec);
    impl_->buffer.consume(used);
    drained += sizeof scratch - body.size;
    if (ec == bhttp::error::need_buffer) continue;
    if (ec || (used == 0 && body.size == sizeof scratch)) return false;
  }
  return true;
}

bool WireConnection::Reusable() const {
  const auto& parser = impl_->parser;
  return parser && parser->is_done() && parser->keep_alive() && impl_->buffer.size() == 0 &&
         !impl_->closes_after && !impl_->broken;
}

bool WireConnection::LooksAlive() {
  if (impl_->broken || impl_->buffer.size() != 0) return false;
  char byte;
  const auto n = ::recv(impl_->Socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

WireStream WireConnection::Stream() { return WireStream{impl_->io, impl_->stream}; }

std::string WireCause(const error_code& ec, const CallControl& control) {
  return CauseOf(ec, control);
}

}  // namespace clarid::http::internal
