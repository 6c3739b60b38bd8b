// Deadlines and cancellation end a call at any wait, also while it waits on the network.
#include <gtest/gtest.h>

#include <thread>

#include "exchange_support.hpp"
#include "support/loopback_server.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A server that reads the request and never answers: it waits for the client to go.
LoopbackServer::Handler Silent() {
  return [](ServerConnection& connection) {
    // Waiting keeps the connection open, so the client sees neither bytes nor an end of stream;
    // returning here would end the call with a closed connection instead of a timeout.
    if (connection.ReadRequest()) connection.WaitForClose();
  };
}

// A server that sends the head and the first bytes of a longer body, then waits.
LoopbackServer::Handler StallsInBody() {
  return [](ServerConnection& connection) {
    if (!connection.ReadRequest()) return;
    // Two of the ten promised bytes are sent: the head and one body read succeed, and the next
    // read has to wait for the other eight.
    connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
    connection.WaitForClose();
  };
}

// Every case both with receives that sleep and with receives that poll first.
class DeadlineTest : public testing::TestWithParam<bool> {
 protected:
  std::shared_ptr<HttpClient> Client() const {
    auto options = WithEnvironment({});
    // The test parameter picks the way of receiving, so each wait below is checked on both.
    options.poll_receives = GetParam();
    return MakeHttpClient(std::move(options));
  }
};

TEST_P(DeadlineTest, SlowServerFailsByTheDeadline) {
  LoopbackServer server(Silent());
  auto request = MakeRequest("POST", server.Authority(), "/message");
  const auto start = Clock::now();
  request.deadline = start + milliseconds(200);
  const auto response = Client()->Do(request);
  const auto took = Clock::now() - start;
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().Error(), "Post \"" + server.Url("/message") +
                                          "\": context deadline exceeded (no answer within 200ms)");
  // The lower bound shows that the call did not give up early. The upper one is wide, to leave
  // room for a slow machine while still catching a wait that ignores the deadline.
  EXPECT_GE(took, milliseconds(200));
  EXPECT_LT(took, milliseconds(3000));
}

TEST_P(DeadlineTest, ContextDeadlineAppliesInsteadOfTheRequestDeadline) {
  LoopbackServer server(Silent());
  auto request = MakeRequest("GET", server.Authority(), "/");
  request.deadline = Clock::now() - milliseconds(1);  // ignored: the context decides
  request.context = Context::WithTimeout(milliseconds(200));
  const auto response = Client()->Do(request);
  ASSERT_FALSE(response);
  // A deadline from the context gives the plain text, without the "no answer within" part that the
  // request's own deadline adds.
  EXPECT_EQ(response.error().Error(), "Get \"" + server.Url("/") + "\": context deadline exceeded");
  // One accepted connection proves that the call went past the expired request deadline and failed
  // while waiting.
  EXPECT_EQ(server.Accepted(), 1);
}

TEST_P(DeadlineTest, CancelEndsTheWaitForTheAnswer) {
  LoopbackServer server(Silent());
  auto request = MakeRequest("POST", server.Authority(), "/message");
  request.context = Context::Background();
  // The thread holds its own copy of the context pointer and cancels the same context the request
  // waits on.
  std::thread canceller([context = request.context] {
    std::this_thread::sleep_for(milliseconds(100));
    context->Cancel();
  });
  const auto start = Clock::now();
  const auto response = Client()->Do(request);
  const auto took = Clock::now() - start;
  // Join before the assertions: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the program.
  canceller.join();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().Error(), "Post \"" + server.Url("/message") + "\": context canceled");
  EXPECT_LT(took, milliseconds(3000));
}

TEST_P(DeadlineTest, PassedDeadlineOrCancelledContextFailsBeforeConnecting) {
  LoopbackServer server(Silent());
  auto expired = MakeRequest("POST", server.Authority(), "/message");
  expired.deadline = Clock::now() - milliseconds(1);
  auto cancelled = MakeRequest("POST", server.Authority(), "/message");
  cancelled.context = Context::Background();
  cancelled.context->Cancel();
  // Both requests fail on the same path with the same prefix, so only the cause differs between
  // the cases.
  const std::pair<Request, std::string> cases[] = {{expired, "context deadline exceeded"},
                                                   {cancelled, "context canceled"}};
  for (const auto& [request, cause] : cases) {
    const auto response = Client()->Do(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().Error(), "Post \"" + server.Url("/message") + "\": " + cause);
  }
  std::this_thread::sleep_for(milliseconds(50));  // room for a connection to be counted
  EXPECT_EQ(server.Accepted(), 0);
}

TEST_P(DeadlineTest, BodyReadsAreBoundToTheDeadline) {
  LoopbackServer server(StallsInBody());
  auto request = MakeRequest("GET", server.Authority(), "/");
  // One deadline covers the head and the body: the head arrives in time, and what is left of the
  // 300 ms limits the reads.
  request.deadline = Clock::now() + milliseconds(300);
  // The client pointer made here is released at the end of the statement, so the reads below
  // depend on what the response itself keeps.
  auto response = Client()->Do(request);
  ASSERT_TRUE(response) << response.error().Error();
  char buffer[16];
  const auto first = (*response)->Body().Read(buffer);
  ASSERT_TRUE(first) << first.error().Error();
  // The read returns the two bytes at hand and does not wait to fill the buffer of 16.
  EXPECT_EQ(std::string(buffer, *first), "ab");
  const auto second = (*response)->Body().Read(buffer);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().Error(), "Get \"http://" + server.Authority() +
                                        "/\": context deadline exceeded (no answer within 300ms)");
}

TEST_P(DeadlineTest, CancelEndsABodyRead) {
  LoopbackServer server(StallsInBody());
  auto request = MakeRequest("GET", server.Authority(), "/");
  request.context = Context::Background();
  auto response = Client()->Do(request);
  ASSERT_TRUE(response) << response.error().Error();
  char buffer[16];
  // This read takes the "ab" already sent, so the next one finds nothing and is waiting when the
  // cancel comes 100 ms later.
  ASSERT_TRUE((*response)->Body().Read(buffer));
  std::thread canceller([context = request.context] {
    std::this_thread::sleep_for(milliseconds(100));
    context->Cancel();
  });
  const auto read = (*response)->Body().Read(buffer);
  canceller.join();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Error(), "Get \"http://" + server.Authority() + "/\": context canceled");
}

// The name generator makes the parameter readable in the test names, as in
// SlowServerFailsByTheDeadline/Polling.
INSTANTIATE_TEST_SUITE_P(Receives, DeadlineTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Polling" : "Sleeping"; });

}  // namespace
}  // namespace clarid::http
