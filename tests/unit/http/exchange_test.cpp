// One exchange against a loopback server: the bytes on the wire, bodies read piece
// by piece, and the errors of broken answers and refused requests.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <tuple>

#include <clarid/core/byte_stream.hpp>
#include "cli/build_stamps.hpp"
#include "exchange_support.hpp"
#include "support/closed_port.hpp"
#include "support/loopback_server.hpp"
#include "support/test_authority.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

// Each call builds a new client, so a test that needs a connection to be reused must keep one
// client. The empty map keeps the variables of the machine running the tests out of the result.
std::shared_ptr<HttpClient> Client() { return MakeHttpClient(WithEnvironment({})); }

TEST(ExchangeTest, SendsExactRequestBytesAndReturnsTheAnswer) {
  // The handler fills the string while the test body reads it later, so both sides take the lock.
  std::mutex mutex;
  std::string received;
  LoopbackServer server(Answering([&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    received = request.head + request.body;
    return Reply(200, "{\"id\":1}", {"Content-Type: application/json", "X-Extra: a"});
  }));
  auto response = Client()->Do(MakeRequest("POST", server.Authority(), "/message?x=1",
                                           {{"Accept", "application/json"},
                                            {"Content-Type", "application/json"},
                                            {"X-Clarid-Key", "token"},
                                            {"Content-Length", "3"}},
                                           "{}\n"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ((*response)->StatusCode(), 200);
  EXPECT_EQ((*response)->StatusText(), "200 OK");
  EXPECT_EQ((*response)->HeaderValue("content-type"), "application/json");
  EXPECT_EQ((*response)->HeaderValue("X-Extra"), "a");
  // On a failed read value_or gives "?", which shows up as a mismatch instead of reading a value
  // that is not there.
  EXPECT_EQ(ReadAll(**response).value_or("?"), "{\"id\":1}");
  std::lock_guard lock(mutex);
  // Host and User-Agent come first, then the caller's headers in the order given. The length of 3
  // is the caller's own and matches the body: two braces and a newline.
  EXPECT_EQ(received, "POST /message?x=1 HTTP/1.1\r\nHost: " + server.Authority() +
                          "\r\nUser-Agent: clarid/" + std::string(cli::Version) +
                          "\r\nAccept: application/json\r\n"
                          "Content-Type: application/json\r\nX-Clarid-Key: token\r\n"
                          "Content-Length: 3\r\n\r\n{}\n");
}

TEST(ExchangeTest, StreamedBodyGoesOutChunked) {
  std::mutex mutex;
  std::string received;
  LoopbackServer server(Answering([&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    // Header and body are joined by a bar so that one comparison checks both. The body recorded is
    // the content without chunk framing, as it must equal the image.
    received = request.Header("Transfer-Encoding").value_or("") + "|" + request.body;
    return Reply(200, "");
  }));
  auto request = MakeRequest("POST", server.Authority(), "/application/1/image");
  const std::string image(40000, 'i');
  // A streamed body states no length up front and the request carries no Content-Length, so the
  // end has to be marked by chunking.
  request.body = Body::Streamed(std::make_shared<StringSource>(image));
  auto response = Client()->Do(std::move(request));
  ASSERT_TRUE(response) << response.error().Error();
  std::lock_guard lock(mutex);
  EXPECT_EQ(received, "chunked|" + image);
}

// A body in pieces, a run lent from memory the body keeps among them, goes out on the
// wire in order behind the head, with the whole length.
TEST(ExchangeTest, LentRunsGoOutInPlace) {
  std::mutex mutex;
  std::string received;
  LoopbackServer server(Answering([&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    received = request.Header("Content-Length").value_or("") + "|" + request.body;
    return Reply(200, "");
  }));
  const auto text = std::make_shared<const std::string>(300000, 't');
  auto request = MakeRequest("POST", server.Authority(), "/message");
  // The middle piece points into the shared string instead of copying it. The second member holds
  // a share of that string, so the memory stays valid while the request is sent.
  request.body = Body{{"{\"message\":\"", *text, "\"}\n"}, text, nullptr};
  auto response = Client()->Do(std::move(request));
  ASSERT_TRUE(response) << response.error().Error();
  std::lock_guard lock(mutex);
  // The 15 is the JSON around the text: 12 bytes before it and 3 after, counting the newline. The
  // expected length is thus 300015.
  EXPECT_EQ(received, std::to_string(text->size() + 15) + "|{\"message\":\"" + *text + "\"}\n");
}

// An empty error selects the success path, where the body is compared; otherwise the body field is
// not looked at.
struct BodyCase {
  std::string name;
  std::string answer;  // sent whole, then the server closes
  std::string body;    // expected body, or
  std::string error;   // the expected error of the read
};

// The same answers over a plain connection and over TLS: the two read by different
// paths (the direct receive and the event loop), so both must see every case.
enum class Wire { kPlain, kTls };

std::string WireName(Wire wire) { return wire == Wire::kPlain ? "Plain" : "Tls"; }

// A loopback server behind `Wire`, and a client that trusts it.
class OverWire {
 public:
  OverWire(Wire wire, LoopbackServer::Handler handler) {
    if (wire == Wire::kTls) {
      tls_ = ServerTls(Certificates().Certificate("localhost"), Certificates().Key("localhost"));
      scheme_ = "https";
    }
    // On the plain wire the pointer is null and the server speaks plain HTTP. For TLS the context
    // has to be made before this line, as the server receives only a raw pointer.
    server_.emplace(std::move(handler), LoopbackServer::Options{.tls = tls_.get()});
    // The client trusts the test authority through SSL_CERT_FILE. The variable is set on both
    // wires, so even plain cases need the certificates.
    client_ = MakeHttpClient(WithEnvironment({{"SSL_CERT_FILE", Certificates().CaFile()}}));
  }

  // Made once for all cases; the localhost certificate holds 127.0.0.1 too.
  static TestAuthority& Certificates() {
    static auto* certificates = new TestAuthority();
    return *certificates;
  }

  Result<std::unique_ptr<Response>> Do(std::string method, std::string target) {
    return client_->Do(MakeRequest(std::move(method), server_->Authority(), std::move(target), {},
                                   std::nullopt, scheme_));
  }
  std::string Url(std::string_view target) const {
    return scheme_ + "://" + server_->Authority() + std::string(target);
  }

 private:
  // Declared before the server, so it is destroyed after it; the server holds a raw pointer to
  // this context and must not outlive it.
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls_{nullptr, &SSL_CTX_free};
  std::string scheme_ = "http";
  std::optional<LoopbackServer> server_;
  std::shared_ptr<HttpClient> client_;
};

// Crosses a list of cases with both wires. The case type needs a name member of letters, digits or
// underscores, because Name joins it to the wire's name, as in PlainChunked or TlsChunked.
template <class Case>
class OverWireTest : public ::testing::TestWithParam<std::tuple<Wire, Case>> {
 public:
  void SetUp() override {
    // Plain cases are skipped too, since the OverWire constructor asks for the CA file whatever
    // the wire. A skip in SetUp keeps the test body from running.
    if (!OverWire::Certificates().Ok()) {
      GTEST_SKIP() << "the openssl command could not make certificates";
    }
  }
  static std::string Name(const ::testing::TestParamInfo<std::tuple<Wire, Case>>& info) {
    return WireName(std::get<0>(info.param)) + std::get<1>(info.param).name;
  }
};

class BodyTest : public OverWireTest<BodyCase> {};

TEST_P(BodyTest, ReadsPieceByPiece) {
  const auto& [wire, c] = GetParam();
  // Returning after the write closes the connection. That close ends the body of the case without
  // a length and cuts the short ones off.
  OverWire server(wire, [&](ServerConnection& connection) {
    if (connection.ReadRequest()) connection.Write(c.answer);
  });
  auto response = server.Do("GET", "/");
  ASSERT_TRUE(response) << response.error().Error();
  // Pieces of 3 are smaller than the bodies, so "hello world" with its 11 bytes takes at least
  // four reads and crosses chunk borders.
  const auto body = ReadAll(**response, 3);
  if (c.error.empty()) {
    ASSERT_TRUE(body) << body.error().Error();
    EXPECT_EQ(*body, c.body);
  } else {
    ASSERT_FALSE(body);
    // A body that fails half way names the exchange, like a failure before the answer.
    EXPECT_EQ(body.error().Error(), "Get \"" + server.Url("/") + "\": " + c.error);
  }
}

// Six answers on two wires make twelve tests. The chunked answer holds chunks of 5, 1 and 5 bytes,
// with an extension and a trailer that must not show up in the body. The two cut cases deliver 5
// of 20 and 4 of 9 bytes, so the head is accepted and only the read fails.
INSTANTIATE_TEST_SUITE_P(
    Answers, BodyTest,
    ::testing::Combine(
        ::testing::Values(Wire::kPlain, Wire::kTls),
        ::testing::Values(
            BodyCase{"ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world",
                     "hello world", ""},
            BodyCase{"Chunked",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "5\r\nhello\r\n1;ext=1\r\n \r\n5\r\nworld\r\n0\r\nTrailer: x\r\n\r\n",
                     "hello world", ""},
            BodyCase{"UntilClose", "HTTP/1.0 200 OK\r\n\r\nuntil the end", "until the end", ""},
            BodyCase{"Empty", "HTTP/1.1 204 No Content\r\n\r\n", "", ""},
            BodyCase{"LengthCutShort", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nshort", "",
                     "unexpected EOF"},
            BodyCase{"ChunkCutShort",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhalf", "",
                     "unexpected EOF"})),
    BodyTest::Name);

struct FailureCase {
  std::string name;
  std::string answer;  // what the server sends before closing
  std::string cause;
};

class BrokenAnswerTest : public OverWireTest<FailureCase> {};

TEST_P(BrokenAnswerTest, FailsWithMethodUrlAndCause) {
  const auto& [wire, c] = GetParam();
  OverWire server(wire, [&](ServerConnection& connection) {
    if (connection.ReadRequest()) connection.Write(c.answer);
  });
  // Here the call itself fails, unlike the cut bodies above, because no complete and valid head
  // arrives.
  const auto response = server.Do("POST", "/message");
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().Error(), "Post \"" + server.Url("/message") + "\": " + c.cause);
}

// A close before the first byte reads as "EOF", one in the middle of the head as "unexpected EOF".
// The huge head carries 1100000 bytes in one field, more than the 1048576 allowed.
INSTANTIATE_TEST_SUITE_P(
    Answers, BrokenAnswerTest,
    ::testing::Combine(
        ::testing::Values(Wire::kPlain, Wire::kTls),
        ::testing::Values(
            FailureCase{"ClosedWithoutAnswer", "", "EOF"},
            FailureCase{"HeadCutShort", "HTTP/1.1 200 OK\r\nContent-", "unexpected EOF"},
            FailureCase{"HugeHead",
                        "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1100000, 'b') + "\r\n\r\n",
                        "server response headers exceeded 1048576 bytes"},
            FailureCase{"NotHttp", "SSH-2.0-OpenSSH\r\n\r\n",
                        "malformed HTTP response: bad version"})),
    BrokenAnswerTest::Name);

TEST(ExchangeTest, RefusedConnectionSaysSo) {
  // Nothing listens on this port, so the connect is refused at once and the error carries no
  // system call or address beyond the URL.
  const std::string authority = "127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  const auto response = Client()->Do(MakeRequest("POST", authority, "/message"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().Error(),
            "Post \"http://" + authority + "/message\": connection refused");
}

