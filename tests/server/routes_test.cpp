// The test server's API route by route: which credentials each route takes, what each
// user owns, paging, and the users an administrator keeps.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "state.hpp"

namespace clarid::testserver {
namespace {

namespace json = boost::json;

using Header = std::pair<std::string, std::string>;

// These headers match the server's default first user, which settings() below leaves unchanged.
const Header kAdmin{"Authorization", "Basic YWRtaW46YWRtaW4="};      // admin:admin
const Header kWrongPass{"Authorization", "Basic YWRtaW46d3Jvbmc="};  // admin:wrong
const Header kBob{"Authorization", "Basic Ym9iOnNlY3JldA=="};        // bob:secret
// The values of kApp and kClient are handed to the server by settings(), so both tokens are known
// from the start, without a request to create them.
const Header kApp{"X-Clarid-Key", "AppTokenOfTest1"};
const Header kClient{"X-Clarid-Key", "ClientTokenOf01"};

// Builds a Basic credentials header from "name:password" by base64, for users whose name or
// password changes during a test.
Header basic(const std::string& pair) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < pair.size(); i += 3) {
    // Three bytes are packed into 24 bits, the first one highest. The cast keeps a byte above 127
    // from being sign-extended over the others.
    std::uint32_t bits = static_cast<unsigned char>(pair[i]) << 16;
    if (i + 1 < pair.size()) bits |= static_cast<unsigned char>(pair[i + 1]) << 8;
    if (i + 2 < pair.size()) bits |= static_cast<unsigned char>(pair[i + 2]);
    for (std::size_t k = 0; k < 4; ++k) {
      // A group holding r bytes yields r + 1 characters and is then padded with '='. "robert:new"
      // has 10 bytes, so its last group starts at i = 9 with just "w": k = 0 and 1 give "dw", k =
      // 2 and 3 give "==".
      out.push_back(i + k <= pair.size() ? kAlphabet[(bits >> (18 - 6 * k)) & 63] : '=');
    }
  }
  return {"Authorization", "Basic " + out};
}

// The administrator owns application 1 (token kApp), client 1 (kClient) and message 1;
// bob (user 2) is no administrator and owns nothing yet.
class StandIn {
 public:
  // The ids used throughout the tests follow from this setup: bob becomes user 2 after the
  // administrator, and the message pushed here is number 1. EXPECT is used because ASSERT returns
  // from the function, which a constructor does not allow.
  StandIn() : state_(settings()) {
    EXPECT_EQ(send("POST", "/user", {kAdmin}, R"({"name":"bob","pass":"secret"})").status, 200);
    EXPECT_EQ(send("POST", "/message", {kApp}, R"({"message":"first"})").status, 200);
  }
  // Static, so that it can be called in the initializer list before the state exists.
  static Settings settings() {
    Settings s;
    s.app_token = kApp.second;
    s.client_token = kClient.second;
    return s;
  }
  // Calls the state directly, with no socket, thread or delay in between. An accepted stream
  // therefore shows up simply as a reply with status 101.
  Reply send(std::string method, std::string target, HeaderList headers = {},
             std::string body = "") {
    return state_.Handle(
        Exchange{std::move(method), std::move(target), std::move(headers), std::move(body)});
  }
  // For requests that must succeed. An answer other than 200 is recorded as a failure and gives a
  // null value, as does an empty body. The target is copied rather than moved because the failure
  // message still needs it.
  json::value sendJson(std::string method, std::string target, HeaderList headers = {},
                       std::string body = "") {
    Reply reply = send(std::move(method), target, std::move(headers), std::move(body));
    EXPECT_EQ(reply.status, 200) << target << ": " << reply.body;
    return reply.status == 200 && !reply.body.empty() ? json::parse(reply.body) : json::value();
  }
  // The ids of a listing, in its order.
  static std::vector<std::int64_t> ids(const json::value& list) {
    std::vector<std::int64_t> out;
    for (const auto& item : list.as_array()) out.push_back(item.at("id").to_number<std::int64_t>());
    return out;
  }

 private:
  // Each StandIn has a state of its own, so nothing done to one shows in another.
  ServerState state_;
};

// GoogleTest builds a new fixture for each test, so ids start afresh in every one and no test
// depends on another having run.
class RoutesTest : public ::testing::Test, public StandIn {};

