// A program built against the first layout of HttpClientOptions (before `poll_receives`)
// still gets a client made from every member it set: it calls MakeHttpClient() by the old
// link name with the old struct, as such a program does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange_support.hpp"
#include "support/loopback_server.hpp"

namespace clarid::http {

// Outside the anonymous namespace: the function is the library's, found by its link name.
namespace first_layout {

// The struct as libclarid 1.2.0's header declared it.
struct FirstLayoutOptions {
  std::function<std::optional<std::string>(std::string_view)> getenv;
  std::size_t max_idle_per_origin = 32;
  std::chrono::steady_clock::duration idle_timeout = std::chrono::seconds(50);
  std::shared_ptr<std::atomic<std::uint64_t>> connections_opened;
  std::size_t answer_body_limit = std::size_t{64} << 20;
  NameLookup lookup;
};

std::shared_ptr<HttpClient> MakeFirstLayoutClient(FirstLayoutOptions options) __asm__(
    "_ZN6clarid4http14MakeHttpClientENS0_17HttpClientOptionsE");

}  // namespace first_layout

using namespace clarid::testsupport;
using namespace first_layout;
namespace {

TEST(OptionsAbiTest, TheFirstLayoutStillMakesAClientFromEveryMember) {
  // The first answer fits the body limit of 4 bytes, the later ones do not.
  auto answered = std::make_shared<std::atomic<int>>(0);
  LoopbackServer server([answered](ServerConnection& connection) {
    while (connection.ReadRequest()) {
      const std::string body = (*answered)++ == 0 ? "abc" : "0123456789";
      if (!connection.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\n\r\n" + body)) {
        return;
      }
    }
  });
  const std::string port = server.Authority().substr(server.Authority().rfind(':'));
  auto asked = std::make_shared<std::set<std::string>>();
  FirstLayoutOptions options;
  options.getenv = [asked](std::string_view name) -> std::optional<std::string> {
    asked->insert(std::string(name));
    return std::nullopt;
  };
  options.max_idle_per_origin = 0;  // no connection is kept: each call dials
  options.connections_opened = std::make_shared<std::atomic<std::uint64_t>>(0);
  options.answer_body_limit = 4;
  options.lookup = [](const std::string& host) {
    return host == "abi.test" ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{};
  };
  auto client = MakeFirstLayoutClient(options);

  // Read to its end, the first connection would go back to the pool but for the limit of 0.
  for (const bool fits : {true, false}) {
    auto response = client->Do(MakeRequest("GET", "abi.test" + port, "/"));
    ASSERT_TRUE(response) << response.error().Error();
    EXPECT_EQ(ReadAll(**response, 64).has_value(), fits) << "the body limit of 4 bytes";
  }
  EXPECT_TRUE(asked->contains("http_proxy"));
  EXPECT_EQ(options.connections_opened->load(), 2U);
  EXPECT_EQ(server.Accepted(), 2);
}

}  // namespace
}  // namespace clarid::http
