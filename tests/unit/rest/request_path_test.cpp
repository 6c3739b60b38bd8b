// The pieces of the request target and the media type of an answer.
#include <gtest/gtest.h>

#include <clarid/restclient/transport/request_builder.hpp>
#include "restclient/transport/internal/media_type.hpp"
#include "restclient/transport/internal/request_path.hpp"

namespace clarid {
using namespace core_internal;
}
namespace clarid::transport {
using namespace transport_internal;
}

namespace clarid::transport {
namespace {

// Feeds small text helpers fixed inputs and compares their results with exact strings, so no
// server or HTTP client is involved. The helpers cover what goes out (the cleaned path, the filled
// path pattern, the encoded query and the header names) and what comes back (the media type). Most
// cases sit in tables walked by a loop, so a new case is usually one more row. The last test also
// goes through RequestBuilder, to show that its header map uses the canonical names.
TEST(CleanPathTest, Cases) {
  // The parent of the root is the root, so "/../a" gives "/a", but a relative path has no such
  // floor: in "a/../.." the first ".." removes "a" and the second has to stay.
  for (const auto& [in, out] :
       std::vector<std::pair<std::string, std::string>>{{"", "."},
                                                        {"/", "/"},
                                                        {"//a//b/", "/a/b"},
                                                        {"/a/./b", "/a/b"},
                                                        {"/a/../b", "/b"},
                                                        {"/../a", "/a"},
                                                        {"/a/b/..", "/a"},
                                                        {"a/../..", ".."},
                                                        {"/notify/", "/notify"}}) {
    EXPECT_EQ(CleanPath(in), out) << in;
  }
}

// A value is escaped as a single segment, so the slash in "a/b" becomes %2F and cannot add a level
// to the path. A placeholder with no parameter stays as written, and one value fills each place
// its name occurs. The base is plain text: "/a%b" has its percent sign escaped again as %25. The
// pattern's trailing slash survives in "/dir/", but the lone "/" after "/base" adds nothing.
TEST(BuildRequestPathTest, FillsPlaceholdersWithEscapedSegments) {
  struct Case {
    std::string base;
    std::string pattern;
    std::map<std::string, std::string> params;
    std::string path;
  };
  for (const Case& c : std::vector<Case>{
           {"/", "/message", {}, "/message"},
           {"/notify/", "/message", {}, "/notify/message"},
           {"/", "/message/{id}", {{"id", "-3"}}, "/message/-3"},
           {"/", "/a/{id}/b/{id}", {{"id", "7"}}, "/a/7/b/7"},
           {"/", "/x/{id}", {{"id", "a/b;c,d?e f%"}}, "/x/a%2Fb%3Bc%2Cd%3Fe%20f%25"},
           {"/", "/x/{id}", {{"id", "-_.~$&+:=@"}}, "/x/-_.~$&+:=@"},
           {"/", "/x/{id}", {}, "/x/{id}"},
           {"/", "/dir/", {}, "/dir/"},
           {"/base", "/", {}, "/base"},
           {"/my base", "/m", {}, "/my%20base/m"},
           {"//base//", "//message", {}, "/base/message"},
           {"/base/.", "/a/../message", {}, "/base/message"},
           {"/", "", {}, "/"},
           {"/b...", "/m", {}, "/b.../m"},
           {"/a%b", "/m", {}, "/a%25b/m"},
           {"base", "/m", {}, "base/m"},
       }) {
    EXPECT_EQ(BuildRequestPath(c.base, c.pattern, c.params), c.path) << c.base << c.pattern;
  }
}

// Keys sort by byte, which puts "B" before "a", while the values of one key keep the order they
// were given in. A space turns into a plus sign here, where a path segment has %20.
TEST(EncodeQueryTest, SortsKeysAndEscapesAsAForm) {
  EXPECT_EQ(EncodeQuery({}), "");
  EXPECT_EQ(EncodeQuery({{"since", {"5"}}, {"limit", {"100"}}}), "limit=100&since=5");
  EXPECT_EQ(EncodeQuery({{"q", {"a b", "c&d=e", "-_.~*"}}}), "q=a+b&q=c%26d%3De&q=-_.~%2A");
  EXPECT_EQ(EncodeQuery({{"B", {"1"}}, {"a", {"2"}}}), "B=1&a=2");
}

// Parameters are checked but dropped from the result, which is trimmed and in lower case. A bare
// "text" passes, whereas a slash with nothing behind it does not.
TEST(ParseMediaTypeTest, Cases) {
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"application/json", "application/json"},
           {" Application/JSON ", "application/json"},
           {"application/json; charset=utf-8", "application/json"},
           {"text/html;charset=\"utf-8\";", "text/html"},
           {"text", "text"}}) {
    auto parsed = ParseMediaType(in);
    // ASSERT leaves the test here on a failure, so the dereference below is reached only with a
    // value.
    ASSERT_TRUE(parsed) << in << ": " << parsed.error().Error();
    EXPECT_EQ(*parsed, out);
  }
  // Parameter names compare without regard to case, which makes "a" and "A" duplicates.
  for (const auto& [in, error] : std::vector<std::pair<std::string, std::string>>{
           {"", "mime: no media type"},
           {"text/", "mime: expected token after slash"},
           {"text html", "mime: expected slash after first token"},
           {"text/html x", "mime: unexpected content after media subtype"},
           {"text/html; charset", "mime: invalid media parameter"},
           {"text/html; a=1; A=2", "mime: duplicate parameter name"},
           {"text/html; a=\"open", "mime: invalid media parameter"}}) {
    auto parsed = ParseMediaType(in);
    ASSERT_FALSE(parsed) << in;
    EXPECT_EQ(parsed.error().Error(), error) << in;
  }
}

TEST(HeaderNamesTest, AreCanonical) {
  EXPECT_EQ(CanonicalHeaderName("x-clarid-key"), "X-Clarid-Key");
  EXPECT_EQ(CanonicalHeaderName("CONTENT-TYPE"), "Content-Type");
  EXPECT_EQ(CanonicalHeaderName("accept"), "Accept");
  // A space is not allowed in a header name, so the text comes back untouched instead of half
  // converted.
  EXPECT_EQ(CanonicalHeaderName("bad name"), "bad name");
  EXPECT_EQ(CanonicalHeaderName("X-Clarid-Key"), "X-Clarid-Key");
  EXPECT_EQ(CanonicalHeaderName("Www-authenticate"), "Www-Authenticate");
  EXPECT_EQ(CanonicalHeaderName("Content-TYPE"), "Content-Type");
  EXPECT_EQ(CanonicalHeaderName("X-1a"), "X-1a");
  // Only the character right after a hyphen is raised; that is the digit here, so the "A" behind
  // it is lowered.
  EXPECT_EQ(CanonicalHeaderName("X-1A"), "X-1a");

  // Both spellings lead to one key, so the second call replaces the first value: one entry is
  // left, holding "b".
  RequestBuilder request("/p", "GET", std::chrono::seconds(1));
  request.SetHeaderParam("x-clarid-key", {"a"});
  request.SetHeaderParam("X-CLARID-KEY", {"b"});
  EXPECT_EQ(request.Headers().size(), 1u);
  EXPECT_EQ(request.Headers().at("X-Clarid-Key"), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace clarid::transport