// Each error answer is the server's Error record for its status.
void expectErrorRecord(const Reply& reply, const std::string& what) {
  // With an error code, an answer that is not JSON becomes a test failure that shows the body
  // instead of an exception. An ASSERT leaves only this function; the calling loop goes on to its
  // next case.
  std::error_code ec;
  json::value body = json::parse(reply.body, ec);
  ASSERT_FALSE(ec) << what << ": " << reply.body;
  ASSERT_TRUE(body.is_object()) << what;
  // The size check makes a fourth key fail, which the lookups below would not notice.
  EXPECT_EQ(body.as_object().size(), 3u) << what << ": " << reply.body;
  EXPECT_EQ(body.at("error").as_string(), ReasonPhrase(reply.status)) << what;
  EXPECT_EQ(body.at("errorCode"), reply.status) << what;
  EXPECT_TRUE(body.at("errorDescription").is_string()) << what;
}

// Tries each route with each credential. In bob's column, 403 marks routes that need an
// administrator, and 404 marks things that exist but belong to the administrator. 401 means the
// credentials do not count for that route, as when an application token tries to delete messages.
TEST_F(RoutesTest, EveryRouteTakesTheCredentialsOfTheApi) {
  // The boundary must agree with the "--b0" lines of the body below.
  const Header form{"Content-Type", "multipart/form-data; boundary=b0"};
  const std::string image =
      "--b0\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nPNG\r\n--b0--\r\n";
  // The position in this list selects the column of `status` in the table, so a credential added
  // or moved here needs the same change in every row.
  const std::vector<std::optional<Header>> credentials = {std::nullopt, kApp,       kClient,
                                                          kAdmin,       kWrongPass, kBob};
  struct Case {
    std::string method, target, body;
    std::vector<int> status;  // for each of the credentials above
    // Last and with a default, so that only the rows needing further headers name them.
    HeaderList extra = {};
  } cases[] = {
      // nobody, application token, client token, admin, wrong password, bob
      {"GET", "/version", "", {200, 200, 200, 200, 200, 200}},
      {"POST", "/message", R"({"message":"m"})", {401, 200, 401, 401, 401, 401}},
      {"GET", "/message", "", {401, 200, 200, 200, 401, 200}},
      {"DELETE", "/message", "", {401, 401, 200, 200, 401, 200}},
      {"DELETE", "/message/1", "", {401, 401, 200, 200, 401, 404}},
      {"GET", "/application/1/message", "", {401, 401, 200, 200, 401, 404}},
      {"DELETE", "/application/1/message", "", {401, 401, 200, 200, 401, 404}},
      {"GET", "/stream", "", {401, 401, 101, 401, 401, 401}, {{"Upgrade", "websocket"}}},
      {"GET", "/client", "", {401, 401, 200, 200, 401, 200}},
      {"POST", "/client", R"({"name":"c"})", {401, 401, 200, 200, 401, 200}},
      {"PUT", "/client/1", R"({"name":"c"})", {401, 401, 200, 200, 401, 404}},
      {"DELETE", "/client/1", "", {401, 401, 200, 200, 401, 404}},
      {"GET", "/application", "", {401, 401, 200, 200, 401, 200}},
      {"POST", "/application", R"({"name":"a"})", {401, 401, 200, 200, 401, 200}},
      {"PUT", "/application/1", R"({"name":"a"})", {401, 401, 200, 200, 401, 404}},
      {"DELETE", "/application/1", "", {401, 401, 200, 200, 401, 404}},
      {"POST", "/application/1/image", image, {401, 401, 200, 200, 401, 404}, {form}},
      {"GET", "/user", "", {401, 401, 200, 200, 401, 403}},
      {"POST", "/user", R"({"name":"carol","pass":"p"})", {401, 401, 200, 200, 401, 403}},
      {"GET", "/user/2", "", {401, 401, 200, 200, 401, 403}},
      {"POST", "/user/2", R"({"name":"bob","admin":false})", {401, 401, 200, 200, 401, 403}},
      {"DELETE", "/user/2", "", {401, 401, 200, 200, 401, 403}},
      {"GET", "/current/user", "", {401, 401, 200, 200, 401, 200}},
      {"POST", "/current/user/password", R"({"pass":"p"})", {401, 401, 200, 200, 401, 200}},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < credentials.size(); ++i) {
      StandIn fresh;  // every cell on a server of its own, so deletes do not carry over
      HeaderList headers = c.extra;
      // The empty first entry sends no credentials at all, which is a different case from the
      // wrong password.
      if (credentials[i]) headers.push_back(*credentials[i]);
      const Reply reply = fresh.send(c.method, c.target, headers, c.body);
      const std::string what = c.method + " " + c.target + " with credential " + std::to_string(i);
      EXPECT_EQ(reply.status, c.status[i]) << what << ": " << reply.body;
      // Checks the body as well as the status, so that refused credentials, missing rights and
      // unknown ids are all held to the same error format.
      if (reply.status >= 400) expectErrorRecord(reply, what);
    }
  }
}

