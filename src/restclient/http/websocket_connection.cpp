// Beast's WebSocket on a dialed connection. As for every exchange, each operation is
// started asynchronously on the connection's own event loop, and that loop runs on the
// calling thread until the operation ends: a timer in the same loop watches for silence
// and bounds the close handshake, and a cancellation posts the close into the loop.
#include "restclient/http/internal/websocket_connection.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <clarid/core/quote.hpp>
#include "core/internal/ascii.hpp"
#include "core/internal/steady_time.hpp"
#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/event_loop.ipp"
#include "restclient/http/internal/origin.hpp"
#include "restclient/http/internal/request_head.hpp"
#include "restclient/http/internal/wire_stream.hpp"

namespace clarid::http_internal {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;

namespace {

using Clock = std::chrono::steady_clock;

// How long the server has to answer our close frame once the subscriber stopped.
constexpr auto kCloseWait = std::chrono::seconds(5);
// How long the server has to end the connection once its close frame was answered: one
// that keeps it open would hold the subscriber until its silence timer fires.
constexpr auto kTeardownWait = std::chrono::seconds(1);

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The comma-separated elements of every field of that name, each cut at its first ";"
// (an extension's parameters) and trimmed.
template <class Fields>
std::vector<std::string> listedIn(const Fields& fields, std::string_view name) {
  std::vector<std::string> names;
  for (const auto& [field, value] : fields) {
    if (!core_internal::EqualsIgnoringCase(field, name)) continue;
    std::string_view rest = value;
    for (;;) {
      const auto comma = rest.find(',');
      const std::string_view element = rest.substr(0, comma);
      if (auto listed = trimmed(element.substr(0, element.find(';'))); !listed.empty()) {
        names.emplace_back(listed);
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return names;
}

// A switch of protocols is accepted only with what the request offered (RFC 6455 4.1):
// an extension or a subprotocol it did not name would change what its frames mean.
std::optional<std::string> unofferedChoice(const http::Request& request,
                                           const websocket::response_type& answer) {
  std::vector<http::Header> answered;
  for (const auto& field : answer) {
    answered.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  const struct {
    std::string_view field, what;
  } choices[] = {{"Sec-WebSocket-Extensions", "the extension "},
                 {"Sec-WebSocket-Protocol", "the subprotocol "}};
  for (const auto& choice : choices) {
    const auto offered = listedIn(request.headers, choice.field);
    for (const auto& chosen : listedIn(answered, choice.field)) {
      if (std::find(offered.begin(), offered.end(), chosen) != offered.end()) continue;
      return "the server switched protocols with " + std::string(choice.what) +
             EscapeControls(chosen) + ", which the client did not offer";
    }
  }
  return std::nullopt;
}

http::RequestUrl socketUrl(http::RequestUrl url) {
  url.scheme = url.scheme == "https" ? "wss" : "ws";
  return url;
}

std::string durationText(std::chrono::nanoseconds duration) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + "s" : std::to_string(ms) + "ms";
}

// A refused upgrade: the server's answer with its body, already read.
class HeldResponse final : public http::Response {
 public:
  explicit HeldResponse(const websocket::response_type& answer)
      : head_{.status = static_cast<int>(answer.result_int()),
              .reason = std::string(answer.reason()),
              .headers = {}},
        body_(answer.body()) {
    for (const auto& field : answer) {
      head_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
  }
  int StatusCode() const override { return head_.status; }
  std::string StatusText() const override { return head_.StatusText(); }
  const std::vector<http::Header>& Headers() const override { return head_.headers; }
  ByteSource& Body() override { return body_; }

 private:
  ResponseHead head_;
  StringSource body_;
};

template <class Next>
class BeastWebSocket final : public http::WebSocket {
 public:
  BeastWebSocket(std::unique_ptr<WireConnection> wire, Next next, http::RequestUrl url,
                 std::shared_ptr<Context> context, std::chrono::nanoseconds idle_timeout)
      : wire_(std::move(wire)),
        io_(wire_->Stream().io),
        ws_(std::move(next)),
        watch_(io_),
        url_(std::move(url)),
        control_(Clock::time_point::max(), std::move(context)),
        idle_timeout_(idle_timeout) {
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      last_heard_ = Clock::now();
      if (kind != websocket::frame_type::close || close_heard_) return;
      close_heard_ = last_heard_;
      Watch();  // the teardown that follows is bounded by kTeardownWait
    });
  }

  // The upgrade: no answer when the server switched protocols, else its refusal.
  Result<std::unique_ptr<http::Response>> Handshake(const http::Request& request,
                                                    CallControl& control) {
    ws_.set_option(websocket::stream_base::decorator(
        [headers = request.headers](websocket::request_type& head) {
          head.set(beast::http::field::user_agent, kUserAgent);
          for (const auto& [name, value] : headers) head.insert(name, value);
        }));
    websocket::response_type answer;
    error_code result;
    RunUntilDone(
        io_, control, control.Deadline(),
        [&](auto ended) {
          ws_.async_handshake(answer, request.url.host, request.url.target,
                              [&result, ended](error_code ec) {
                                result = ec;
                                ended();
                              });
        },
        [this] { Abort(); });
    if (!result) {
      if (auto unoffered = unofferedChoice(request, answer)) {
        Abort();
        return Fail(RequestError(request.method, url_, *unoffered, ErrorKind::kProtocolError));
      }
      return nullptr;
    }
    if (result == websocket::error::upgrade_declined) return std::make_unique<HeldResponse>(answer);
    return Fail(RequestError(request.method, url_, WireCause(result, control)));
  }

  Result<std::optional<std::string>> Read() override {
    if (ended_) return Fail(*ended_);
    if (closing_ || control_.Cancelled()) return FinishClose();
    buffer_.clear();
    error_code result;
    RunUntilDone(
        io_, control_, Clock::time_point::max(),
        [&](auto ended) {
          ws_.async_read(buffer_, [&result, ended](error_code ec, std::size_t) {
            result = ec;
            ended();
          });
          // Only the time spent waiting here counts as silence, not the caller's own. The
          // timer stays armed from one read to the next and moves itself on when it fires
          // early.
          last_heard_ = Clock::now();
          if (!watch_armed_) Watch();
        },
        [this] { StartClose(); });
    if (!result) {
      last_heard_ = Clock::now();
      return beast::buffers_to_string(buffer_.data());
    }
    if (closing_) return FinishClose();
    if (ClosedByServer(result)) {
      ended_ = MakeTypedError<http::WebSocketClosedError>(
          RequestError("GET", url_, CauseOf(result)).Error(), static_cast<int>(ws_.reason().code));
      return Fail(*ended_);
    }
    return End(CauseOf(result));
  }

 private:
  // A server's close frame, answered: whether it then ended the connection or was cut
  // off after kTeardownWait, the server closed the socket.
  bool ClosedByServer(const error_code& result) const {
    return result == websocket::error::closed || close_heard_;
  }

  std::string CauseOf(const error_code& result) const {
    if (silent_) return "no frame and no ping for " + durationText(idle_timeout_);
    if (ClosedByServer(result)) {
      const auto& reason = ws_.reason();
      std::string cause = "closed by the server (" + std::to_string(reason.code);
      if (!reason.reason.empty())
        cause += " " + std::string(reason.reason.data(), reason.reason.size());
      return cause + ")";
    }
    return WireCause(result, control_);
  }

  Result<std::optional<std::string>> End(const std::string& cause) {
    ended_ = RequestError("GET", url_, cause);
    return Fail(*ended_);
  }

  // The deadline of the context ends the socket like a cancellation, but as an error.
  Result<std::optional<std::string>> FinishClose() {
    StartClose();
    RunUntil(io_, close_done_);
    if (deadline_passed_) return End(std::string(kDeadlineExceeded));
    ended_ = RequestError("GET", url_, std::string(kCanceled));
    return std::optional<std::string>();
  }

  void StartClose() {
    if (closing_) return;
    closing_ = true;
    close_started_ = Clock::now();
    ws_.async_close(websocket::close_code::normal, [this](error_code) { close_done_ = true; });
    Watch();
  }

  Clock::time_point WatchedUntil() const {
    if (close_heard_) {
      const auto torn_down = *close_heard_ + kTeardownWait;
      return closing_ ? std::min(torn_down, close_started_ + kCloseWait) : torn_down;
    }
    if (closing_) return close_started_ + kCloseWait;
    const auto silence = idle_timeout_ > std::chrono::nanoseconds::zero()
                             ? core_internal::SaturatingLater(last_heard_, idle_timeout_)
                             : Clock::time_point::max();
    return std::min(silence, control_.Deadline());
  }

  // One timer for the silence, the context's deadline and the close handshake. Not
  // Beast's idle timeout: its clock runs on between reads, so a caller slow to read again
  // would find a live server reported silent; here only the wait inside Read counts.
  void Watch() {
    watch_armed_ = true;
    watch_.expires_at(WatchedUntil());
    watch_.async_wait([this](error_code ec) {
      if (ec) return;  // moved by a later Watch(), which armed it again
      watch_armed_ = false;
      if (Clock::now() < WatchedUntil()) return Watch();
      if (closing_ || close_heard_) return Abort();
      if (Clock::now() >= control_.Deadline()) {
        deadline_passed_ = true;
        return StartClose();
      }
      silent_ = true;
      Abort();
    });
  }

  // Ends every operation on the connection at once.
  void Abort() {
    error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
  }

  std::unique_ptr<WireConnection> wire_;  // first: its event loop outlives the socket
  asio::io_context& io_;
  websocket::stream<Next> ws_;
  asio::steady_timer watch_;
  bool watch_armed_ = false;
  beast::flat_buffer buffer_;
  http::RequestUrl url_;
  CallControl control_;
  std::chrono::nanoseconds idle_timeout_;
  Clock::time_point last_heard_ = Clock::now();
  Clock::time_point close_started_;
  std::optional<Clock::time_point> close_heard_;  // when the server's close frame came
  bool closing_ = false;
  bool close_done_ = false;
  bool silent_ = false;
  bool deadline_passed_ = false;
  std::optional<ErrorValue> ended_;
};

// A call with a context is bound to the context alone; the opening is bounded by the
// request's deadline too, so it gets a context of its own that the caller's cancels.
class OpeningContext {
 public:
  explicit OpeningContext(const http::Request& request) : caller_(request.context) {
    if (!caller_) return;
    context = Context::WithDeadline(
        std::min(request.deadline, caller_->Deadline().value_or(Clock::time_point::max())));
    forward_ = caller_->OnCancel([opening = context] { opening->Cancel(); });
  }
  ~OpeningContext() {
    if (caller_) caller_->RemoveCallback(forward_);
  }
  OpeningContext(const OpeningContext&) = delete;
  OpeningContext& operator=(const OpeningContext&) = delete;

  std::shared_ptr<Context> context;

 private:
  std::shared_ptr<Context> caller_;
  std::uint64_t forward_ = 0;
};

template <class Next>
Result<http::WebSocketUpgrade> open(std::unique_ptr<WireConnection> wire, Next next,
                                    const http::Request& request, const http::RequestUrl& shown,
                                    std::chrono::nanoseconds idle_timeout, CallControl& control) {
  auto socket = std::make_unique<BeastWebSocket<Next>>(std::move(wire), std::move(next), shown,
                                                       request.context, idle_timeout);
  auto refusal = socket->Handshake(request, control);
  if (!refusal) return Fail(refusal.error());
  if (*refusal) return http::WebSocketUpgrade{nullptr, std::move(*refusal)};
  return http::WebSocketUpgrade{std::move(socket), nullptr};
}

}  // namespace

Result<http::WebSocketUpgrade> OpenWebSocket(http::Request request,
                                             std::chrono::nanoseconds idle_timeout,
                                             const WebSocketDialer& dialer) {
  const http::RequestUrl shown = socketUrl(request.url);
  const auto failed = [&](std::string_view cause) {
    return Fail(RequestError(request.method, shown, cause));
  };
  const auto origin = OriginOf(request.url);
  if (!origin) return failed(origin.error().Error());
  if (auto valid = CheckHeaders(request.headers); !valid) return failed(valid.error().Error());
  OpeningContext opening(request);
  CallControl control(request.deadline, opening.context);
  if (auto stop = control.StopCause()) return failed(*stop);
  const auto proxy = dialer.proxies.ProxyFor(*origin);
  if (!proxy) return failed(proxy.error().Error());
  std::shared_ptr<TlsContext> tls;
  if (origin->scheme == "https") {
    auto made = dialer.tls();
    if (!made) return failed(made.error().Error());
    tls = *made;
  }
  // Through a proxy always a tunnel: a proxy that forwards requests would not pass the
  // upgrade on.
  auto wire = WireConnection::Dial(*origin, *proxy, tls, control, /*always_tunnel=*/true);
  if (!wire) return failed(wire.error().Error());
  if (dialer.connections_opened) {
    dialer.connections_opened->fetch_add(1, std::memory_order_relaxed);
  }
  WireStream stream = (*wire)->Stream();
  if (auto* plain = std::get_if<PlainStream>(&stream.stream)) {
    return open(std::move(*wire), std::move(*plain), request, shown, idle_timeout, control);
  }
  return open(std::move(*wire), std::move(std::get<TlsStream>(stream.stream)), request, shown,
              idle_timeout, control);
}

}  // namespace clarid::http_internal

namespace clarid::http {

WebSocketClosedError::WebSocketClosedError(std::string text, int close_code)
    : TextError(std::move(text)), close_code_(close_code) {}

WebSocketClosedError::~WebSocketClosedError() = default;

}  // namespace clarid::http
