#include <clarid/restclient/transport/transport.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <span>
#include <sstream>

#include <clarid/core/quote.hpp>
#include "core/internal/ascii.hpp"
#include "core/internal/process_environment.hpp"
#include "core/internal/steady_time.hpp"
#include "restclient/http/internal/credential_headers.hpp"
#include "restclient/transport/internal/encoded_body.hpp"
#include "restclient/transport/internal/media_type.hpp"
#include "restclient/transport/internal/multipart_body.hpp"
#include "restclient/transport/internal/request_path.hpp"

namespace clarid {
using namespace core_internal;
}
namespace clarid::transport {
using namespace transport_internal;
}

namespace clarid::transport {
namespace {

constexpr std::string_view kMask = "********";

// The transport's list holds strings, an operation's views of its descriptor.
template <class List>
std::string selectScheme(const List& schemes) {
  // The first scheme wins unless "https" stands later in the list: {"http", "https"} gives
  // "https", {"ws", "http"} gives "ws". An empty list gives an empty string, which PickScheme
  // takes as no choice.
  if (std::ranges::empty(schemes)) return "";
  if (*std::ranges::begin(schemes) != "https" && std::ranges::size(schemes) > 1 &&
      std::ranges::find(schemes, "https") != std::ranges::end(schemes)) {
    return "https";
  }
  return std::string(*std::ranges::begin(schemes));
}

// Empty entries are skipped, so {"", "text/plain"} gives "text/plain"; with nothing usable the
// type is JSON. The result views the caller's strings or a constant.
std::string_view mediaTypeOf(std::span<const std::string_view> types) {
  for (const auto& type : types) {
    if (!type.empty()) return type;
  }
  return kJSONMime;
}

std::chrono::steady_clock::time_point deadlineAfter(std::chrono::nanoseconds timeout) {
  return SaturatingLater(std::chrono::steady_clock::now(), timeout);
}

// Standard error as an ostream, made at its first use: a program that never writes a
// diagnostic does not pay for the set-up of iostreams and the C++ locale.
class StandardErrorBuffer final : public std::streambuf {
 protected:
  // No put area is ever set up, so single characters arrive here and go straight to the
  // descriptor; nothing waits for a flush.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    std::streamsize written = 0;
    while (written < size) {
      const ssize_t n =
          ::write(STDERR_FILENO, text + written, static_cast<std::size_t>(size - written));
      // A signal may interrupt the write before any byte is out, in which case it is repeated.
      // Partial writes continue from where they stopped, and other failures end the loop with the
      // count so far.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += n;
    }
    return written;
  }
};

std::ostream& standardError() {
  static StandardErrorBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

// A user's password travels in a JSON body as the "pass" member (a new user, a new
// password): its value is masked as the credential headers are. Our encoder writes the
// member as "pass":"..." with every quote inside escaped.
std::string maskedPasswords(std::string body) {
  static constexpr std::string_view kMember = R"("pass":")";
  for (std::size_t at = body.find(kMember); at != std::string::npos; at = body.find(kMember, at)) {
    const std::size_t value = at + kMember.size();
    std::size_t end = value;
    while (end < body.size() && body[end] != '"') end += body[end] == '\\' ? 2 : 1;
    body.replace(value, std::min(end, body.size()) - value, kMask);
    at = value + kMask.size();
  }
  return body;
}

std::string renderRequest(const http::Request& request) {
  std::ostringstream out;
  out << request.method << ' ' << request.url.target << " HTTP/1.1\r\n";
  out << "Host: " << request.url.host << "\r\n";
  for (const auto& [name, value] : request.headers) {
    out << name << ": " << (http_internal::IsCredentialHeader(name) ? kMask : value) << "\r\n";
  }
  out << "\r\n";
  if (request.body && request.body->stream) {
    out << "[streamed body]";
  } else if (request.body) {
    std::string body;
    body.reserve(request.body->Size());
    for (const std::string_view piece : request.body->pieces) body += piece;
    out << maskedPasswords(std::move(body));
  }
  return out.str();
}

// Reads until the source reports zero bytes. On an error the part already collected is dropped.
Result<std::string> readAll(ByteSource& source) {
  std::string out;
  char buffer[16 * 1024];
  while (true) {
    auto n = source.Read(buffer);
    if (!n) return Fail(n.error());
    if (*n == 0) return out;
    out.append(buffer, *n);
  }
}

std::string renderResponse(const http::Response& response, std::string_view body) {
  std::ostringstream out;
  out << "HTTP/1.1 " << response.StatusText() << "\r\n";
  for (const auto& [name, value] : response.Headers()) out << name << ": " << value << "\r\n";
  out << "\r\n" << body;
  return out.str();
}

}  // namespace