// One long story in which the steps build on each other: bob makes an application, a message and a
// client, and each is checked to be closed to the administrator before bob deletes his own. The
// order matters, because later steps use the tokens and ids of earlier ones.
TEST_F(RoutesTest, ApplicationsAndClientsBelongToTheirUser) {
  json::value app = sendJson("POST", "/application", {kBob}, R"({"name":"backup"})");
  const std::string app_id = std::to_string(app.at("id").as_int64());
  const std::string app_token(app.at("token").as_string());
  // Application ids are counted across users, so bob's first application is number 2.
  EXPECT_EQ(ids(sendJson("GET", "/application", {kBob})), std::vector<std::int64_t>{2});
  EXPECT_EQ(ids(sendJson("GET", "/application", {kAdmin})), std::vector<std::int64_t>{1});

  // An update replaces name and description and keeps token and image.
  json::value updated = sendJson("PUT", "/application/" + app_id, {kBob},
                                 R"({"name":"nightly","description":"at two"})");
  // Compared as parsed values, so the order of keys does not matter here; the error answers below
  // are compared as text, where it does.
  EXPECT_EQ(updated, json::parse(R"({"id":2,"token":")" + app_token +
                                 R"(","name":"nightly","description":"at two",)"
                                 R"("image":"image/default.png"})"));
  EXPECT_EQ(
      send("PUT", "/application/" + app_id, {kBob}, R"({"description":"x"})").body,
      R"({"error":"Bad Request","errorCode":400,"errorDescription":"Field 'name' is required"})");

  // Bob's messages are his alone.
  sendJson("POST", "/message", {{"X-Clarid-Key", app_token}}, R"({"message":"done"})");
  // Message ids too are shared by all users: bob's first message is 2, after the one pushed by the
  // constructor.
  EXPECT_EQ(ids(sendJson("GET", "/message", {kBob}).at("messages")), std::vector<std::int64_t>{2});
  EXPECT_EQ(ids(sendJson("GET", "/message", {kAdmin}).at("messages")),
            std::vector<std::int64_t>{1});
  // Being an administrator opens no other user's applications. The answer is 404, as for an id
  // that does not exist.
  EXPECT_EQ(
      send("DELETE", "/application/" + app_id, {kAdmin}).body,
      R"({"error":"Not Found","errorCode":404,"errorDescription":"app with id 2 doesn't exist"})");

  // A client's token stands for its user.
  json::value client = sendJson("POST", "/client", {kBob}, R"({"name":"laptop"})");
  const Header bobs_client{"X-Clarid-Key", std::string(client.at("token").as_string())};
  EXPECT_EQ(sendJson("GET", "/current/user", {bobs_client}),
            json::parse(R"({"id":2,"name":"bob","admin":false})"));
  // The client renames itself with its own token; the steps after this show that the token still
  // works.
  EXPECT_EQ(sendJson("PUT", "/client/2", {bobs_client}, R"({"name":"desk"})").at("name"), "desk");
  EXPECT_EQ(ids(sendJson("GET", "/client", {kBob})), std::vector<std::int64_t>{2});
  EXPECT_EQ(send("DELETE", "/client/2", {kAdmin}).status, 404);

  // Deleting the application takes its messages; its token pushes no more.
  EXPECT_EQ(send("DELETE", "/application/" + app_id, {bobs_client}).status, 200);
  EXPECT_EQ(sendJson("GET", "/message", {kBob}).at("paging").at("size"), 0);
  EXPECT_EQ(send("POST", "/message", {{"X-Clarid-Key", app_token}}, R"({"message":"m"})").status,
            401);
  // Deleted with bob's password, after which the client's token must stop working at once.
  EXPECT_EQ(send("DELETE", "/client/2", {kBob}).status, 200);
  EXPECT_EQ(send("GET", "/current/user", {bobs_client}).status, 401);
}

