// Parsing server addresses as URL references and writing them back as text.
#include <gtest/gtest.h>

#include <clarid/restclient/clarid/url.hpp>

namespace clarid {
namespace {

TEST(ParseURLReferenceTest, SplitsTheParts) {
  struct Case {
    std::string text;
    std::string scheme;
    std::string host;
    std::string path;
    std::string string;  // the text form
  };
  // The scheme is written back in lower case while the host keeps its case. Path is decoded,
  // "/a%2fb" to "/a/b", yet the text form keeps the escape as typed. Without "//" there is no
  // host: "localhost:8080" splits into the scheme "localhost" and the path "8080".
  for (const Case& c : std::vector<Case>{
           {"https://example.host:8443", "https", "example.host:8443", "",
            "https://example.host:8443"},
           {"HTTP://Example.com/notify", "http", "Example.com", "/notify",
            "http://Example.com/notify"},
           {"example.com", "", "", "example.com", "example.com"},
           {"http:", "http", "", "", "http:"},
           {"http://", "http", "", "", "http://"},
           {"http://[::1]:8080/x%20y", "http", "[::1]:8080", "/x y", "http://[::1]:8080/x%20y"},
           {"http://u:p@h/a%2fb?q=1#f", "http", "h", "/a/b", "http://u:p@h/a%2fb?q=1#f"},
           {"ftp://files.example", "ftp", "files.example", "", "ftp://files.example"},
           {"localhost:8080", "localhost", "", "8080", "localhost:8080"},
           // The host runs to the port or the path: a name that begins like an address.
           {"http://127.0.0.1x:99/a", "http", "127.0.0.1x:99", "/a", "http://127.0.0.1x:99/a"},
           {"http://1.2.3.4.5", "http", "1.2.3.4.5", "", "http://1.2.3.4.5"},
           {"http://h:/?q", "http", "h:", "/", "http://h:/?q"},
           {"//h:1/p#f", "", "h:1", "/p", "//h:1/p#f"},
       }) {
    auto url = ParseURLReference(c.text);
    // Stops the test on a failure, since the lines below read the parsed value.
    ASSERT_TRUE(url) << c.text << ": " << url.error().Error();
    EXPECT_EQ(url->Scheme, c.scheme) << c.text;
    EXPECT_EQ(url->Host, c.host) << c.text;
    EXPECT_EQ(url->Path, c.path) << c.text;
    EXPECT_EQ(url->String(), c.string) << c.text;
  }
}

TEST(ParseURLReferenceTest, RefusesWhatIsNoReference) {
  // One break apiece: for example an unclosed bracket, a space, the letter O inside a port, text
  // after the bracket, a second port.
  for (const std::string text :
       {"http://[::1", "http://h/ space", "ht tp://h", "http://127.0.0.1:8O80/", "http://h:8080x",
        "http://[::1]x/", "http://[zz]/", "http://h:1:2/", "http://h^/", "http://u@h@i/"}) {
    auto url = ParseURLReference(text);
    ASSERT_FALSE(url) << text;
    EXPECT_FALSE(url.error().Error().empty()) << text;
  }
}

TEST(URLTest, StringEscapesAPathSetByHand) {
  URL url;
  url.Scheme = "HTTPS";
  url.Host = "h";
  url.Path = "/a b/ü";
  url.HasAuthority = true;
  // The letter ü is the two bytes C3 BC in UTF-8, and escapes made from Path use upper-case
  // digits.
  EXPECT_EQ(url.String(), "https://h/a%20b/%C3%BC");
  url.RawPath = "/a%20b/%c3%bc";
  EXPECT_EQ(url.String(), "https://h/a%20b/%c3%bc") << "the typed form is kept while it matches";
  // RawPath now decodes to something other than Path, so it is passed over though still set, and
  // the text is made from Path.
  url.Path = "/other";
  EXPECT_EQ(url.String(), "https://h/other");
}

}  // namespace
}  // namespace clarid
