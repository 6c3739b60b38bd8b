// A message's extras: a JSON object kept in its compact form, left out of every form of a
// message while empty, and written back as it was read.
#include <gtest/gtest.h>

#include <clarid/model/model.hpp>

namespace clarid::model {
namespace {

TEST(JSONObject, ParseKeepsTheCompactFormOrSaysWhyNot) {
  struct Case {
    std::string text;
    std::string compact;  // or the start of the error's text
    bool parses = true;
  } cases[] = {
      {R"( { "a" : 1 , "b" : [ true, null, {"c":"x"} ] } )",
       R"({"a":1,"b":[true,null,{"c":"x"}]})"},
      {" {} ", ""},
      {R"({"a":{},"b":[]})", R"({"a":{},"b":[]})"},
      {R"({"n":1.50e3,"m":-0,"big":18446744073709551616})",
       R"({"n":1.50e3,"m":-0,"big":18446744073709551616})"},
      // Strings are escaped as every text of a record is.
      {R"({"html":"<b>&</b>","k\u00e9":"\n\u2028"})",
       R"({"html":"\u003cb\u003e\u0026\u003c/b\u003e","ké":"\n\u2028"})"},
      {"[1]", "not a JSON object", false},
      {R"("text")", "not a JSON object", false},
      {R"({"a":1} {"b":2})", "invalid JSON: ", false},
      {R"({"a":)", "invalid JSON: ", false},
      {"", "invalid JSON: ", false},
  };
  for (const auto& c : cases) {
    const auto parsed = JSONObject::Parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.parses) << c.text;
    if (c.parses) {
      EXPECT_EQ(parsed->Text(), c.compact) << c.text;
      EXPECT_EQ(parsed->Empty(), c.compact.empty()) << c.text;
    } else {
      EXPECT_TRUE(parsed.error().Error().starts_with(c.compact)) << parsed.error().Error();
    }
  }
}

// As the server sends a message: "extras" between "priority" and "date".
TEST(JSONObject, MessageExtrasAreReadWrittenAndPrintedOnlyWhenSet) {
  Message message;
  ASSERT_TRUE(DecodeJSON(R"({"id":7,"appid":2,"message":"m","title":"t","priority":1,)"
                         R"("extras": {"client::display": {"contentType": "text/markdown"}},)"
                         R"("date":"2027-01-02T03:04:05Z"})",
                         message));
  EXPECT_EQ(message.Extras.Text(), R"({"client::display":{"contentType":"text/markdown"}})");
  EXPECT_EQ(EncodeJSON(message).value(),
            R"({"id":7,"appid":2,"message":"m","title":"t","priority":1,)"
            R"("date":"2027-01-02T03:04:05Z",)"
            R"("extras":{"client::display":{"contentType":"text/markdown"}}})");
  EXPECT_EQ(Printed(message),
            "{ID:7 ApplicationID:2 Message:m Title:t Priority:1 Date:2027-01-02 03:04:05 +0000 UTC "
            R"(Extras:{"client::display":{"contentType":"text/markdown"}}})");
  Message from_xml;
  ASSERT_TRUE(DecodeXML(EncodeXML(message).value(), from_xml));
  EXPECT_EQ(from_xml.Extras, message.Extras);

  // Null and the empty object leave it empty, and it is then left out again.
  for (const char* extras : {"null", "{}", " { } "}) {
    Message empty;
    ASSERT_TRUE(DecodeJSON(std::string(R"({"id":1,"extras":)") + extras + "}", empty)) << extras;
    EXPECT_TRUE(empty.Extras.Empty()) << extras;
    EXPECT_EQ(EncodeJSON(empty).value(),
              R"({"id":1,"appid":0,"message":"","title":"","priority":0,)"
              R"("date":"0001-01-01T00:00:00Z"})");
    EXPECT_EQ(EncodeXML(empty).value().find("Extras"), std::string::npos);
  }
}

TEST(JSONObject, ExtrasOfAnotherKindAreATypeErrorAfterTheOtherKeys) {
  for (const char* extras : {"[1]", R"("x")", "5", "true"}) {
    Message message;
    const auto decoded =
        DecodeJSON(std::string(R"({"extras":)") + extras + R"(,"message":"still read"})", message);
    ASSERT_FALSE(decoded) << extras;
    EXPECT_TRUE(decoded.error().Error().starts_with("json: cannot decode "))
        << decoded.error().Error();
    EXPECT_TRUE(
        decoded.error().Error().ends_with(" into field Message.extras of type model::JSONObject"))
        << decoded.error().Error();
    EXPECT_EQ(message.Message, "still read") << extras;
  }
}

}  // namespace
}  // namespace clarid::model