// The fixture has already pushed message 1, so the four pushed here get ids equal to `i` and the
// server holds 1 to 5.
TEST_F(RoutesTest, MessagesPageBackwardsAndAreDeletedOneByOneOrAll) {
  for (int i = 2; i <= 5; ++i) {
    // The pieces join to {"message":"m2"} for i = 2.
    sendJson("POST", "/message", {kApp}, R"({"message":"m)" + std::to_string(i) + "\"}");
  }
  // The first three rows follow "next" from page to page. With since=2 only message 1 is left,
  // fewer than the limit, so no "next" is given. The last row has no limit and gets the default.
  struct Page {
    std::string target;
    std::vector<std::int64_t> ids;
    std::string next;  // empty: the last page
  } pages[] = {
      {"/message?limit=2", {5, 4}, "/message?limit=2&since=4"},
      {"/message?limit=2&since=4", {3, 2}, "/message?limit=2&since=2"},
      {"/message?limit=2&since=2", {1}, ""},
      {"/application/1/message?limit=3", {5, 4, 3}, "/application/1/message?limit=3&since=3"},
      {"/message?since=3", {2, 1}, ""},
  };
  for (const auto& page : pages) {
    json::value body = sendJson("GET", page.target, {kClient});
    EXPECT_EQ(ids(body.at("messages")), page.ids) << page.target;
    const json::object& paging = body.at("paging").as_object();
    // A missing "next" is read as empty text, so a last page that still names a next one fails as
    // well.
    EXPECT_EQ(paging.contains("next") ? std::string(paging.at("next").as_string()) : "", page.next)
        << page.target;
    EXPECT_EQ(paging.at("size"), page.ids.size()) << page.target;
  }
  // The limits just outside 1 to 200, and a negative "since".
  for (const char* target : {"/message?limit=0", "/message?limit=201", "/message?since=-1"}) {
    EXPECT_EQ(send("GET", target, {kClient}).status, 400) << target;
  }

  // The pages were read with the client's token and the deletions use the password: both stand for
  // the same user.
  EXPECT_EQ(send("DELETE", "/message/3", {kAdmin}).status, 200);
  EXPECT_EQ(
      send("DELETE", "/message/3", {kAdmin}).body,
      R"({"error":"Not Found","errorCode":404,"errorDescription":"message with id 3 doesn't exist"})");
  // The remaining messages keep their ids, leaving a gap at 3.
  EXPECT_EQ(ids(sendJson("GET", "/message", {kAdmin}).at("messages")),
            (std::vector<std::int64_t>{5, 4, 2, 1}));
  EXPECT_EQ(send("DELETE", "/application/1/message", {kAdmin}).status, 200);
  EXPECT_EQ(sendJson("GET", "/message", {kAdmin}).at("messages").as_array().size(), 0u);
  // An unknown application is an error, whereas the existing one emptied above would give an empty
  // list.
  EXPECT_EQ(send("GET", "/application/9/message", {kAdmin}).status, 404);
}

// "extras" is kept as sent and answered between "priority" and "date"; a message without
// it is answered without the key.
TEST_F(RoutesTest, MessagesKeepTheirExtras) {
  Reply created =
      send("POST", "/message", {kApp},
           R"({"message":"m","extras":{"client::display":{"contentType":"text/markdown"}}})");
  ASSERT_EQ(created.status, 200) << created.body;
  // Searched in the raw text because comparing parsed objects would ignore the order of keys. The
  // match starts at "priority" and ends at "date", which proves that "extras" stands between them.
  EXPECT_NE(created.body.find(R"("priority":0,"extras":{"client::display":{"contentType":)"
                              R"("text/markdown"}},"date":")"),
            std::string::npos)
      << created.body;
  // The newest comes first: item 0 is the message just created and item 1 is the fixture's, which
  // was sent without extras.
  const json::value listed = sendJson("GET", "/message", {kAdmin}).at("messages");
  EXPECT_EQ(listed.at(0), json::parse(created.body));
  EXPECT_FALSE(listed.at(1).as_object().contains("extras"));
  for (const char* body : {R"({"message":"m","extras":[1]})", R"({"message":"m","extras":"x"})"}) {
    EXPECT_EQ(
        send("POST", "/message", {kApp}, body).body,
        R"({"error":"Bad Request","errorCode":400,"errorDescription":"Field 'extras' must be an object"})");
  }
}

