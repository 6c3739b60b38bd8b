// The exchange on one connection: Beast's parser and the Asio event loop. Name lookup
// (resolver.cpp), the TLS context and handshake checks (tls.cpp) and the plain socket's
// direct system calls (direct_socket.cpp) are parts of their own.
//
// Every connection owns a small io_context. An operation is started asynchronously
// and the context is run on the calling thread until the operation ends or the
// deadline passes; a cancellation posts a cancel of the socket into that context.
// So deadlines and cancellation stop a call cleanly at any wait, and a connection
// can move between threads through the pool. An answer on a plain connection is read
// without the event loop, by DirectSocket.
#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <cstring>
#include <span>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "core/internal/system_error.hpp"
#include "restclient/http/internal/direct_socket.hpp"
#include "restclient/http/internal/event_loop.ipp"
#include "restclient/http/internal/resolver.hpp"
#include "restclient/http/internal/wire_connection.hpp"
#include "restclient/http/internal/wire_stream.hpp"
#include "restclient/tls/secure_stream.ipp"
#include "restclient/tls/tls_context.hpp"

namespace clarid::http_internal {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::size_t kHeaderLimit = 1 << 20;
constexpr std::size_t kChunkSize = 16 * 1024;
bool isEndOfStream(const error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
         ec == asio::error::connection_reset || ec == TlsTruncated();
}

// The cause of a failed operation, in the words users know from other HTTP clients.
std::string causeOf(const error_code& ec, const CallControl& control) {
  if (auto stop = control.StopCause()) return *stop;
  if (ec == bhttp::error::end_of_stream || ec == asio::error::eof) return "EOF";
  if (ec == bhttp::error::partial_message || ec == TlsTruncated()) {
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
  return core_internal::SystemReason(ec.message());
}

// The kind of a failed wait: a stopped call is cancelled or out of time whatever the
// socket said, anything else the kind of the step that failed.
ErrorKind kindOf(const CallControl& control, ErrorKind otherwise) {
  return control.StopCause() ? StopKind(control) : otherwise;
}

ErrorValue failureOf(const error_code& ec, const CallControl& control, ErrorKind otherwise) {
  return MakeError(causeOf(ec, control), kindOf(control, otherwise));
}

// Every failure to connect leaves the request unsent; only a refusal says that nothing
// listens there.
ErrorKind connectKind(const error_code& ec) {
  return ec == asio::error::connection_refused ? ErrorKind::kConnectionRefused
                                               : ErrorKind::kHostUnreachable;
}

// An answer that is not HTTP, or a connection that broke within it.
constexpr ErrorKind kBroken = ErrorKind::kProtocolError;

// A header field Beast's own container would refuse (it stores at most 64 KiB of a
// name or a value): the answer is refused the same way.
constexpr std::size_t kFieldLimit = 65535 - 2;

// The parser of an answer: Beast's framing (lengths, chunks, keep-alive, limits), with
// the head's fields written straight into the head the caller gets, instead of into a
// container of Beast's that they would then be copied out of. The body goes into the
// caller's buffer as Beast's buffer_body puts it: need_buffer once that is full.
class AnswerParser final : public bhttp::basic_parser<false> {
 public:
  AnswerParser() { head_.headers.reserve(12); }
  ResponseHead& Head() { return head_; }
  char* body_data = nullptr;
  std::size_t body_size = 0;

 private:
  void on_request_impl(bhttp::verb, beast::string_view, beast::string_view, int,
                       error_code&) override {}
  void on_response_impl(int code, beast::string_view reason, int, error_code&) override {
    head_.status = code;
    head_.reason.assign(reason.data(), reason.size());
  }
  void on_field_impl(bhttp::field, beast::string_view name, beast::string_view value,
                     error_code& ec) override {
    if (name.size() > kFieldLimit || value.size() > kFieldLimit) {
      ec = std::make_error_code(std::errc::value_too_large);
      return;
    }
    head_.headers.emplace_back(std::string(name.data(), name.size()),
                               std::string(value.data(), value.size()));
  }
  void on_header_impl(error_code& ec) override { ec = {}; }
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code& ec) override {
    ec = {};
  }
  std::size_t on_body_impl(beast::string_view body, error_code& ec) override {
    return PutBody(body, ec);
  }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, error_code& ec) override {
    return PutBody(body, ec);
  }
  void on_finish_impl(error_code& ec) override { ec = {}; }

  std::size_t PutBody(beast::string_view body, error_code& ec) {
    if (body_data == nullptr) {
      ec = bhttp::error::need_buffer;
      return 0;
    }
    const std::size_t n = std::min(body_size, body.size());
    std::memcpy(body_data, body.data(), n);
    body_data += n;
    body_size -= n;
    if (n == body.size()) {
      ec = {};
    } else {
      ec = bhttp::error::need_buffer;
    }
    return n;
  }