struct LimitCase {
  std::string name;
  std::string answer;  // sent whole, then the server closes
  bool too_large;
};

class BodyLimitTest : public ::testing::TestWithParam<LimitCase> {};

// A body of up to the limit reads whole; one byte more fails the read with the limit named.
TEST_P(BodyLimitTest, BodyIsReadUpToTheLimit) {
  const auto& c = GetParam();
  LoopbackServer server([&](ServerConnection& connection) {
    if (connection.ReadRequest()) connection.Write(c.answer);
  });
  auto options = WithEnvironment({});
  options.answer_body_limit = 10;
  auto response = MakeHttpClient(options)->Do(MakeRequest("GET", server.Authority(), "/"));
  // The call succeeds even when Content-Length already announces 11 bytes; passing the limit is
  // reported by the body read.
  ASSERT_TRUE(response) << response.error().Error();
  // With pieces of 4 a body at the limit arrives over several reads, so the limit has to hold for
  // the running total and not for one read.
  const auto body = ReadAll(**response, 4);
  if (!c.too_large) {
    EXPECT_EQ(body.value_or("?"), "0123456789");
    return;
  }
  // The streamed value is evaluated only when the assertion fails, which is when the body does
  // hold a value.
  ASSERT_FALSE(body) << *body;
  EXPECT_EQ(body.error().Error(),
            "Get \"" + server.Url("/") + "\": server response body exceeded the limit of 10 bytes");
  // The kind lets a caller recognise this failure without comparing the text.
  EXPECT_EQ(body.error().Kind(), ErrorKind::kAnswerTooLarge);
}

