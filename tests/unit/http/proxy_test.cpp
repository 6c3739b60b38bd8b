// Requests through a small HTTP proxy on loopback: the absolute URL for http, a
// CONNECT tunnel for https, the credentials from the proxy address, and no_proxy.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


#include "cli/build_stamps.hpp"
#include "exchange_support.hpp"
#include "support/loopback_server.hpp"
#include "support/test_authority.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

// Copies bytes both ways until one side closes or both stay silent for 10 seconds.
void Relay(int a, int b) {
  char chunk[16384];
  for (;;) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (::poll(fds, 2, 10000) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::recv(fds[i].fd, chunk, sizeof chunk, 0);
      if (n <= 0 || ::send(fds[1 - i].fd, chunk, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
        return;
      }
    }
  }
}

int ConnectToLoopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Answers plain requests itself, naming the target it got; tunnels CONNECT to the
// loopback port asked for. Its server records each request.
class TestProxy {
 public:
  TestProxy()
      : server_([this](ServerConnection& connection) {
          while (auto request = connection.ReadRequest()) {
            if (request->method != "CONNECT") {
              connection.Write(Reply(200, "via proxy " + request->target));
              continue;
            }
            const auto colon = request->target.rfind(':');
            const int upstream = ConnectToLoopback(
                static_cast<std::uint16_t>(std::stoi(request->target.substr(colon + 1))));
            if (upstream < 0) {
              connection.Write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
              return;
            }
            connection.Write("HTTP/1.1 200 Connection established\r\n\r\n");
            Relay(connection.Fd(), upstream);
            ::close(upstream);
            return;
          }
        }) {}

  std::string Address() const { return "http://" + server_.Authority(); }
  std::vector<std::string> Heads() const {
    std::vector<std::string> heads;
    for (const RecordedRequest& request : server_.Requests()) heads.push_back(request.head);
    return heads;
  }

 private:
  LoopbackServer server_;
};

LoopbackServer::Handler Direct() {
  return Answering(
      [](const RecordedRequest& request) { return Reply(200, "direct " + request.target); });
}

TEST(ProxyTest, HttpRequestGoesToTheProxyWithTheAbsoluteUrl) {
  TestProxy proxy;
  LoopbackServer origin(Direct());
  auto client = MakeHttpClient(WithEnvironment({{"http_proxy", proxy.Address()}}));
  for (int call = 0; call < 2; ++call) {
    auto response = client->Do(
        MakeRequest("POST", origin.Authority(), "/message", {{"Content-Length", "0"}}, ""));
    ASSERT_TRUE(response) << response.error().Error();
    EXPECT_EQ(ReadAll(**response).value_or("?"), "via proxy " + origin.Url("/message"));
  }
  const auto heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0], "POST " + origin.Url("/message") +
                          " HTTP/1.1\r\nHost: " + origin.Authority() + "\r\nUser-Agent: clarid/" +
                          std::string(cli::Version) + "\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(origin.Accepted(), 0);
}

TEST(ProxyTest, CredentialsInTheProxyAddressAreSent) {
  TestProxy proxy;
  LoopbackServer origin(Direct());
  const std::string address = "http://user:pw@" + proxy.Address().substr(7);
  auto client = MakeHttpClient(WithEnvironment({{"HTTP_PROXY", address}}));
  auto response = client->Do(MakeRequest("GET", origin.Authority(), "/"));
  ASSERT_TRUE(response) << response.error().Error();
  const auto heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_NE(heads[0].find("\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\n"), std::string::npos);
}

TEST(ProxyTest, NoProxyExcludesTheHost) {
  TestProxy proxy;
  LoopbackServer origin(Direct());
  auto client = MakeHttpClient(
      WithEnvironment({{"http_proxy", proxy.Address()}, {"no_proxy", "example.com,127.0.0.1"}}));
  auto response = client->Do(MakeRequest("GET", origin.Authority(), "/version"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ(ReadAll(**response).value_or("?"), "direct /version");
  EXPECT_TRUE(proxy.Heads().empty());
}

TEST(ProxyTest, UnreachableProxyIsNamedInTheError) {
  LoopbackServer origin(Direct());
  std::string closed_address;  // a proxy address on which nothing listens any more
  {
    TestProxy closed;
    closed_address = closed.Address();
  }
  auto client = MakeHttpClient(WithEnvironment({{"http_proxy", closed_address}}));
  const auto response = client->Do(MakeRequest("GET", origin.Authority(), "/"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().Error(),
            "Get \"" + origin.Url("/") + "\": proxyconnect: connection refused");
}

TEST(ProxyTest, HttpsGoesThroughAConnectTunnel) {
  TestAuthority test_authority;
  if (!test_authority.Ok()) GTEST_SKIP() << "the openssl command could not make certificates";
  auto tls = ServerTls(test_authority.Certificate("localhost"), test_authority.Key("localhost"));
  LoopbackServer origin(Direct(), {.tls = tls.get()});
  TestProxy proxy;
  const std::string address = "http://user:pw@" + proxy.Address().substr(7);
  auto client = MakeHttpClient(
      WithEnvironment({{"https_proxy", address}, {"SSL_CERT_FILE", test_authority.CaFile()}}));
  const std::string authority = "localhost:" + std::to_string(origin.Port());
  auto response = client->Do(MakeRequest("GET", authority, "/version", {}, std::nullopt, "https"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ(ReadAll(**response).value_or("?"), "direct /version");
  const auto heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0], "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority +
                          "\r\nUser-Agent: clarid/" + std::string(cli::Version) +
                          "\r\nProxy-Authorization: Basic "
                          "dXNlcjpwdw==\r\n\r\n");
}

}  // namespace
}  // namespace clarid::http
