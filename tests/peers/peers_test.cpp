// The library and the program behind real, independently written peers on loopback:
// nginx terminating TLS with the test authority's certificate in front of the stand-in
// server (with basic authentication, a deny, a keep-alive of one second, WebSocket
// pass-through and an answer whose last chunk comes 50 ms after its JSON), and tinyproxy
// with proxy authentication, through which https goes by CONNECT.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "harness/process.hpp"
#include "support/real_peers.hpp"
#include "support/test_authority.hpp"
#include "support/test_server.hpp"
#include "support/transport_world.hpp"
#include "support/websocket_peer.hpp"

namespace clarid {
namespace {

using namespace std::chrono_literals;
using e2e::Invocation;
using e2e::Process;
using testsupport::PeerSession;
namespace message = client::message;

constexpr const char* kClientToken = "CpeersTestTok01";
constexpr const char* kProxyUser = "clarid";
constexpr const char* kProxyPassword = "proxy-secret";

// TLS on `port`; on `plain_port` the held WebSocket alone.
std::string nginxServers(const testsupport::TestAuthority& authority, unsigned short port,
                         unsigned short plain_port, unsigned short server, unsigned short held) {
  const std::string upstream = "http://127.0.0.1:" + std::to_string(server);
  return "  keepalive_timeout 1s;\n"
         "  map $http_upgrade $connection_upgrade { default upgrade; '' ''; }\n"
         "  server {\n"
         "    listen 127.0.0.1:" +
         std::to_string(port) +
         " ssl;\n"
         "    ssl_certificate " +
         authority.Certificate("loopback") +
         ";\n"
         "    ssl_certificate_key " +
         authority.Key("loopback") +
         ";\n"
         "    proxy_http_version 1.1;\n"
         "    proxy_set_header Upgrade $http_upgrade;\n"
         "    proxy_set_header Connection $connection_upgrade;\n"
         "    proxy_read_timeout 60s;\n"
         "    location / { proxy_pass " +
         upstream +
         "; }\n"
         "    location /guarded/ {\n"
         "      auth_basic clarid;\n"
         "      auth_basic_user_file {dir}/users;\n"
         "      proxy_pass " +
         upstream +
         "/;\n"
         "    }\n"
         "    location /denied/ { deny all; }\n"
         "    location = /late/version {\n"
         "      default_type application/json;\n"
         "      echo '{\"version\":\"2.0.0\",\"commit\":\"c\",\"buildDate\":\"d\"}';\n"
         "      echo_flush;\n"
         "      echo_sleep 0.05;\n"
         "    }\n"
         "  }\n"
         "  server {\n"
         "    listen 127.0.0.1:" +
         std::to_string(plain_port) +
         ";\n"
         "    proxy_http_version 1.1;\n"
         "    proxy_set_header Upgrade $http_upgrade;\n"
         "    proxy_set_header Connection $connection_upgrade;\n"
         "    proxy_read_timeout 60s;\n"
         "    location /held/ { proxy_pass http://127.0.0.1:" +
         std::to_string(held) +
         "/; }\n"
         "  }\n";
}

// The stand-in server, a WebSocket peer that answers nothing but a close and then keeps
// its connection, nginx in front of both and tinyproxy.
class RealPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(authority_.Ok()) << "the test authority could not be made";
    ASSERT_TRUE(nginx_->Ok()) << nginx_->Problem();
    ASSERT_TRUE(proxy_.Ok()) << proxy_.Problem();
  }

  std::string Origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string ProxyWithCredentials(const std::string& password = kProxyPassword) const {
    return "http://" + std::string(kProxyUser) + ":" + password +
           "@127.0.0.1:" + std::to_string(proxy_.Port());
  }

  // A root client for a path behind nginx's TLS (or a whole address), trusting the test
  // authority.
  std::shared_ptr<client::ClaridREST> RootFor(
      const std::string& path, std::map<std::string, std::string> environment = {},
      std::shared_ptr<std::atomic<std::uint64_t>> opened = nullptr) const {
    environment["SSL_CERT_FILE"] = authority_.CaFile();
    http::HttpClientOptions options;
    options.getenv = [environment](std::string_view name) -> std::optional<std::string> {
      auto found = environment.find(std::string(name));
      if (found == environment.end()) return std::nullopt;
      return found->second;
    };
    options.connections_opened = std::move(opened);
    auto root = NewClient(ParseURLReference(path.starts_with("/") ? Origin() + path : path).value(),
                          http::MakeHttpClient(options), testsupport::TransportWorld());
    return root;
  }

  Invocation Program(std::vector<std::string> args, bool through_proxy = false,
                     const std::string& proxy_password = kProxyPassword) const {
    Invocation invocation;
    invocation.args = std::move(args);
    invocation.env = e2e::BasicEnvironment("/nonexistent", "nobody");
    invocation.env["SSL_CERT_FILE"] = authority_.CaFile();
    invocation.env["TZ"] = "UTC";
    if (through_proxy) invocation.env["https_proxy"] = ProxyWithCredentials(proxy_password);
    invocation.time_limit = 20s;
    return invocation;
  }

  std::size_t Requests(const std::string& target) const {
    std::size_t count = 0;
    for (const auto& request : server_.Requests()) count += request.target == target;
    return count;
  }