// The chunked pairs sum to 6 + 4 = 10 and 6 + 5 = 11, so no single chunk passes the limit. The
// last case has no declared length at all, so only counting the bytes received can catch it.
INSTANTIATE_TEST_SUITE_P(
    Answers, BodyLimitTest,
    ::testing::Values(LimitCase{"LengthAtTheLimit",
                                "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", false},
                      LimitCase{"LengthPastTheLimit",
                                "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n0123456789A", true},
                      LimitCase{"ChunksAtTheLimit",
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "6\r\n012345\r\n4\r\n6789\r\n0\r\n\r\n",
                                false},
                      LimitCase{"ChunksPastTheLimit",
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "6\r\n012345\r\n5\r\n6789A\r\n0\r\n\r\n",
                                true},
                      LimitCase{"UntilClosePastTheLimit", "HTTP/1.0 200 OK\r\n\r\n0123456789A",
                                true}),
    [](const auto& info) { return info.param.name; });

// A server that answers 401 to the head of a request and closes without reading the
// body: the rest of the body meets a reset, and the answer that came first is the outcome.
TEST(ExchangeTest, EarlyAnswerToALargeBodyIsTheOutcome) {
  LoopbackServer server([](ServerConnection& connection) {
    // Only the head is read, so the answer goes out while the client still has body left to send.
    if (connection.ReadHead()) {
      connection.Write(Reply(401, "{\"error\":\"Unauthorized\"}", {"Connection: close"}));
    }
  });
  // 16 << 20 is 16777216 bytes, meant to be more than the socket buffers take, so that sending is
  // still under way when the server closes.
  const std::string large(16 << 20, 'm');
  for (const bool streamed : {false, true}) {
    auto request = MakeRequest("POST", server.Authority(), "/message");
    if (streamed) {
      request.body = Body::Streamed(std::make_shared<StringSource>(large));
    } else {
      // The text body comes with an explicit length and the streamed one without, so both ways of
      // sending meet the early close.
      request.headers.emplace_back("Content-Length", std::to_string(large.size()));
      request.body = Body::Text(large);
    }
    auto response = Client()->Do(std::move(request));
    ASSERT_TRUE(response) << (streamed ? "streamed: " : "") << response.error().Error();
    EXPECT_EQ((*response)->StatusCode(), 401);
    EXPECT_EQ(ReadAll(**response, 64).value_or("?"), "{\"error\":\"Unauthorized\"}");
  }
}

