// The tests' fake client checks itself: a stub that answered nothing fails the test that
// registered it, and header names are looked up without regard to case.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/fake_http_client.hpp"

namespace clarid::testsupport {
namespace {

TEST(FakeHttpClientTest, StubNeverUsedFailsTheTestAtTeardown) {
  EXPECT_NONFATAL_FAILURE({ FakeHttpClient fake(Answer(200, "{}")); },
                          "unused stub * * at teardown");
  // Said aloud, it does not.
  FakeHttpClient allowed(Answer(200, "{}"));
  allowed.AllowUnusedStubs();
}

TEST(FakeHttpClientTest, HeaderNamesMatchWithoutRegardToCase) {
  http::Request request;
  request.headers = {{"content-type", "application/json"}};
  EXPECT_EQ(HeaderOf(request, "Content-Type"), "application/json");
  EXPECT_EQ(HeaderOf(request, "CONTENT-TYPE"), "application/json");
  EXPECT_EQ(HeaderOf(request, "Content-Length"), std::nullopt);
}

}  // namespace
}  // namespace clarid::testsupport
