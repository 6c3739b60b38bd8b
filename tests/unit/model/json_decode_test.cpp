/*
 * Exercises the JSON decoder on whole strings and on sources that hand over the body in pieces.
 * Errors behave differently by kind: a value of the wrong type is remembered while the remaining
 * keys are still filled in, then reported at the end, whereas a syntax error, a bad date-time or a
 * failed read ends the decoding. The target is changed in place, so tests that reuse a record
 * build on what an earlier call left there. PieceSource can limit the reads a test allows, which
 * shows how far the decoder reads.
 */
#include <gtest/gtest.h>

#include <clarid/model/model.hpp>
#include "piece_source.hpp"

namespace clarid::model {
namespace {

using testsupport::PieceSource;

TEST(JSONDecode, KeysMatchExactlyThenWithoutRegardToCase) {
  Message message;
  ASSERT_TRUE(DecodeJSON(R"({"ID":5,"AppId":2,"MESSAGE":"hi","Title":"t"})", message));
  EXPECT_EQ(message.ID, 5u);
  EXPECT_EQ(message.ApplicationID, 2u);
  EXPECT_EQ(message.Message, "hi");
  EXPECT_EQ(message.Title, "t");

  // Later keys overwrite earlier ones, whichever way they matched.
  ASSERT_TRUE(DecodeJSON(R"({"id":1,"ID":2})", message));
  EXPECT_EQ(message.ID, 2u);

  // Letter case includes the two non-ASCII letters that fold to ASCII.
  Paging paging;
  // The bytes c5 bf are U+017F, the long s, which folds to s, so this key matches size. errorCode
  // is no key of Paging and is passed over.
  ASSERT_TRUE(DecodeJSON("{\"\xc5\xbfize\":4,\"errorCode\":1}", paging));
  EXPECT_EQ(paging.Size, 4);
}

TEST(JSONDecode, UnknownKeysAndFieldsWithoutKeyAreSkipped) {
  Application application;
  // A value set beforehand shows that neither userid nor UserID reaches the field: if either
  // matched, 9 would become 5 or 6.
  application.UserID = 9;
  ASSERT_TRUE(DecodeJSON(R"({"unknown":{"a":[1,"x",{"b":null}],"c":true},"userid":5,"UserID":6,)"
                         R"("messages":[{"id":1}],"Messages":null,"id":3,"name":"n"})",
                         application));
  EXPECT_EQ(application.ID, 3u);
  EXPECT_EQ(application.Name, "n");
  EXPECT_EQ(application.UserID, 9u);
  EXPECT_TRUE(application.Messages.empty());
}

TEST(JSONDecode, EmbeddedRecordsAreOneFlatObject) {
  UserExternalWithPass user;
  // Keys of both embedded records sit side by side in one object; the decoder sends each to the
  // record that owns the field.
  ASSERT_TRUE(DecodeJSON(R"({"id":1,"name":"n","admin":true,"pass":"p"})", user));
  EXPECT_EQ(user.UserExternal::ID, 1u);
  EXPECT_EQ(user.Name, "n");
  EXPECT_TRUE(user.Admin);
  EXPECT_EQ(user.UserExternalPass::Pass, "p");
}

TEST(JSONDecode, NullLeavesValuesAndMakesListsAbsent) {
  Message message;
  message.ID = 7;
  message.Title = "t";
  message.Date = DateTime::FromUnix(1);
  ASSERT_TRUE(DecodeJSON(R"({"id":null,"title":null,"date":null})", message));
  EXPECT_EQ(message.ID, 7u);
  EXPECT_EQ(message.Title, "t");
  EXPECT_EQ(message.Date, DateTime::FromUnix(1));

  PagedMessages page;
  page.Paging.Size = 3;
  // The list starts present with one element so that null is seen to clear it rather than leave it
  // alone.
  page.Messages.emplace().push_back(nullptr);
  ASSERT_TRUE(DecodeJSON(R"({"paging":null,"messages":null})", page));
  EXPECT_EQ(page.Paging.Size, 3);
  EXPECT_FALSE(page.Messages.has_value());

  ASSERT_TRUE(DecodeJSON("null", message));
  EXPECT_EQ(message.ID, 7u);
}

// elementPresent has one entry per list element: true for a record, false for a null reference. An
// empty object still makes a record, so {} counts as true.
struct ListCase {
  const char* json;
  bool present;
  std::vector<bool> elementPresent;
};

class JSONListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(JSONListTest, ReferencesPerElement) {
  PagedMessages page;
  ASSERT_TRUE(DecodeJSON(std::string(R"({"messages":)") + GetParam().json + "}", page));
  ASSERT_EQ(page.Messages.has_value(), GetParam().present);
  if (!page.Messages) return;
  ASSERT_EQ(page.Messages->size(), GetParam().elementPresent.size());
  for (std::size_t i = 0; i < page.Messages->size(); ++i) {
    EXPECT_EQ((*page.Messages)[i] != nullptr, GetParam().elementPresent[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, JSONListTest,
    ::testing::Values(ListCase{"null", false, {}}, ListCase{"[]", true, {}},
                      ListCase{"[null]", true, {false}},
                      ListCase{R"([{"id":1},null,{}])", true, {true, false, true}}));

TEST(JSONDecode, ListAtTheTop) {
  RefList<Application> applications;
  ASSERT_TRUE(DecodeJSON(R"([{"id":1,"name":"a"},null,{"id":2}])", applications));
  ASSERT_EQ(applications->size(), 3u);
  EXPECT_EQ((*applications)[0]->Name, "a");
  EXPECT_EQ((*applications)[1], nullptr);
  EXPECT_EQ((*applications)[2]->ID, 2u);
  ASSERT_TRUE(DecodeJSON("null", applications));
  EXPECT_FALSE(applications.has_value());
  auto status = DecodeJSON("{}", applications);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(),
            "json: cannot decode object into value of type model::RefList<model::Application>");
  status = DecodeJSON(R"([{"id":1},"x",{"id":2}])", applications);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(),
            "json: cannot decode string into element of model::RefList<model::Application> of type "
            "model::Application");
  // The bad element does not cut the list short: it keeps its place and the one after it is still
  // read, giving three entries.
  EXPECT_EQ(applications->size(), 3u);
}

struct NumberCase {
  const char* json;  // an object for a Message or a UserExternal
  bool ok;
};

class JSONNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JSONNumberTest, ValueMustFitTheField) {
  Message message;
  UserExternal user;
  const std::string json = GetParam().json;
  // Only UserExternal has the admin key, so the text itself selects the target. Decoding an admin
  // case into a Message would skip the key and succeed, hiding the type check.
  auto status =
      json.find("admin") != std::string::npos ? DecodeJSON(json, user) : DecodeJSON(json, message);
  ASSERT_EQ(status.has_value(), GetParam().ok) << (status ? "decoded" : status.error().Error());
  if (!status) {
    EXPECT_EQ(status.error().Error().rfind("json: cannot decode ", 0), 0u);
  }
}

// The bounds are those of the 64-bit types: ids run from 0 to 18446744073709551615 and priorities
// from -9223372036854775808 to 9223372036854775807, and one step beyond fails. The spelling counts
// too: 1.0 and 1e2 are whole numbers, yet a fraction or an exponent is refused, and so is -0 for
// an unsigned field.
INSTANTIATE_TEST_SUITE_P(
    Rule, JSONNumberTest,
    ::testing::Values(
        NumberCase{R"({"id":0})", true}, NumberCase{R"({"id":18446744073709551615})", true},
        NumberCase{R"({"id":18446744073709551616})", false}, NumberCase{R"({"id":-1})", false},
        NumberCase{R"({"id":-0})", false}, NumberCase{R"({"id":1.5})", false},
        NumberCase{R"({"id":1.0})", false}, NumberCase{R"({"id":1e2})", false},
        NumberCase{R"({"id":"5"})", false}, NumberCase{R"({"id":true})", false},
        NumberCase{R"({"id":{}})", false}, NumberCase{R"({"id":[]})", false},
        NumberCase{R"({"priority":-9223372036854775808})", true},
        NumberCase{R"({"priority":9223372036854775807})", true},
        NumberCase{R"({"priority":9223372036854775808})", false},
        NumberCase{R"({"priority":-9223372036854775809})", false},
        NumberCase{R"({"priority":2.5})", false}, NumberCase{R"({"priority":"1"})", false},
        NumberCase{R"({"title":5})", false}, NumberCase{R"({"title":{"a":1}})", false},
        NumberCase{R"({"title":["a"]})", false}, NumberCase{R"({"title":false})", false},
        NumberCase{R"({"date":5})", false}, NumberCase{R"({"admin":true})", true},
        NumberCase{R"({"admin":"true"})", false}, NumberCase{R"({"admin":1})", false}));

TEST(JSONDecode, TypeErrorIsReportedAtTheEndAfterTheOtherKeys) {
  Message message;
  auto status = DecodeJSON(
      R"({"id":-1,"appid":2,"priority":"high","title":"x","message":"m","date":"2018-01-02T03:04:05Z"})",
      message);
  ASSERT_FALSE(status);
  // Both id and priority have the wrong type; the first one met is reported, and the two fields
  // keep their old values.
  EXPECT_EQ(status.error().Error(),
            "json: cannot decode number -1 into field Message.id of type uint64");
  EXPECT_EQ(message.ID, 0u);
  EXPECT_EQ(message.ApplicationID, 2u);
  EXPECT_EQ(message.Priority, 0);
  EXPECT_EQ(message.Title, "x");
  EXPECT_EQ(message.Message, "m");
  EXPECT_EQ(message.Date.Unix(), 1514862245);
}

TEST(JSONDecode, NestedTypeErrorNamesTheInnerRecord) {
  PagedMessages page;
  auto status = DecodeJSON(R"({"paging":{"size":"2"},"messages":[{"id":1},5]})", page);
  ASSERT_FALSE(status);
  // The size error comes first in the input, so it is the one reported even though the element 5
  // is wrong as well.
  EXPECT_EQ(status.error().Error(),
            "json: cannot decode string into field Paging.size of type int64");
  ASSERT_EQ(page.Messages->size(), 2u);
  EXPECT_EQ((*page.Messages)[0]->ID, 1u);

  status = DecodeJSON(R"({"messages":[true]})", page);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(),
            "json: cannot decode bool into element of field PagedMessages.messages of type "
            "model::Message");
}

TEST(JSONDecode, BadDateTimeStopsAtOnce) {
  Message message;
  auto status = DecodeJSON(R"({"id":-1,"date":"yesterday","title":"never read"})", message);
  ASSERT_FALSE(status);
  // The earlier type error for id was waiting for the end; the date error overtakes it, and title
  // is never reached.
  EXPECT_EQ(status.error().Error().rfind("parsing time \"yesterday\"", 0), 0u)
      << status.error().Error();
  EXPECT_EQ(message.Title, "");
}

TEST(JSONDecode, DateTimeWithOffsetAndFraction) {
  Message message;
  ASSERT_TRUE(DecodeJSON(R"({"date":"2018-01-02T03:04:05.123+01:00"})", message));
  EXPECT_EQ(message.Date.Unix(), 1514858645);
  EXPECT_EQ(message.Date.Nanosecond(), 123000000);
  EXPECT_EQ(message.Date.OffsetSeconds(), 3600);
}

class JSONSyntaxTest : public ::testing::TestWithParam<const char*> {};

TEST_P(JSONSyntaxTest, MalformedInputIsASyntaxError) {
  Message message;
  auto status = DecodeJSON(GetParam(), message);
  ASSERT_FALSE(status);
  // End of input is kept apart from broken JSON: a body cut off after its first brace is
  // malformed, while a blank one is ErrEOF.
  EXPECT_FALSE(status.error().Is(ErrEOF()));
  EXPECT_EQ(status.error().Error().rfind("json: invalid input at offset ", 0), 0u)
      << status.error().Error();
}

INSTANTIATE_TEST_SUITE_P(Rule, JSONSyntaxTest,
                         ::testing::Values("{", "{\"id\":}", "{\"id\" 1}", "[1,]", "{'id':1}",
                                           "nul", "{\"id\":01}", "x", "  }",
                                           // A syntax error wins over an earlier type error.
                                           "{\"id\":-1,", "{\"title\":\"a\x01\"}"));

TEST(JSONDecode, NothingButBlanksIsTheEndOfInputItself) {
  for (const char* body : {"", " ", " \r\n\t "}) {
    Message message;
    auto status = DecodeJSON(body, message);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().Is(ErrEOF())) << status.error().Error();
  }
  PieceSource blanks("    ", 1);
  Message message;
  EXPECT_TRUE(DecodeJSON(blanks, message).error().Is(ErrEOF()));
}