TEST(ExchangeTest, RefusesRequestsThatCannotBeSentBeforeConnecting) {
  LoopbackServer server(Answering([](const RecordedRequest&) { return Reply(200, ""); }));
  // The cases are an unknown scheme, an empty authority and a header value with a line break,
  // which would otherwise end its line and start a second header. That last error names the field
  // but leaves out its value, so a key does not end up in a message.
  const struct {
    Request request;
    std::string error;
  } cases[] = {
      {MakeRequest("POST", server.Authority(), "/message", {}, std::nullopt, "ftp"),
       "Post \"ftp://" + server.Authority() + "/message\": unsupported protocol scheme \"ftp\""},
      {MakeRequest("POST", "", "/message", {}, std::nullopt, "https"),
       "Post \"https:///message\": no Host in request URL"},
      {MakeRequest("POST", server.Authority(), "/message",
                   {{"X-Clarid-Key", "secret\r\nX-Injected: yes"}}),
       "Post \"" + server.Url("/message") + "\": invalid header field value for \"X-Clarid-Key\""},
  };
  for (const auto& c : cases) {
    const auto response = Client()->Do(c.request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().Error(), c.error);
  }
  // The server would have answered 200, so the count of zero shows that the checks ran before any
  // connection was opened.
  EXPECT_EQ(server.Accepted(), 0);
}

TEST(ExchangeTest, SpeaksToIpv6Loopback) {
  LoopbackServer server(Answering([](const RecordedRequest& request) {
                          // The Host header is sent back as the body, so the comparison below
                          // proves that the IPv6 authority arrived unchanged.
                          return Reply(200, request.Header("Host").value_or(""));
                        }),
                        {.ipv6 = true});
  // A machine without IPv6 cannot bind the address; the test is then skipped instead of failing.
  if (!server.Listening()) GTEST_SKIP() << "no IPv6 loopback here";
  auto response = Client()->Do(MakeRequest("GET", server.Authority(), "/version"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ(ReadAll(**response).value_or("?"), server.Authority());
}

TEST(ExchangeTest, HeadAnswerHasNoBodyDespiteItsLength) {
  LoopbackServer server([](ServerConnection& connection) {
    // The loop answers further requests on the same connection, which the reuse checked below
    // needs.
    while (auto request = connection.ReadRequest()) {
      connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    }
  });
  // One client serves both rounds; a new one for each would have no idle connection to reuse.
  auto client = Client();
  for (int i = 0; i < 2; ++i) {
    auto response = client->Do(MakeRequest("HEAD", server.Authority(), "/"));
    ASSERT_TRUE(response) << response.error().Error();
    // The server never sends the 100 bytes it announces. The read must end at once with an empty
    // body, since waiting for them would hold the exchange until its deadline.
    EXPECT_EQ(ReadAll(**response).value_or("?"), "");
  }
  // A single accepted connection shows that the first exchange counted as complete and its
  // connection was used again.
  EXPECT_EQ(server.Accepted(), 1);
}

}  // namespace
}  // namespace clarid::http