// The refusals run first, while user 1 is the sole administrator; two of them depend on that, and
// bob is made an administrator only afterwards.
TEST_F(RoutesTest, UsersAreKeptByAnAdministrator) {
  struct Refusal {
    // Each request must leave the users as they were: the steps below still expect bob under id 2
    // and the administrator's old password.
    std::string method, target, body, description;
  } refusals[] = {
      {"POST", "/user", R"({"name":"bob","pass":"x"})", "username already exists"},
      {"POST", "/user", R"({"name":"carol"})", "Field 'pass' is required"},
      {"POST", "/user/2", R"({"name":"admin"})", "username already exists"},
      {"POST", "/user/1", R"({"name":"admin","admin":false})",
       "the last administrator keeps their rights"},
      {"DELETE", "/user/1", "", "the last administrator cannot be deleted"},
      {"POST", "/current/user/password", R"({"pass":""})", "Field 'pass' is required"},
  };
  for (const auto& r : refusals) {
    const Reply reply = send(r.method, r.target, {kAdmin}, r.body);
    EXPECT_EQ(reply.status, 400) << r.target;
    EXPECT_EQ(json::parse(reply.body).at("errorDescription").as_string(), r.description)
        << r.target;
  }
  EXPECT_EQ(json::parse(send("GET", "/user/99", {kAdmin}).body).at("errorDescription"),
            "user with id 99 doesn't exist");

  // Renamed, made an administrator and given a new password, bob logs in anew.
  EXPECT_EQ(sendJson("POST", "/user/2", {kAdmin}, R"({"name":"robert","admin":true,"pass":"new"})"),
            json::parse(R"({"id":2,"name":"robert","admin":true})"));
  // kBob still carries the old name and password, neither of which is valid now.
  EXPECT_EQ(send("GET", "/current/user", {kBob}).status, 401);
  const Header robert = basic("robert:new");
  // This route gives 403 to users without the right, so the 200 checked by sendJson shows that
  // robert's new rights are in force.
  EXPECT_EQ(ids(sendJson("GET", "/user", {robert})), (std::vector<std::int64_t>{1, 2}));

  // A password changed by its user; the old one no longer counts.
  EXPECT_EQ(send("POST", "/current/user/password", {robert}, R"({"pass":"newer"})").status, 200);
  // The header was accepted by the two requests above, so the 401 comes from the password change
  // alone.
  EXPECT_EQ(send("GET", "/current/user", {robert}).status, 401);
  const Header newer = basic("robert:newer");
  EXPECT_EQ(send("GET", "/current/user", {newer}).status, 200);

  // A deleted user takes their applications and clients along.
  const std::string token(
      sendJson("POST", "/client", {newer}, R"({"name":"phone"})").at("token").as_string());
  // This becomes application 2, since only the fixture's application came before it; the request
  // to /application/2 below relies on that.
  sendJson("POST", "/application", {newer}, R"({"name":"cron"})");
  // Allowed although user 2 is now an administrator, because user 1 remains one.
  EXPECT_EQ(send("DELETE", "/user/2", {kAdmin}).status, 200);
  EXPECT_EQ(send("GET", "/current/user", {newer}).status, 401);
  // The token worked for nobody but the deleted user, so it must fail just as the password does.
  EXPECT_EQ(send("GET", "/current/user", {{"X-Clarid-Key", token}}).status, 401);
  EXPECT_EQ(send("PUT", "/application/2", {kAdmin}, R"({"name":"x"})").status, 404);
  EXPECT_EQ(ids(sendJson("GET", "/user", {kAdmin})), std::vector<std::int64_t>{1});
}

}  // namespace
}  // namespace clarid::testserver
