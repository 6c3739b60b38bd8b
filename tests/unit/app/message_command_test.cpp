// `clarid message ...` in process over a fake server: listing with its pages, deleting
// one, an application's or every message, and the confirmation that guards the last two.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api_command_world.hpp"

namespace clarid::testsupport {
namespace {

std::string messageJson(int id, const std::string& text) {
  return R"({"id":)" + std::to_string(id) + R"(,"appid":2,"message":")" + text +
         R"(","title":"T","priority":5,"date":"2026-12-21T10:15:02Z"})";
}

// A page of the given messages; `next` when the server has more.
std::string pageJson(const std::vector<int>& ids, bool next) {
  std::string messages;
  for (int id : ids)
    messages += (messages.empty() ? "" : ",") + messageJson(id, "m" + std::to_string(id));
  const std::string paging = std::string(R"({)") + (next ? R"("next":"more",)" : "") +
                             R"("size":)" + std::to_string(ids.size()) + R"(,"since":0,"limit":2})";
  return R"({"paging":)" + paging + R"(,"messages":[)" + messages + "]}";
}

class MessageCommandTest : public ::testing::Test {
 protected:
  // Dates show in local time; UTC here, so the table is the same everywhere.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) old_tz_ = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (old_tz_) {
      ::setenv("TZ", old_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_tz_;
};

TEST_F(MessageCommandTest, EachCommandLine) {
  const std::string kTable =
      "ID  APP  DATE                 PRIORITY  TITLE  MESSAGE\n"
      "3   2    2026-12-21 10:15:02  5         T      m3\n"
      "2   2    2026-12-21 10:15:02  5         T      m2\n";
  const CommandCase cases[] = {
      {"list: the first page, newest first",
       {.words = {"message", "list"},
        .stubs = {{"GET", "/message?limit=100", 200, pageJson({3, 2}, true)}}},
       {"GET /message?limit=100"},
       "token " + kClientToken,
       "",
       kTable},
      {"list --all pages back below the oldest id of each page",
       {.words = {"message", "list", "--all", "--limit", "2", "--json"},
        .stubs = {{"GET", "/message?limit=2", 200, pageJson({5, 4}, true)},
                  {"GET", "/message?limit=2&since=4", 200, pageJson({3, 2}, true)},
                  {"GET", "/message?limit=2&since=2", 200, pageJson({1}, false)}}},
       {"GET /message?limit=2", "GET /message?limit=2&since=4", "GET /message?limit=2&since=2"},
       "token " + kClientToken,
       "",
       "[" + messageJson(5, "m5") + "," + messageJson(4, "m4") + "," + messageJson(3, "m3") + "," +
           messageJson(2, "m2") + "," + messageJson(1, "m1") + "]\n"},
      {"list --json keeps every member the server sent, as it sent it",
       {.words = {"message", "list", "--json"},
        .stubs = {{"GET", "/message?limit=100", 200,
                   R"({"paging":{"size":1,"since":0,"limit":100},"messages":[)"
                   R"({"id":7,"extras":{"client::display":{"contentType":"text/markdown"}},)"
                   R"("message":"m","future":[1, 2]}]})"}}},
       {"GET /message?limit=100"},
       "token " + kClientToken,
       "",
       R"([{"id":7,"extras":{"client::display":{"contentType":"text/markdown"}},)"
       R"("message":"m","future":[1, 2]}])"
       "\n"},
      {"list of one application, older than an id",
       {.words = {"message", "list", "--app", "2", "--since", "4"},
        .stubs = {{"GET", "/application/2/message?limit=100&since=4", 200,
                   pageJson({3, 2}, false)}}},
       {"GET /application/2/message?limit=100&since=4"},
       "token " + kClientToken,
       "",
       kTable},
      {"list of a missing application",
       {.words = {"message", "list", "--app", "9"},
        .stubs = {{"GET", "/application/9/message?limit=100", 404,
                   ErrorBody(404, "Not Found", "app with id 9 doesn't exist")}}},
       {"GET /application/9/message?limit=100"},
       "token " + kClientToken,
       "",
       "",
       "clarid message list: 404 Not Found: app with id 9 doesn't exist\n",
       1},
      {"delete one",
       {.words = {"message", "delete", "3"}, .stubs = {{"DELETE", "/message/3", 200, ""}}},
       {"DELETE /message/3"},
       "token " + kClientToken,
       "",
       "deleted message 3\n"},
      {"delete --all --yes",
       {.words = {"message", "delete", "--all", "--yes"},
        .stubs = {{"DELETE", "/message", 200, ""}}},
       {"DELETE /message"},
       "token " + kClientToken,
       "",
       "deleted every message\n"},
      {"delete --all refuses without --yes when not on a terminal",
       {.words = {"message", "delete", "--all"}},
       {},
       "token " + kClientToken,
       "",
       "",
       "clarid message delete --all: give --yes to delete without being asked (no terminal to "
       "ask on)\n",
       1},
      {"delete --all asks on a terminal",
       {.words = {"message", "delete", "--all"},
        .stubs = {{"DELETE", "/message", 200, ""}},
        .stdin_kind = InputKind::kTerminal,
        .input = "y\n"},
       {"DELETE /message"},
       "token " + kClientToken,
       "",
       "deleted every message\n",
       "Delete every message? [y/N] "},
      {"delete --app asks, and no is no",
       {.words = {"message", "delete", "--app", "2"},
        .stdin_kind = InputKind::kTerminal,
        .input = "\n"},
       {},
       "token " + kClientToken,
       "",
       "",
       "Delete every message of app 2? [y/N] clarid message delete --app 2: nothing deleted\n",
       1},
      {"delete --app --yes",
       {.words = {"message", "delete", "--app", "2", "-y"},
        .stubs = {{"DELETE", "/application/2/message", 200, ""}}},
       {"DELETE /application/2/message"},
       "token " + kClientToken,
       "",
       "deleted the messages of app 2\n"},
      {"delete takes one way only",
       {.words = {"message", "delete", "3", "--all"}},
       {},
       "token " + kClientToken,
       "",
       "",
       "clarid message delete 3 --all: give one of ID, --app ID and --all\n",
       1},
  };
  for (const CommandCase& c : cases) ExpectCase(c);
}

}  // namespace
}  // namespace clarid::testsupport