// The transport's own list has priority: {"http"} there beats {"https"} in the operation. Plain
// "http" is used when neither list yields a scheme.
std::string PickScheme(const std::vector<std::string>& transport_schemes,
                       std::span<const std::string_view> operation_schemes) {
  if (auto scheme = selectScheme(transport_schemes); !scheme.empty()) return scheme;
  if (auto scheme = selectScheme(operation_schemes); !scheme.empty()) return scheme;
  return "http";
}

struct Transport::Prepared {
  http::Request request;
  // Kept beside the request because an operation with a context leaves the request's deadline
  // unset, and OpenWebSocket still needs the limit.
  std::chrono::nanoseconds timeout;
};

// The headers a body sets, each in place of the caller's of that name.
struct Transport::BodyHeaders {
  std::optional<std::string> content_length;
  std::optional<std::string> content_type;

  // The caller's headers and these, by name in byte order, as a map of both would hold them.
  std::vector<http::Header> MergedWith(std::map<std::string, std::vector<std::string>> headers) {
    // In byte order: "Content-Length" sorts before "Content-Type".
    std::array<http::Header, 2> added;
    std::size_t count = 0;
    if (content_length) added[count++] = {"Content-Length", std::move(*content_length)};
    if (content_type) added[count++] = {"Content-Type", std::move(*content_type)};
    std::vector<http::Header> out;
    out.reserve(headers.size() + count);
    auto next = added.begin();
    const auto last = added.begin() + static_cast<std::ptrdiff_t>(count);
    for (auto& [name, values] : headers) {
      while (next != last && next->first < name) out.push_back(std::move(*next++));
      if (next != last && next->first == name) {
        out.push_back(std::move(*next++));
        continue;
      }
      for (auto& value : values) out.emplace_back(name, std::move(value));
    }
    while (next != last) out.push_back(std::move(*next++));
    return out;
  }
};

struct Transport::LogSink {
  std::mutex mutex;
  std::function<void(std::string_view)> write;

  void operator()(std::string_view text) {
    std::lock_guard lock(mutex);
    write(text);
  }
};

namespace {

void writeLine(std::ostream& out, std::string_view text) {
  out << text << '\n';
  out.flush();
}

}  // namespace

Transport::Transport(std::string host, std::string base_path, std::vector<std::string> schemes,
                     std::shared_ptr<http::HttpClient> client, TransportOptions options)
    : host_(std::move(host)),
      base_path_(std::move(base_path)),
      schemes_(std::move(schemes)),
      debug_(false),
      formats_(DefaultFormats()),
      consumers_(DefaultConsumers()),
      producers_(DefaultProducers()),
      log_(std::make_shared<LogSink>()),
      make_client_(std::move(options.make_client)),
      client_(std::move(client)) {
  if (base_path_.empty() || base_path_.front() != '/') base_path_ = "/" + base_path_;
  const std::function<std::optional<std::string>(std::string_view)> getenv =
      options.getenv ? std::move(options.getenv) : ProcessEnvironment;
  auto set = [&getenv](std::string_view name) {
    const auto value = getenv(name);
    return value && !value->empty();
  };
  debug_ = set("DEBUG") || set("CLARID_DEBUG");
  // Standard error's stream is made at the first entry, not with the transport.
  log_->write = options.log ? std::move(options.log)
                            : [](std::string_view text) { writeLine(standardError(), text); };
  if (!make_client_) make_client_ = [] { return http::MakeHttpClient(); };
}