  ResponseHead head_;
};

tcp::endpoint endpointOf(const ResolvedAddress& resolved) {
  tcp::endpoint endpoint;
  std::memcpy(endpoint.data(), &resolved.address, resolved.size);
  return endpoint;
}

}  // namespace

// One connection and the exchange on it. Its states:
//   idle -> sending -> head -> body -> reusable | broken
// Dial leaves it idle; Send, ReadHead and ReadBody move it on, and a reusable one is
// idle again for the pool. A failed step leaves the rest of the exchange unknown:
// MarkBroken, the one way into that state, keeps it from being reused.
struct WireConnection::Impl {
  using Plain = tcp::socket;
  using Tls = TlsStream;

  asio::io_context io{1};  // first member: it must outlive the sockets
  std::variant<Plain, Tls> stream{Plain(io)};
  beast::flat_buffer buffer;
  std::optional<AnswerParser> parser;
  DirectSocket direct;
  bool closes_after = false;
  bool broken = false;
  std::string head;  // the last request's head; its room serves the next one

  AnswerParser& NewParser() {
    parser.reset();
    return parser.emplace();
  }

  void MarkBroken() { broken = true; }
  // The outcome of a step of the exchange; need_buffer is no failure: the caller's
  // buffer is full.
  error_code Settle(error_code ec) {
    if (ec && ec != bhttp::error::need_buffer) MarkBroken();
    return ec;
  }

  bool Direct() const { return std::holds_alternative<Plain>(stream); }

  tcp::socket& Socket() {
    if (auto* tls = std::get_if<Tls>(&stream)) return tls->next_layer();
    return std::get<Plain>(stream);
  }

