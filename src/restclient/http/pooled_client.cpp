// The HTTP client: the redirect loop, the credential rule, the pool of kept-alive
// connections and the one resend that a dead reused connection allows: only while no
// byte of the request was handed to its socket.
#include <charconv>
#include <cstdlib>
#include <mutex>

#include <clarid/restclient/http/http_client.hpp>
#include "core/internal/ascii.hpp"
#include "core/internal/process_environment.hpp"
#include "restclient/http/internal/abandonable_body.hpp"
#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/connection_pool.hpp"
#include "restclient/http/internal/origin.hpp"
#include "restclient/http/internal/proxy_settings.hpp"
#include "restclient/http/internal/redirect.hpp"
#include "restclient/http/internal/request_head.hpp"
#include "restclient/http/internal/websocket_connection.hpp"
#include "restclient/http/internal/wire_connection.hpp"

namespace clarid {
using namespace core_internal;
}
namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {
namespace {

// What an answer dropped before its end may still have to be read off, so that its
// connection can be kept, and how long its end may take to come: a proxy's body filter
// sends the terminating chunk of a JSON answer some 50 ms after the JSON.
constexpr std::size_t kDrainLimit = 64 * 1024;
constexpr auto kLateEndWait = std::chrono::milliseconds(250);

using Pool = ConnectionPool<WireConnection>;

// How long the server keeps an idle connection, by "Keep-Alive: timeout=N", less a
// second for the way of the next request; none when the answer does not say.
std::optional<Pool::Clock::duration> serverKeepsFor(const Response& response) {
  const auto value = response.HeaderValue("Keep-Alive");
  if (!value) return std::nullopt;
  std::string_view rest = *value;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view parameter = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (parameter.starts_with(' ') || parameter.starts_with('\t')) parameter.remove_prefix(1);
    if (parameter.size() < 8 || !EqualsIgnoringCase(parameter.substr(0, 8), "timeout=")) continue;
    parameter.remove_prefix(8);
    unsigned seconds = 0;
    const auto [end, error] =
        std::from_chars(parameter.data(), parameter.data() + parameter.size(), seconds);
    if (error != std::errc() || end == parameter.data()) return std::nullopt;
    return std::chrono::seconds(seconds) - std::chrono::seconds(1);
  }
  return std::nullopt;
}

TrustSettings trustFrom(const ProxySettings::Getenv& getenv) {
  TrustSettings trust;
  if (auto file = getenv("SSL_CERT_FILE"); file && !file->empty()) trust.ca_file = *file;
  if (auto dirs = getenv("SSL_CERT_DIR"); dirs && !dirs->empty()) trust.ca_dirs = *dirs;
  return trust;
}

// The pool's key of a call ("http://host:port", with the proxy's), on the call's own
// frame when it is short, as it mostly is: no allocation for it.
class PoolKey {
 public:
  PoolKey& Append(std::string_view text) {
    if (spilled_.empty() && size_ + text.size() <= sizeof inline_) {
      text.copy(inline_ + size_, text.size());
      size_ += text.size();
      return *this;
    }
    if (spilled_.empty()) spilled_.assign(inline_, size_);
    spilled_.append(text);
    return *this;
  }
  std::string_view View() const {
    return spilled_.empty() ? std::string_view(inline_, size_) : std::string_view(spilled_);
  }

 private:
  char inline_[96];
  std::size_t size_ = 0;
  std::string spilled_;
};

class PooledResponse final : public Response, public ByteSource, public AbandonableBody {
 public:
  // An answer read whole with its head gives its connection back at once, and holds
  // neither the pool nor the pool's key: no count shared by all calls is touched.
  PooledResponse(ResponseHead head, std::unique_ptr<WireConnection> connection,
                 std::shared_ptr<CallControl> control, const std::shared_ptr<Pool>& pool,
                 std::string_view key, std::size_t body_limit)
      : head_(std::move(head)),
        connection_(std::move(connection)),
        control_(std::move(control)),
        body_limit_(body_limit) {
    if (connection_->BodyComplete()) {
      Release(*pool, key);
      return;
    }
    pool_ = pool;
    key_ = key;
  }
  ~PooledResponse() override { Release(); }

  int StatusCode() const override { return head_.status; }
  std::string StatusText() const override { return head_.StatusText(); }
  const std::vector<Header>& Headers() const override { return head_.headers; }
  ByteSource& Body() override { return *this; }

  // A body that fails half way names the exchange as every other failure does.
  void NameExchange(std::string_view method, const RequestUrl& url) {
    method_ = method;
    url_ = url;
  }
  void MarkCredentialsLeftBehind() { credentials_left_behind_ = true; }
  bool CredentialsLeftBehind() const override { return credentials_left_behind_; }

  Result<std::size_t> Read(std::span<char> buffer) override {
    if (failure_) return std::unexpected(*failure_);
    if (!connection_ || buffer.empty()) return 0;
    // At the limit, one byte more tells an answer that ends there from a longer one.
    char probe;
    const bool at_limit = read_ == body_limit_;
    const auto room = at_limit ? std::span<char>(&probe, 1)
                               : buffer.first(std::min(buffer.size(), body_limit_ - read_));
    auto n = connection_->ReadBody(room, *control_);
    if (!n) {
      failure_ = RequestError(method_, url_, n.error());
      connection_.reset();
      return std::unexpected(*failure_);
    }
    if (at_limit && *n > 0) return TooLarge();
    read_ += *n;
    if (connection_->BodyComplete()) Release();
    return n;
  }

  void Abandon() override { connection_.reset(); }

 private:
  std::unexpected<ErrorValue> TooLarge() {
    failure_ = RequestError(
        method_, url_,
        "server response body exceeded the limit of " + std::to_string(body_limit_) + " bytes",
        ErrorKind::kAnswerTooLarge);
    connection_.reset();
    return std::unexpected(*failure_);
  }

  // A connection goes back to the pool only with its answer read to the end.
  void Release() {
    if (pool_) Release(*pool_, key_);
  }
  void Release(Pool& pool, std::string_view key) {
    if (!connection_) return;
    if (!control_->Cancelled() && Ended(*connection_) && connection_->Reusable()) {
      pool.Put(key, std::move(connection_),
               serverKeepsFor(*this).value_or(Pool::Clock::duration::max()));
    }
    connection_.reset();
  }

  bool Ended(WireConnection& connection) const {
    if (connection.BodyComplete()) return true;
    return connection.FinishBody(
        kDrainLimit, std::min(control_->Deadline(), CallControl::Clock::now() + kLateEndWait));
  }

  ResponseHead head_;
  std::unique_ptr<WireConnection> connection_;
  std::shared_ptr<CallControl> control_;
  std::shared_ptr<Pool> pool_;
  std::string key_;
  std::size_t body_limit_;
  std::size_t read_ = 0;
  std::string method_;
  RequestUrl url_;
  bool credentials_left_behind_ = false;
  std::optional<ErrorValue> failure_;
};

class PooledHttpClient final : public HttpClient {
 public:
  explicit PooledHttpClient(const HttpClientOptions& options)
      : getenv_(options.getenv ? options.getenv : core_internal::ProcessEnvironment),
        proxies_(ProxySettings::FromEnvironment(getenv_)),
        trust_(trustFrom(getenv_)),
        pool_(std::make_shared<Pool>(options.max_idle_per_origin, options.idle_timeout)),
        connections_opened_(options.connections_opened),
        lookup_(options.lookup),
        answer_body_limit_(options.answer_body_limit),
        poll_receives_(options.poll_receives) {}

  Result<std::unique_ptr<Response>> Do(Request request) override;
  Result<WebSocketUpgrade> Upgrade(Request request, std::chrono::nanoseconds idle) override {
    return OpenWebSocket(std::move(request), idle,
                         WebSocketDialer{proxies_, [this] { return Tls(); }, connections_opened_});
  }

 private:
  Result<std::unique_ptr<Response>> RoundTrip(const Request& request, const Origin& origin,
                                              const std::shared_ptr<CallControl>& control);
  Result<std::shared_ptr<TlsContext>> Tls();

  ProxySettings::Getenv getenv_;
  ProxySettings proxies_;
  TrustSettings trust_;
  std::shared_ptr<Pool> pool_;
  std::shared_ptr<std::atomic<std::uint64_t>> connections_opened_;
  NameLookup lookup_;
  std::size_t answer_body_limit_;
  bool poll_receives_;
  std::once_flag tls_once_;
  Result<std::shared_ptr<TlsContext>> tls_ = std::shared_ptr<TlsContext>();
};

Result<std::shared_ptr<TlsContext>> PooledHttpClient::Tls() {
  std::call_once(tls_once_, [this] { tls_ = MakeTlsContext(trust_); });
  return tls_;
}

Result<std::unique_ptr<Response>> PooledHttpClient::Do(Request request) {
  const std::string method = request.method;
  const auto first_origin = OriginOf(request.url);
  if (!first_origin) return Fail(RequestError(method, request.url, first_origin.error()));
  if (auto valid = CheckHeaders(request.headers); !valid) {
    return Fail(RequestError(method, request.url, valid.error()));
  }
  auto control = std::make_shared<CallControl>(request.deadline, request.context);
  control->PollReceives(poll_receives_);
  if (auto stop = control->StopCause()) {
    return Fail(RequestError(method, request.url, *stop, StopKind(*control)));
  }

  bool left_first_origin = false;
  const bool had_credentials = HasCredentials(request);
  Result<Origin> origin = *first_origin;
  for (int redirects = 0;;) {
    if (!origin) return Fail(RequestError(method, request.url, origin.error()));
    // Once away from the first origin the secrets stay behind, also on the way back.
    if (*origin != *first_origin) left_first_origin = true;
    if (left_first_origin) DropCredentials(request);

    auto response = RoundTrip(request, *origin, control);
    if (!response) {
      // After a redirect the first request did reach its server, which may have acted
      // on it: a hop that sent nothing does not make the call one that sent nothing.
      const ErrorKind kind = response.error().Kind();
      const bool sent_nothing =
          kind == ErrorKind::kConnectionRefused || kind == ErrorKind::kHostUnreachable ||
          kind == ErrorKind::kNameNotResolved || kind == ErrorKind::kTlsFailure;
      return Fail(RequestError(method, request.url, response.error().Error(),
                               redirects > 0 && sent_nothing ? ErrorKind::kAnswerLost : kind));
    }
    const int status = (*response)->StatusCode();
    auto next =
        NextRequest(request, status,
                    IsRedirectStatus(status) ? (*response)->HeaderValue("Location") : std::nullopt);
    // A Location that is no address breaks the answer.
    if (!next) {
      return Fail(
          RequestError(method, request.url, next.error().Error(), ErrorKind::kProtocolError));
    }
    if (!*next) {
      auto& answer = static_cast<PooledResponse&>(**response);
      answer.NameExchange(method, request.url);
      if (left_first_origin && had_credentials) answer.MarkCredentialsLeftBehind();
      return response;
    }
    if (++redirects > kMaxRedirects) {
      return Fail(RequestError(method, (*next)->url,
                               "stopped after " + std::to_string(kMaxRedirects) + " redirects"));
    }
    response->reset();
    request = std::move(**next);
    origin = OriginOf(request.url);
  }
}

Result<std::unique_ptr<Response>> PooledHttpClient::RoundTrip(
    const Request& request, const Origin& origin, const std::shared_ptr<CallControl>& control) {
  const auto proxy = proxies_.ProxyFor(origin);
  if (!proxy) return std::unexpected(proxy.error());
  std::shared_ptr<TlsContext> tls;
  if (origin.scheme == "https") {
    auto made = Tls();
    if (!made) return std::unexpected(made.error());
    tls = *made;
  }
  HeadForm form;
  if (*proxy && origin.scheme == "http") {
    form.absolute_target = true;
    form.proxy_authorization = (*proxy)->authorization;
  }
  PoolKey key;
  key.Append(origin.scheme).Append("://");
  origin.AppendHostPort([&key](std::string_view piece) { key.Append(piece); });
  if (*proxy) key.Append(" via ").Append((*proxy)->Key());

  auto connection = pool_->Take(key.View());
  bool reused = connection != nullptr;
  for (;;) {
    if (!connection) {
      auto dialed = WireConnection::Dial(origin, *proxy, tls, *control, false, lookup_);
      if (!dialed) return std::unexpected(dialed.error());
      connection = std::move(*dialed);
      if (connections_opened_) connections_opened_->fetch_add(1, std::memory_order_relaxed);
    }
    // A reused connection may have been closed by the server just now. When its socket
    // refused the very first byte, the server cannot have seen the request: it goes
    // once more on a new connection. Once a byte left, a write the system took says
    // nothing of what the server read, so a lost answer fails the call.
    if (auto sent = connection->Send(request, form, *control); !sent) {
      if (reused && sent.error().may_resend && !control->StopCause()) {
        connection.reset();
        reused = false;
        continue;
      }
      if (!sent.error().answer_may_wait) return std::unexpected(sent.error().cause);
      // Whatever arrived before the connection broke is read without waiting long: a
      // peer that closed leaves nothing to wait for.
      auto early = connection->ReadHead(request.method == "HEAD", *control);
      if (!early) return std::unexpected(sent.error().cause);
      return std::unique_ptr<Response>(
          std::make_unique<PooledResponse>(std::move(*early), std::move(connection), control, pool_,
                                           key.View(), answer_body_limit_));
    }
    auto head = connection->ReadHead(request.method == "HEAD", *control);
    if (!head) return std::unexpected(head.error().cause);
    return std::unique_ptr<Response>(std::make_unique<PooledResponse>(
        std::move(*head), std::move(connection), control, pool_, key.View(), answer_body_limit_));
  }
}

}  // namespace

std::shared_ptr<HttpClient> MakeHttpClient() { return MakeHttpClient(HttpClientOptions{}); }

std::shared_ptr<HttpClient> MakeHttpClient(HttpClientOptions options) {
  return std::make_shared<PooledHttpClient>(options);
}

}  // namespace clarid::http