TEST(JSONDecode, ReadErrorOfTheBodyIsReturned) {
  // Two pieces of three bytes give {"id": and the third read fails, so the error strikes before
  // the number has arrived.
  PieceSource failing("{\"id\":1", 3, 2);
  Message message;
  auto status = DecodeJSON(failing, message);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(), "read past the allowed pieces");
}

TEST(JSONDecode, OneByteAtATimeGivesTheSameRecord) {
  const std::string body =
      R"({"paging":{"next":"http://h/m?since=3","size":2,"since":3,"limit":-10},)"
      R"( "messages" : [ {"id":18446744073709551615,"message":"a\u00e9\ud83d\ude00\"\\\n",)"
      R"("priority":-42,"date":"2018-01-02T03:04:05.123456789-05:30","x":[[1.5e3,true]]},null]})";
  PagedMessages whole;
  ASSERT_TRUE(DecodeJSON(body, whole));
  PieceSource bytes(body, 1);
  PagedMessages pieces;
  ASSERT_TRUE(DecodeJSON(bytes, pieces));
  EXPECT_EQ(EncodeJSON(pieces).value(), EncodeJSON(whole).value());
  ASSERT_EQ(pieces.Messages->size(), 2u);
  EXPECT_EQ((*pieces.Messages)[0]->Message, "a\u00e9\U0001F600\"\\\n");
  EXPECT_EQ((*pieces.Messages)[0]->ID, 18446744073709551615u);
  EXPECT_EQ(pieces.Paging.Limit, -10);
  // The closing brace is the last byte, and one read per byte means the decoder does not read
  // again to look for the end of the input.
  EXPECT_EQ(bytes.Reads(), body.size());
}