void Transport::SetDiagnostics(std::ostream& out) {
  log_->write = [&out](std::string_view text) { writeLine(out, text); };
}

Result<Transport::Prepared> Transport::Prepare(const ClientOperation& operation) const {
  auto builder = Build(operation);
  if (!builder) return Fail(builder.error());
  Prepared prepared;
  http::Request& request = prepared.request;
  request.method = builder->Method();
  BodyHeaders body_headers;
  if (auto written =
          WriteBody(*builder, mediaTypeOf(operation.ConsumesMediaTypes), body_headers, request);
      !written) {
    return Fail(written.error());
  }
  request.headers = body_headers.MergedWith(builder->TakeHeaders());
  request.url = TargetFor(operation, *builder);
  prepared.timeout = builder->Timeout();
  if (operation.Context) {
    request.context = operation.Context;
  } else {
    request.deadline = deadlineAfter(prepared.timeout);
  }
  return prepared;
}

// The operation's parameters and credentials, written into a request under construction.
Result<RequestBuilder> Transport::Build(const ClientOperation& operation) const {
  RequestBuilder builder(std::string(operation.PathPattern), std::string(operation.Method),
                         kDefaultTimeout);
  builder.SetHeaderParam("Accept", RequestBuilder::Values(operation.ProducesMediaTypes.begin(),
                                                          operation.ProducesMediaTypes.end()));
  if (operation.Params) {
    if (auto written = operation.Params->WriteToRequest(builder, *formats_); !written) {
      return Fail(written.error());
    }
  }
  if (operation.AuthInfo) {
    if (auto written = operation.AuthInfo->AuthenticateRequest(builder, *formats_); !written) {
      return Fail(written.error());
    }
  }
  return builder;
}

