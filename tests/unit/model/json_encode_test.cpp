/*
 * Compares encoded JSON byte for byte, which fixes key order, the choice between null and an empty
 * list, and the spelling of escapes. Records, lists of references and a table of awkward texts go
 * through the JSON helper. The other form of output, EncodeJSONPieces, is joined back together and
 * must equal the ordinary text.
 */
#include <gtest/gtest.h>

#include <limits>

#include <clarid/model/model.hpp>

namespace clarid::model {
namespace {

// A failed encoding is recorded here and gives an empty string, so the test goes on to its
// comparison without reading a result that holds no value.
template <class T>
std::string JSON(const T& value) {
  auto text = EncodeJSON(value);
  EXPECT_TRUE(text) << text.error().Error();
  return text ? *text : "";
}

TEST(JSONEncode, EmptyMessageHasAllSixKeysInFieldOrder) {
  EXPECT_EQ(
      JSON(Message{}),
      R"({"id":0,"appid":0,"message":"","title":"","priority":0,"date":"0001-01-01T00:00:00Z"})");
  Message hello;
  hello.Message = "hello";
  EXPECT_EQ(
      JSON(hello),
      R"({"id":0,"appid":0,"message":"hello","title":"","priority":0,"date":"0001-01-01T00:00:00Z"})");
}

TEST(JSONEncode, FilledRecords) {
  Message message;
  message.ID = std::numeric_limits<std::uint64_t>::max();
  message.ApplicationID = 2;
  message.Message = "body";
  message.Title = "Backup";
  message.Priority = std::numeric_limits<std::int64_t>::min();
  message.Date = DateTime::FromCivil(2018, 1, 2, 3, 4, 5, 123000000, 3600);
  EXPECT_EQ(JSON(message),
            R"({"id":18446744073709551615,"appid":2,"message":"body","title":"Backup",)"
            R"("priority":-9223372036854775808,"date":"2018-01-02T03:04:05.123+01:00"})");

  Error error{"Unauthorized", 401, "D"};
  EXPECT_EQ(JSON(error), R"({"error":"Unauthorized","errorCode":401,"errorDescription":"D"})");
  VersionInfo version{"2.0.1", "abc", "2018-02-27T19:36:10Z"};
  EXPECT_EQ(JSON(version),
            R"({"version":"2.0.1","commit":"abc","buildDate":"2018-02-27T19:36:10Z"})");
  UserExternal user{7, "jo", true};
  EXPECT_EQ(JSON(user), R"({"id":7,"name":"jo","admin":true})");
}

TEST(JSONEncode, FieldsWithoutKeyAreNeverWritten) {
  Application application;
  application.ID = 1;
  application.Token = "AbC";
  application.UserID = 9;
  application.Name = "backup";
  // The fields without a key are filled on purpose: if they were empty, never being written could
  // not be told from being left out when empty.
  application.Messages.resize(2);
  EXPECT_EQ(JSON(application),
            R"({"id":1,"token":"AbC","name":"backup","description":"","image":""})");
  Client client;
  client.ID = 4;
  client.UserID = 9;
  client.Token = "C1";
  client.Name = "phone";
  EXPECT_EQ(JSON(client), R"({"id":4,"token":"C1","name":"phone"})");
}

TEST(JSONEncode, PassAndNextLeftOutWhenEmpty) {
  UserExternalWithPass user;
  user.ID = 1;
  user.Name = "admin";
  user.Admin = true;
  EXPECT_EQ(JSON(user), R"({"id":1,"name":"admin","admin":true})");
  user.Pass = "secret";
  EXPECT_EQ(JSON(user), R"({"id":1,"name":"admin","admin":true,"pass":"secret"})");

  Paging paging;
  paging.Size = 1;
  paging.Since = 2;
  paging.Limit = 3;
  // Only next depends on being empty; the numeric fields are written even when zero, as the empty
  // paging in the list test shows.
  EXPECT_EQ(JSON(paging), R"({"size":1,"since":2,"limit":3})");
  paging.Next = "http://h/message?since=2";
  EXPECT_EQ(JSON(paging), R"({"next":"http://h/message?since=2","size":1,"since":2,"limit":3})");
}

TEST(JSONEncode, ListsAbsentEmptyAndWithAbsentReferences) {
  const std::string emptyMessage =
      R"({"id":0,"appid":0,"message":"","title":"","priority":0,"date":"0001-01-01T00:00:00Z"})";
  // Three states are told apart: no list gives null, a list without elements gives [], and a null
  // element inside a list gives null in its place.
  PagedMessages page;
  EXPECT_EQ(JSON(page), R"({"paging":{"size":0,"since":0,"limit":0},"messages":null})");
  page.Messages.emplace();
  EXPECT_EQ(JSON(page), R"({"paging":{"size":0,"since":0,"limit":0},"messages":[]})");
  page.Messages->push_back(nullptr);
  page.Messages->push_back(std::make_shared<Message>());
  EXPECT_EQ(JSON(page),
            R"({"paging":{"size":0,"since":0,"limit":0},"messages":[null,)" + emptyMessage + "]}");

  RefList<Client> clients;
  EXPECT_EQ(JSON(clients), "null");
  clients.emplace().push_back(std::make_shared<Client>());
  EXPECT_EQ(JSON(clients), R"([{"id":0,"token":"","name":""}])");
}

struct EscapeCase {
  const char* name;
  std::string text;
  std::string json;
};

class JSONEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JSONEscapeTest, WritesStringEscapes) {
  VersionInfo version;
  version.Version = GetParam().text;
  EXPECT_EQ(JSON(version),
            R"({"version":")" + GetParam().json + R"(","commit":"","buildDate":""})");
}

INSTANTIATE_TEST_SUITE_P(
    Rule, JSONEscapeTest,
    ::testing::Values(
        EscapeCase{"HtmlCharacters", "<b>&amp;", R"(\u003cb\u003e\u0026amp;)"},
        EscapeCase{"LineAndParagraphSeparators", "a\u2028b\u2029c", R"(a\u2028b\u2029c)"},
        EscapeCase{"QuoteAndBackslash", "say \"hi\" \\o/", R"(say \"hi\" \\o/)"},
        EscapeCase{"LineFeedReturnTab", "a\nb\rc\td", R"(a\nb\rc\td)"},
        EscapeCase{"OtherControls", std::string("\x00\x01\x08\x0c\x1b\x1f", 6),
                   R"(\u0000\u0001\u0008\u000c\u001b\u001f)"},
        EscapeCase{"DeleteAndSlashUnchanged", "\x7f/", "\x7f/"},
        EscapeCase{"NonASCIIUnchanged", "é日本🙂", "é日本🙂"},
        EscapeCase{"StrayByte",
                   "a\xff"
                   "b",
                   R"(a\ufffdb)"},
        EscapeCase{"StrayContinuation", "\x80", R"(\ufffd)"},
        EscapeCase{"CutSequenceEachByte", "\xe2\x82", R"(\ufffd\ufffd)"},
        EscapeCase{"CutSequenceBeforeASCII", "\xe2\x82x", R"(\ufffd\ufffdx)"},
        EscapeCase{"Overlong", "\xc0\x80", R"(\ufffd\ufffd)"},
        EscapeCase{"Surrogate", "\xed\xa0\x80", R"(\ufffd\ufffd\ufffd)"},
        EscapeCase{"AboveLastCodePoint", "\xf4\x90\x80\x80", R"(\ufffd\ufffd\ufffd\ufffd)"},
        EscapeCase{"LastCodePoint", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}),
    [](const auto& info) { return info.param.name; });

// The form in pieces is the same bytes; only runs of plain text long enough to be worth
// it are lent, and they point into the record itself.
struct PiecesCase {
  std::string name;
  std::string message;
  std::string title;
  std::size_t lent;  // runs expected to be lent
};

class JSONPiecesTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(JSONPiecesTest, SameBytesWithLongPlainRunsLent) {
  const auto& c = GetParam();
  Message message;
  message.Message = c.message;
  message.Title = c.title;
  auto pieces = EncodeJSONPieces(message);
  ASSERT_TRUE(pieces) << pieces.error().Error();
  std::string joined;
  // from is how much of text has been copied. The at of an entry is a position in text, not in the
  // joined output, so the run goes in after text up to at.
  std::size_t from = 0;
  for (const auto& lent : pieces->lent) {
    // Positions may repeat but not go back; otherwise the unsigned subtraction below would wrap
    // around.
    ASSERT_GE(lent.at, from);
    joined.append(pieces->text, from, lent.at - from).append(lent.run);
    from = lent.at;
    // Checks by address that the run lies inside the record's own string, so the record has to
    // stay alive and unchanged while the pieces are used.
    const bool in_message =
        lent.run.data() >= message.Message.data() &&
        lent.run.data() + lent.run.size() <= message.Message.data() + message.Message.size();
    const bool in_title =
        lent.run.data() >= message.Title.data() &&
        lent.run.data() + lent.run.size() <= message.Title.data() + message.Title.size();
    EXPECT_TRUE(in_message || in_title);
    EXPECT_GE(lent.run.size(), kLentRun);
  }
  joined.append(pieces->text, from);
  EXPECT_EQ(joined, JSON(message));
  EXPECT_EQ(pieces->lent.size(), c.lent);
}

// The shortest run that is lent; dropping one character from it gives the longest that is not.
const std::string kLong(kLentRun, 'a');

// In the escape case a quote, a line feed with <, and a stray byte separate three long runs, so
// three are lent. In the case made of line feeds alone each byte needs an escape, so the text is
// long but contains no plain run.
INSTANTIATE_TEST_SUITE_P(
    Texts, JSONPiecesTest,
    ::testing::Values(PiecesCase{"Short", "hello", "", 0},
                      PiecesCase{"JustShortOfLent", kLong.substr(1), "", 0},
                      PiecesCase{"OneLongRun", kLong, "", 1},
                      PiecesCase{"EscapesAroundAndBetween",
                                 "\"" + kLong + "\n<" + kLong + "\xff" + kLong + "\"", "", 3},
                      PiecesCase{"ShortRunsBetweenEscapes", std::string(3 * kLentRun, '\n'), "", 0},
                      PiecesCase{"TwoTexts", kLong + "\u2028", kLong, 2}),
    [](const auto& info) { return info.param.name; });

TEST(JSONEncode, DateTimeOutOfRangeFailsTheWholeRecord) {
  PagedMessages page;
  auto message = std::make_shared<Message>();
  message->Date = DateTime::FromCivil(10000, 1, 1, 0, 0, 0);
  // The failing date sits inside a list element; its error must reach the caller in place of any
  // partial text.
  page.Messages.emplace().push_back(message);
  auto text = EncodeJSON(page);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().Error(), "cannot encode date-time: year 10000 outside of range [0,9999]");
}

}  // namespace
}  // namespace clarid::model