TEST(JSONDecode, StopsAfterTheFirstValue) {
  // Garbage after the value is never examined.
  Message message;
  ASSERT_TRUE(DecodeJSON(R"({"id":1} {"id":2} ]]] not json)", message));
  EXPECT_EQ(message.ID, 1u);

  // The body is not read past the piece in which the value ends.
  const std::string body = R"({"id":3,"title":"t"}{"id":4})";
  // The first object is exactly 20 bytes, two pieces of ten, so the value ends with the last
  // permitted read; a third would be an error.
  PieceSource pieces(body, 10, 2);
  Message first;
  ASSERT_TRUE(DecodeJSON(pieces, first));
  EXPECT_EQ(first.ID, 3u);
  EXPECT_EQ(first.Title, "t");
  EXPECT_EQ(pieces.Reads(), 2u);
}

TEST(JSONDecode, DeepNestingFailsWithoutExhaustingTheStack) {
  const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  Message message;
  auto status = DecodeJSON(deep, message);
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().Error().find("nested deeper than"), std::string::npos)
      << status.error().Error();

  // Moderately deep values under unknown keys are skipped.
  const std::string skipped = "{\"x\":" + std::string(2000, '[') + std::string(2000, ']') +
                              ",\"y\":{\"z\":" + std::string(2000, '[') + std::string(2000, ']') +
                              "},\"id\":8}";
  // The id after the nested values must still be found, so skipping has to end exactly at the last
  // bracket of each value.
  ASSERT_TRUE(DecodeJSON(skipped, message));
  EXPECT_EQ(message.ID, 8u);
}