  // Takes what the system received already, without waiting: the rest of an answer
  // whose caller stopped reading.
  bool PullAvailable() {
    if (Direct()) return DirectSocket::ReceiveAvailable(Socket(), buffer, kChunkSize);
    error_code ec;
    const std::size_t n = std::get<Tls>(stream).read_some(buffer.prepare(kChunkSize), ec);
    buffer.commit(n);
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
    direct.Async();
    error_code result;
    try {
      const bool ended = RunUntilDone(
          io, control, control.Deadline(),
          [&](auto ended_now) {
            start([&result, transferred, ended_now](error_code ec, std::size_t n) {
              result = ec;
              if (transferred) *transferred = n;
              ended_now();
            });
          },
          [this] { CancelSocket(); });
      if (!ended) return asio::error::timed_out;
    } catch (const std::length_error&) {
      // Beast stores a header field of at most 64 KiB and throws from inside the parser
      // past that; the answer is refused and its connection dropped.
      return std::make_error_code(std::errc::value_too_large);
    }
    // A cancellation posted as the operation ended runs now, not into the next exchange
    // on this connection.
    io.poll();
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
  // never copied behind its head. A plain socket mostly takes a whole request at once:
  // handed to the system directly, it needs no turn of the event loop. Whatever it does
  // not take, and every failure, goes the asynchronous way, which waits and reports.
  error_code Write(CallControl& control, std::string_view head, std::string_view body,
                   std::size_t* sent = nullptr) {
    if (control.StopCause()) return asio::error::operation_aborted;
    const std::size_t now = Direct() ? DirectSocket::SendNow(Socket(), head, body) : 0;
    const std::size_t from_head = std::min(now, head.size());
    head.remove_prefix(from_head);
    body.remove_prefix(now - from_head);
    if (sent) *sent = now;
    if (head.empty() && body.empty()) return {};
    const std::array buffers{asio::buffer(head), asio::buffer(body)};
    std::size_t later = 0;
    const auto ec = RunOnStream(
        control, [&](auto& s, auto finish) { asio::async_write(s, buffers, std::move(finish)); },
        &later);
    if (sent) *sent += later;
    return Settle(ec);
  }

  // Reads into the parser until it has the whole head (`head_only`) or some body.
  error_code ReadSome(CallControl& control, bool head_only) {
    if (Direct()) return Settle(head_only ? ReadHeaderDirect(control) : ReadSomeDirect(control));
    return Settle(RunOnStream(control, [&](auto& s, auto finish) {
      if (head_only) {
        bhttp::async_read_header(s, buffer, *parser, std::move(finish));
      } else {
        bhttp::async_read_some(s, buffer, *parser, std::move(finish));
      }
    }));
  }

  error_code ReadSomeDirect(CallControl& control);
  error_code ReadHeaderDirect(CallControl& control);

  Status Connect(const std::vector<ResolvedAddress>& addresses, CallControl& control);
  Status OpenTunnel(const Origin& origin, const ProxyServer& proxy, CallControl& control);
  Status Handshake(const Origin& origin, TlsContext& tls, CallControl& control);
  Status SendStreamedBody(ByteSource& body, CallControl& control, bool& connection_broke);
};

// Beast's read_some on a plain connection: parse what is buffered, receive when the
// parser needs more, and the same answers at the end of the stream.
error_code WireConnection::Impl::ReadSomeDirect(CallControl& control) {
  error_code ec;
  for (bool parse = buffer.size() > 0;; parse = true) {
    if (parse) {
      buffer.consume(parser->put(buffer.data(), ec));
      if (ec != bhttp::error::need_more) break;
      ec = {};
    }
    ec = direct.Receive(Socket(), buffer, control);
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
  return ec;
}

error_code WireConnection::Impl::ReadHeaderDirect(CallControl& control) {
  error_code ec;
  while (!ec && !parser->is_header_done()) ec = ReadSomeDirect(control);
  return ec;
}

Status WireConnection::Impl::Connect(const std::vector<ResolvedAddress>& addresses,
                                     CallControl& control) {
  error_code first_error;
  for (const auto& address : addresses) {
    auto& socket = std::get<Plain>(stream);
    error_code ignored;
    if (socket.is_open()) socket.close(ignored);
    const auto ec = Run(control, [&](auto finish) {
      socket.async_connect(endpointOf(address),
                           [finish = std::move(finish)](error_code e) mutable { finish(e, 0); });
    });
    if (!ec) {
      socket.set_option(tcp::no_delay(true), ignored);
      return {};
    }
    if (!first_error) first_error = ec;
    if (control.StopCause()) break;
  }
  return Fail(failureOf(first_error, control, connectKind(first_error)));
}

Status WireConnection::Impl::OpenTunnel(const Origin& origin, const ProxyServer& proxy,
                                        CallControl& control) {
  std::string request = "CONNECT " + origin.HostPort() + " HTTP/1.1\r\nHost: " + origin.HostPort() +
                        "\r\nUser-Agent: " + std::string(kUserAgent) + "\r\n";
  if (proxy.authorization) request += "Proxy-Authorization: " + *proxy.authorization + "\r\n";
  request += "\r\n";
  if (auto ec = Write(control, request)) {
    return Fail(MakeError("proxyconnect: " + causeOf(ec, control), kindOf(control, kBroken)));
  }

  bhttp::response_parser<bhttp::empty_body> answer;
  answer.skip(true);  // an answer to CONNECT has no body: the tunnel follows
  beast::flat_buffer tunnel_buffer;
  const auto ec = RunOnStream(control, [&](auto& s, auto finish) {
    bhttp::async_read_header(s, tunnel_buffer, answer, std::move(finish));
  });
  if (ec) return Fail(MakeError("proxyconnect: " + causeOf(ec, control), kindOf(control, kBroken)));
  if (answer.get().result_int() != 200) {
    return Fail("proxyconnect: " + std::to_string(answer.get().result_int()) + " " +
                std::string(answer.get().reason()));
  }
  return {};
}

Status WireConnection::Impl::Handshake(const Origin& origin, TlsContext& tls,
                                       CallControl& control) {
  auto session = tls.NewSession(Socket().native_handle(), origin);
  if (!session) return Fail(session.error());
  Plain plain = std::move(std::get<Plain>(stream));
  auto& secure = stream.emplace<Tls>(std::move(plain), std::move(*session));
  const auto ec = Run(control, [&](auto finish) { secure.async_handshake(std::move(finish)); });
  if (!ec) return {};
  return Fail(HandshakeFailure(secure.session(), ec, control));
}

// `connection_broke` tells a write that failed apart from a body that could not be read;
// either way the request is cut short.
Status WireConnection::Impl::SendStreamedBody(ByteSource& body, CallControl& control,
                                              bool& connection_broke) {
  std::string chunk(kChunkSize, '\0');
  for (;;) {
    auto n = body.Read(std::span(chunk));
    if (!n) {
      MarkBroken();
      return std::unexpected(n.error());
    }
    if (*n == 0) break;
    char size_line[24];
    const int length = std::snprintf(size_line, sizeof size_line, "%zx\r\n", *n);
    std::string framed(size_line, static_cast<std::size_t>(length));
    framed.append(chunk.data(), *n).append("\r\n");
    if (auto ec = Write(control, framed)) {
      connection_broke = !control.StopCause();
      return Fail(failureOf(ec, control, ErrorKind::kAnswerLost));
    }
  }
  if (auto ec = Write(control, "0\r\n\r\n")) {
    connection_broke = !control.StopCause();
    return Fail(failureOf(ec, control, ErrorKind::kAnswerLost));
  }
  return {};
}

WireConnection::WireConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WireConnection::~WireConnection() = default;

Result<std::unique_ptr<WireConnection>> WireConnection::Dial(
    const Origin& origin, const std::optional<ProxyServer>& proxy,
    const std::shared_ptr<TlsContext>& tls, CallControl& control, bool always_tunnel,
    const http::NameLookup& lookup) {
  const Origin& peer = proxy ? proxy->origin : origin;
  const std::string prefix = proxy ? "proxyconnect: " : "";
  auto addresses = Resolve(peer.host, peer.port, control, lookup);
  if (!addresses) {
    return Fail(MakeError(prefix + addresses.error().Error(), addresses.error().Kind()));
  }
  auto impl = std::make_unique<Impl>();
  if (auto connected = impl->Connect(*addresses, control); !connected) {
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

std::expected<void, ExchangeFailure> WireConnection::Send(const http::Request& request,
                                                          const HeadForm& form,
                                                          CallControl& control) {
  impl_->closes_after = AsksToClose(request);
  WriteRequestHead(impl_->head, request, form);
  const std::string_view head = impl_->head;
  // A body in memory goes out piece by piece, the first with the head.
  const http::Body* body = request.body ? &*request.body : nullptr;
  const ByteSource* stream = body ? body->stream.get() : nullptr;
  const std::span<const std::string_view> pieces =
      body && !stream ? std::span(body->pieces) : std::span<const std::string_view>();
  const std::string_view first = pieces.empty() ? std::string_view() : pieces.front();
  std::size_t sent = 0;
  if (auto ec = impl_->Write(control, head, first, &sent)) {
    // Bytes that left may have been read: without an answer they are an answer lost.
    return std::unexpected(
        ExchangeFailure{failureOf(ec, control, sent == 0 ? kBroken : ErrorKind::kAnswerLost),
                        sent == 0, !control.StopCause()});
  }
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (auto ec = impl_->Write(control, pieces[i])) {
      return std::unexpected(ExchangeFailure{failureOf(ec, control, ErrorKind::kAnswerLost), false,
                                             !control.StopCause()});
    }
  }
  if (stream) {
    bool connection_broke = false;
    if (auto status = impl_->SendStreamedBody(*body->stream, control, connection_broke); !status) {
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
    const auto ec = impl_->ReadSome(control, /*head_only=*/true);
    if (ec) {
      const bool nothing_received =
          isEndOfStream(ec) && !parser.got_some() && impl_->buffer.size() == 0;
      return std::unexpected(ExchangeFailure{
          failureOf(ec, control, nothing_received ? ErrorKind::kAnswerLost : kBroken), false});
    }
    const int status = parser.Head().status;
    if (status >= 100 && status < 200 && status != 101) continue;  // interim answers
    return std::move(parser.Head());
  }
}

Result<std::size_t> WireConnection::ReadBody(std::span<char> buffer, CallControl& control) {
  auto& parser = impl_->parser;
  if (!parser || parser->is_done() || buffer.empty()) return 0;
  for (;;) {
    parser->body_data = buffer.data();
    parser->body_size = buffer.size();
    auto ec = impl_->ReadSome(control, /*head_only=*/false);
    if (ec == bhttp::error::need_buffer) ec = {};
    const std::size_t got = buffer.size() - parser->body_size;
    parser->body_data = nullptr;  // the caller's buffer is its own again
    if (ec) return Fail(failureOf(ec, control, kBroken));
    if (got > 0 || parser->is_done()) return got;
  }
}

bool WireConnection::BodyComplete() const { return impl_->parser && impl_->parser->is_done(); }

bool WireConnection::FinishBody(std::size_t limit, CallControl::Clock::time_point wait_until) {
  auto& parser = impl_->parser;
  // A connection that is closed anyway is not worth a wait.
  if (!parser || impl_->broken || impl_->closes_after || !parser->keep_alive()) return false;
  if (parser->is_done()) return true;
  CallControl wait(wait_until, nullptr);
  char scratch[4096];
  std::size_t drained = 0;
  while (!parser->is_done()) {
    if (drained > limit) return false;
    parser->body_data = scratch;
    parser->body_size = sizeof scratch;
    auto ec = impl_->ReadSome(wait, /*head_only=*/false);
    drained += sizeof scratch - parser->body_size;
    parser->body_data = nullptr;
    if (ec && ec != bhttp::error::need_buffer) return false;  // broken: it is not reused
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
  return DirectSocket::LooksAlive(impl_->Socket());
}

WireStream WireConnection::Stream() { return WireStream{impl_->io, impl_->stream}; }

std::string WireCause(const error_code& ec, const CallControl& control) {
  return causeOf(ec, control);
}

}  // namespace clarid::http_internal