// One body of four: a multipart form (with files, or asked for), a URL-encoded form, the
// encoded body parameter, or none, which a method that carries a body declares as empty.
Status Transport::WriteBody(const RequestBuilder& builder, std::string_view media_type,
                            BodyHeaders& headers, http::Request& request) const {
  if (!builder.FileFields().empty() ||
      (!builder.FormFields().empty() && media_type == kMultipartFormMime)) {
    auto body = std::make_shared<MultipartBody>(
        RandomBoundary(), builder.FormFields(), builder.FileFields(),
        [log = log_](std::string_view line) { (*log)(line); });
    headers.content_type = std::string(kMultipartFormMime) + "; boundary=" + body->Boundary();
    request.body = http::Body::Streamed(std::move(body));
    return {};
  }
  if (!builder.FormFields().empty()) {
    std::string form = EncodeQuery(builder.FormFields());
    headers.content_type = "application/x-www-form-urlencoded";
    headers.content_length = std::to_string(form.size());
    request.body = http::Body::Text(std::move(form));
    return {};
  }
  if (builder.Body()) {
    const auto producer = producers_.find(media_type);
    if (producer == producers_.end()) return Fail("no producer: " + Quote(media_type));
    auto produced = producer->second->ProducePieces(*builder.Body());
    if (!produced) return Fail(produced.error());
    request.body = EncodedBody(std::move(*produced), builder.Body());
    headers.content_type = std::string(media_type);
    headers.content_length = std::to_string(request.body->Size());
    return {};
  }
  const std::string method = AsciiUpper(request.method);
  if ((method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE") &&
      !builder.Headers().contains("Content-Type")) {
    headers.content_type = std::string(media_type);
  }
  if (method == "POST" || method == "PUT") {
    headers.content_length = "0";
    request.body = http::Body();
  }
  return {};
}

http::RequestUrl Transport::TargetFor(const ClientOperation& operation,
                                      const RequestBuilder& builder) const {
  http::RequestUrl url;
  url.scheme = PickScheme(schemes_, operation.Schemes);
  url.host = host_;
  url.target = BuildRequestPath(base_path_, builder.PathPattern(), builder.PathParams());
  if (const std::string query = EncodeQuery(builder.Query()); !query.empty()) {
    url.target += "?" + query;
  }
  return url;
}

http::HttpClient& Transport::ClientFor(const ClientOperation& operation) const {
  if (operation.Client) return *operation.Client;
  std::call_once(client_once_, [this] {
    if (!client_) client_ = make_client_();
  });
  return *client_;
}

void Transport::Log(std::string_view text) const { (*log_)(text); }

Status Transport::Submit(const ClientOperation& operation) const {
  return Submit(operation, [&operation](ClientResponse& response, const Consumer& consumer) {
    return operation.Reader ? operation.Reader(response, consumer) : Status{};
  });
}

Result<Transport::Answer> Transport::Exchange(const ClientOperation& operation) const {
  auto prepared = Prepare(operation);
  if (!prepared) return Fail(prepared.error());
  http::HttpClient& client = ClientFor(operation);
  if (debug_) Log(renderRequest(prepared->request));

  auto response = client.Do(std::move(prepared->request));
  if (!response) return Fail(response.error());
  Answer answer;
  // The response moves into the answer before Ready examines it, so both leave together, along
  // with any body that was dumped.
  answer.response = std::move(*response);
  if (auto ready = Ready(*answer.response, answer); !ready) return Fail(ready.error());
  return answer;
}

Result<std::unique_ptr<http::WebSocket>> Transport::OpenWebSocket(
    const ClientOperation& operation, std::chrono::nanoseconds idle_timeout) const {
  auto prepared = Prepare(operation);
  if (!prepared) return Fail(prepared.error());
  // Set even when the operation has a context, unlike for ordinary requests.
  prepared->request.deadline = deadlineAfter(prepared->timeout);
  http::HttpClient& client = ClientFor(operation);
  if (debug_) Log(renderRequest(prepared->request));

  auto upgrade = client.Upgrade(std::move(prepared->request), idle_timeout);
  if (!upgrade) return Fail(upgrade.error());
  if (upgrade->socket) return std::move(upgrade->socket);
  // The operation's reader sees the refusal first, so an error it makes of the answer is returned
  // in place of the general message below.
  if (auto read = Consume(operation, *upgrade->refusal); !read) return Fail(read.error());
  return Fail("the upgrade to a WebSocket was refused: " + upgrade->refusal->StatusText());
}

// The answer's media type picks the consumer; the debug dump reads the body first.
Status Transport::Ready(http::Response& response, Answer& answer) const {
  if (debug_) {
    auto body = readAll(response.Body());
    if (!body) return Fail(body.error());
    Log(renderResponse(response, *body));
    answer.dumped_body.emplace(std::move(*body));
  }

  const std::string* content_type_header = FindIgnoringCase(response.Headers(), "Content-Type");
  std::string_view content_type;
  if (content_type_header) content_type = *content_type_header;
  if (content_type.empty()) content_type = kJSONMime;
  // The usual answer names the JSON type exactly, which is its own parsed form.
  std::string_view media_type = kJSONMime;
  Result<std::string> parsed;
  if (content_type != kJSONMime) {
    parsed = ParseMediaType(content_type);
    if (!parsed) return Fail("parse content type: " + parsed.error().Error());
    media_type = *parsed;
  }
  auto consumer = consumers_.find(media_type);
  if (consumer == consumers_.end()) consumer = consumers_.find("*/*");
  if (consumer == consumers_.end()) return Fail("no consumer: " + Quote(content_type));
  answer.consumer = consumer->second.get();
  return {};
}

// The operation's reader takes the answer and its consumer.
Status Transport::Consume(const ClientOperation& operation, http::Response& response) const {
  Answer answer;
  if (auto ready = Ready(response, answer); !ready) return Fail(ready.error());
  // The reader gets a pointer to the dumped text, if there is one, and so must finish with it
  // before this call returns.
  ClientResponse raw(response, answer.dumped_body ? &*answer.dumped_body : nullptr);
  // Without a reader the call succeeds, but only after Ready has found a consumer for the answer's
  // type.
  if (!operation.Reader) return {};
  return operation.Reader(raw, *answer.consumer);
}

}  // namespace clarid::transport