TEST(JSONDecode, InvalidUTF8InStringsBecomesReplacementCharacters) {
  Message message;
  // ff can never occur in UTF-8, and c3 is a lead byte with the closing quote where its
  // continuation belongs. Each turns into U+FFFD, ef bf bd in UTF-8, and the quote still ends the
  // string. The literal is split after \xff because the hex escape would otherwise take in the b.
  ASSERT_TRUE(
      DecodeJSON("{\"message\":\"a\xff"
                 "b\xc3\",\"title\":\"\xc3\xa9\"}",
                 message));
  EXPECT_EQ(message.Message,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(message.Title, "\xc3\xa9");
}

// Large texts leave the decoder's buffer whole; what follows them starts afresh.
TEST(JSONDecode, LargeTextsFollowedByMoreKeys) {
  const std::string large(200000, 'm');
  // The two bytes at the end are one non-ASCII letter, so this text is not plain ASCII throughout
  // as the first one is.
  const std::string other = std::string(100000, 't') + "\xc3\xa9";
  Message message;
  ASSERT_TRUE(DecodeJSON(
      R"({"message":")" + large + R"(","title":")" + other + R"(","priority":3,"id":4})", message));
  EXPECT_EQ(message.Message, large);
  EXPECT_EQ(message.Title, other);
  EXPECT_EQ(message.Priority, 3);
  EXPECT_EQ(message.ID, 4u);
}

TEST(JSONDecode, ErrorRecordOfAnErrorAnswer) {
  Error error;
  ASSERT_TRUE(
      DecodeJSON(R"({"error":"Unauthorized","errorCode":401,"errorDescription":"D"})", error));
  EXPECT_EQ(Printed(error), "{Error:Unauthorized ErrorCode:401 ErrorDescription:D}");
}

}  // namespace
}  // namespace clarid::model