  testsupport::TestAuthority authority_;
  testsupport::TestServer server_{{"--client-token", kClientToken}};
  testsupport::WebSocketPeer held_{[](PeerSession& session) { session.CloseAndHold(1001); }};
  unsigned short port_ = testsupport::ClosedLoopbackPort();
  unsigned short plain_port_ = testsupport::ClosedLoopbackPort();
  std::unique_ptr<testsupport::Nginx> nginx_ = [this] {
    auto nginx = std::make_unique<testsupport::Nginx>(
        nginxServers(authority_, port_, plain_port_, server_.Port(), held_.Port()),
        std::vector<unsigned short>{port_, plain_port_});
    std::ofstream(nginx->Dir() + "/users") << "clarid:{PLAIN}secret\n";
    return nginx;
  }();
  testsupport::Tinyproxy proxy_{kProxyUser, kProxyPassword};
};

// A proxy's HTML refusal is the listed status's record: the library can branch on it,
// push shows what refused it, and watch takes it as a refusal instead of retrying.
TEST_F(RealPeers, RefusalsKeepTheirStatusAndSayWhatCame) {
  const struct {
    std::string path;
    int status;
    std::string text, watch_text;
  } cases[] = {
      {"/guarded/", 401, "401 Unauthorized (the answer is text/html, not a record)",
       "refused the client token (401 Unauthorized)"},
      {"/denied/", 403, "403 Forbidden (the answer is text/html, not a record)",
       "refused the client token (403 Forbidden)"},
  };
  for (const auto& c : cases) {
    auto result = RootFor(c.path)->Message->CreateMessage(nullptr, auth::TokenAuth("t"));
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().Error(), c.text);
    EXPECT_EQ(result.error().StatusCode(), c.status);
    EXPECT_TRUE(c.status == 401 ? result.error().As<message::CreateMessageUnauthorized>() != nullptr
                                : result.error().As<message::CreateMessageForbidden>() != nullptr)
        << c.path;

    const auto pushed =
        e2e::RunProgram(Program({"push", "--url", Origin() + c.path, "--token", "t", "hi"}));
    EXPECT_EQ(pushed.status, 1) << c.path;
    EXPECT_EQ(pushed.out, c.text + "\n");

    Process watcher(Program({"watch", "--url", Origin() + c.path, "--token", kClientToken}));
    ASSERT_TRUE(watcher.WaitForExit(10s)) << c.path << ": the watcher retries a refusal";
    const auto watched = watcher.Finish();
    EXPECT_EQ(watched.status, 1) << c.path;
    EXPECT_NE(watched.err.find(c.watch_text), std::string::npos) << watched.err;
  }
}

TEST_F(RealPeers, PushGoesThroughTheProxyWithItsCredentialsAndTls) {
  const auto pushed = e2e::RunProgram(
      Program({"push", "--url", Origin() + "/", "--token", server_.Token(), "through both"}, true));
  EXPECT_EQ(pushed.status, 0) << pushed.out << pushed.err;
  EXPECT_EQ(pushed.out, "message created\n");
  EXPECT_EQ(Requests("/message"), 1u);
  EXPECT_NE(proxy_.Log().find("CONNECT 127.0.0.1:" + std::to_string(port_)), std::string::npos)
      << proxy_.Log();

  const auto refused = e2e::RunProgram(Program(
      {"push", "--url", Origin() + "/", "--token", server_.Token(), "wrong"}, true, "wrong"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "Post \"" + Origin() + "/message\": proxyconnect: 401 Unauthorized\n");
  EXPECT_EQ(Requests("/message"), 1u);
}

// nginx ends this answer's last chunk 50 ms after the JSON and keeps an idle connection
// for one second: the connection serves every call until then, and a call after it
// gets a new one without failing.
TEST_F(RealPeers, KeptAliveConnectionOutlivesALateEndButNotTheProxysKeepAlive) {
  auto opened = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto root = RootFor("/late/", {}, opened);
  for (int i = 0; i < 3; ++i) {
    auto version = root->Version->GetVersion();
    ASSERT_TRUE(version) << i << ": " << version.error().Error();
    EXPECT_EQ(version->Payload->Version, "2.0.0");
  }
  EXPECT_EQ(opened->load(), 1u);
  std::this_thread::sleep_for(1500ms);
  auto after_idle = root->Version->GetVersion();
  ASSERT_TRUE(after_idle) << after_idle.error().Error();
  EXPECT_EQ(opened->load(), 2u);
}

TEST_F(RealPeers, WatchShowsPushedMessagesThroughTheProxyAndTls) {
  Process watcher(
      Program({"watch", "--url", Origin() + "/", "--token", kClientToken}, /*through_proxy=*/true));
  for (int i = 0; i < 1000 && Requests("/stream") == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(Requests("/stream"), 1u) << watcher.Err();
  const auto pushed =
      e2e::RunProgram(Program({"push", "--url", Origin() + "/", "--token", server_.Token(), "-t",
                               "Backup", "done behind proxies"},
                              true));
  ASSERT_EQ(pushed.status, 0) << pushed.out;
  ASSERT_TRUE(watcher.WaitForOutput("Backup: done behind proxies", 10s)) << watcher.Err();
  watcher.Signal(SIGTERM);
  const auto outcome = watcher.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
}

// nginx passes the close on and keeps its side open as long as the peer behind it does
// (over plain http: over TLS the client's close_notify ends it at once).
TEST_F(RealPeers, StreamWhoseServerKeepsTheConnectionAfterItsCloseEndsWithinASecond) {
  auto params = message::NewSubscribeMessagesParams()
                    .WithContext(Context::WithTimeout(3s))
                    .WithIdleTimeout(10s);
  const std::string address = "127.0.0.1:" + std::to_string(plain_port_);
  auto status = RootFor("http://" + address + "/held/")
                    ->Message->SubscribeMessages(&params, auth::TokenAuth(kClientToken), {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(),
            "Get \"ws://" + address + "/held/stream\": closed by the server (1001)");
}

}  // namespace
}  // namespace clarid
