// `watch` as a whole, run in process: its words, the server reached through a fake HTTP
// client that lists stored messages and opens a scripted stream, standard output as a
// reader takes it, and how the command ends (the user's Ctrl-C, a reader gone away, a
// refused token, --poll's one listing), the waits between attempts taken by the test.
#include "command/watch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <clarid/restclient/http/websocket.hpp>
#include "cli/application.hpp"
#include "cmdline/run.hpp"
#include "support/fake_http_client.hpp"
#include "utils_fakes.hpp"

namespace clarid::command {
namespace {

using namespace std::chrono_literals;
using testsupport::ExitStatus;
using testsupport::FakeWorld;

const std::string kUrl = "http://127.0.0.1:8080";
const std::string kClientToken = "CwatchTok01";

// The record of message `id` as the server sends it; an extra member shows that --json
// prints the record as it came.
std::string record(std::uint64_t id, std::int64_t priority = 5) {
  return R"({"id":)" + std::to_string(id) + R"(,"appid":1,"message":"number )" +
         std::to_string(id) + R"(","title":"T","priority":)" + std::to_string(priority) +
         R"(,"date":"2026-01-01T00:00:00Z","extras":{"k":"v"}})";
}

// One stream the server opens: its frames (messages created after any listing, so none
// of them is stored), then how it ends. Unless it drops, it stays open until the watch
// closes it (its request's context is cancelled).
struct Stream {
  std::vector<std::string> frames = {};
  // The connection is reset once the frames are sent and the catch-up of this connection
  // has been listed (so that its page is that of this stream's time).
  bool drops = false;
  // Stored in the server as this stream opens, so only its catch-up can bring them.
  std::vector<std::uint64_t> stored_meanwhile = {};
};

// The fake server's stream: frames handed out one per Read, then a reset or the wait
// for the watch to close it.
class ScriptedSocket : public http::WebSocket {
 public:
  // `drop`, when given, is called once the frames are sent, and the connection is reset.
  ScriptedSocket(std::vector<std::string> frames, std::function<void()> drop,
                 std::shared_ptr<Context> context)
      : frames_(frames.begin(), frames.end()),
        drop_(std::move(drop)),
        context_(std::move(context)) {}

  Result<std::optional<std::string>> Read() override {
    if (!frames_.empty()) {
      std::string frame = std::move(frames_.front());
      frames_.pop_front();
      return std::optional<std::string>(std::move(frame));
    }
    if (drop_) {
      drop_();
      return Fail("read: Connection reset by peer");
    }
    // Registered before the lock is taken: a context already cancelled runs the callback
    // at once, on this thread.
    const auto link = context_->OnCancel([this] {
      std::lock_guard inner(mutex_);
      closed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    // Bounded: a watch that never closes its stream fails the test instead of hanging it.
    const bool closed = closed_.wait_for(lock, 10s, [this] { return context_->Cancelled(); });
    lock.unlock();
    context_->RemoveCallback(link);
    if (!closed) {
      ADD_FAILURE() << "the watch did not close its stream";
      return Fail("the stream was never closed");
    }
    return std::optional<std::string>();
  }

 private:
  std::deque<std::string> frames_;
  std::function<void()> drop_;
  std::shared_ptr<Context> context_;
  std::mutex mutex_;
  std::condition_variable closed_;
};

// Answers like the server: the listing of the stored messages (newest first, "since" N
// keeping the ids below N, at most "limit"), the streams in turn, and a 401 to any other
// token than kClientToken.
class FakeServer {
 public:
  FakeServer(std::vector<std::uint64_t> stored, std::vector<Stream> streams)
      : stored_(stored.begin(), stored.end()), streams_(streams.begin(), streams.end()) {
    client->Register("GET", testsupport::FakeHttpClient::kAny,
                     [this](const http::Request& request) { return List(request); });
    client->OnUpgrade([this](const http::Request& request) -> Result<http::WebSocketUpgrade> {
      if (auto refused = Refusal(request))
        return http::WebSocketUpgrade{nullptr, std::move(refused)};
      std::lock_guard lock(mutex_);
      if (streams_.empty()) return Fail("dial tcp 127.0.0.1:8080: connection refused");
      Stream stream = std::move(streams_.front());
      streams_.pop_front();
      stored_.insert(stream.stored_meanwhile.begin(), stream.stored_meanwhile.end());
      std::function<void()> drop;
      if (stream.drops) {
        drop = [this, listed_before = listings_] {
          std::unique_lock wait(mutex_);
          EXPECT_TRUE(listed_.wait_for(wait, 10s, [&] { return listings_ > listed_before; }))
              << "the watch did not catch up on its connection";
        };
      }
      return http::WebSocketUpgrade{
          std::make_unique<ScriptedSocket>(stream.frames, drop, request.context), nullptr};
    });
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const http::Request& request : client->Requests()) targets.push_back(request.url.target);
    return targets;
  }

  const std::shared_ptr<testsupport::FakeHttpClient> client =
      std::make_shared<testsupport::FakeHttpClient>();

 private:
  static std::unique_ptr<http::Response> Answer(int code, std::string phrase, std::string body) {
    return std::make_unique<testsupport::FakeResponse>(
        code, std::to_string(code) + " " + phrase,
        std::vector<http::Header>{{"Content-Type", "application/json"}}, std::move(body));
  }

  static std::unique_ptr<http::Response> Refusal(const http::Request& request) {
    if (testsupport::HeaderOf(request, "X-Clarid-Key") == kClientToken) return nullptr;
    return Answer(401, "Unauthorized",
                  R"({"error":"Unauthorized","errorCode":401,"errorDescription":"you need to )"
                  R"(provide a valid access token or user credentials to access this api"})");
  }

  static std::optional<std::uint64_t> QueryNumber(const std::string& target,
                                                  const std::string& name) {
    const auto at = target.find(name + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::stoull(target.substr(at + name.size() + 1));
  }

  Result<std::unique_ptr<http::Response>> List(const http::Request& request) {
    if (auto refused = Refusal(request)) return refused;
    const std::string& target = request.url.target;
    EXPECT_TRUE(target.starts_with("/message?")) << target;
    const std::uint64_t limit = QueryNumber(target, "limit").value_or(100);
    const std::uint64_t since = QueryNumber(target, "since").value_or(0);
    std::string messages;
    std::size_t listed = 0;
    std::lock_guard lock(mutex_);
    for (auto id = stored_.rbegin(); id != stored_.rend() && listed < limit; ++id) {
      if (since > 0 && *id >= since) continue;
      messages += (listed++ == 0 ? "" : ",") + record(*id);
    }
    ++listings_;
    listed_.notify_all();
    return Answer(200, "OK",
                  R"({"messages":[)" + messages + R"(],"paging":{"size":)" +
                      std::to_string(listed) + R"(,"since":)" + std::to_string(since) +
                      R"(,"limit":)" + std::to_string(limit) + "}}");
  }

  std::mutex mutex_;
  std::condition_variable listed_;
  int listings_ = 0;
  std::set<std::uint64_t> stored_;
  std::deque<Stream> streams_;
};

// Standard output as its reader takes it: once `lines` lines came, the reader either
// presses Ctrl-C (`press`, which does what the signal does) or goes away, so that every
// later write fails as one to a closed pipe does.
class ReaderOutput : public TextOutput {
 public:
  void Write(std::string_view text) override {
    if (gone_) {
      failed_ = true;
      return;
    }
    text_.append(text);
    if (static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) < lines) return;
    if (goes_away) {
      gone_ = true;
    } else if (press) {
      std::exchange(press, {})();
    }
  }
  const std::string& str() const { return text_; }

  std::size_t lines = 0;
  bool goes_away = false;
  std::function<void()> press;

 private:
  std::string text_;
  bool gone_ = false;
};

struct WatchRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::int64_t> waits;  // between attempts, in seconds
};

class RecordingPause : public watch::Pause {
 public:
  explicit RecordingPause(std::vector<std::int64_t>& waits) : waits_(waits) {}
  // A watch that keeps dialling a server with nothing more to give is ended here, so that
  // the test fails instead of spinning.
  void Wait(std::chrono::seconds delay, const std::shared_ptr<Context>& stop) override {
    waits_.push_back(delay.count());
    if (waits_.size() > kMostWaits) {
      ADD_FAILURE() << "the watch waited more often than the test expects";
      stop->Cancel();
    }
  }
  static constexpr std::size_t kMostWaits = 5;

 private:
  std::vector<std::int64_t>& waits_;
};

// Runs `clarid watch WORDS` over the fake server until the reader stops it (after
// `lines` lines, by Ctrl-C unless `goes_away`) or the watch ends by itself.
WatchRun runWatch(FakeServer& server, const std::vector<std::string>& words, std::size_t lines,
                  bool goes_away = false) {
  FakeWorld f;
  ReaderOutput out;
  out.lines = lines;
  out.goes_away = goes_away;
  Io io{.in = f.in,
        .out = out,
        .err = f.err,
        .term = f.term,
        .ticker = f.ticker,
        .getenv = f.io.getenv,
        .exit = f.io.exit,
        .new_http_client = [&server] { return server.client; },
        .environment = f.io.environment};
  WatchRun run;
  std::shared_ptr<Context> stop;
  out.press = [&stop] {
    if (stop) stop->Cancel();  // a line printed before watching starts presses nothing
  };
  WatchWorld world{
      .cancel_on_signals = [&stop](std::shared_ptr<Context> given) -> std::shared_ptr<void> {
        stop = std::move(given);
        return nullptr;
      },
      .new_pause = [&run] { return std::make_unique<RecordingPause>(run.waits); },
  };
  auto parsed = WatchOptionTable().Parse(words);
  EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error().Error());
  if (!parsed) return run;
  try {
    watchRun(io, *parsed, world);
  } catch (const ExitStatus& exit) {
    run.status = exit.status;
  }
  run.out = out.str();
  run.err = f.err.str();
  return run;
}

std::vector<std::string> watchWords(std::vector<std::string> more,
                                    const std::string& token = kClientToken) {
  std::vector<std::string> words{"--url", kUrl, "--token", token};
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// What the stream brings after the start is shown, in the form and through the filters
// the words ask for, until the user's Ctrl-C ends the watch with status 0; the listing
// and the stream both carry the client token.
TEST(WatchCommand, ShowsWhatTheStreamBringsUntilStopped) {
  const std::string kLine = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  \\[app 1\\] ";
  struct Case {
    std::string name;
    std::vector<std::string> words;
    std::vector<std::string> shown;  // the lines printed, or their patterns
    bool exact = false;
  };
  const Case cases[] = {
      {"lines", {}, {kLine + "T: number 6", kLine + "T: number 7", kLine + "T: number 8"}},
      {"json as sent", {"--json"}, {record(6, 5), record(7, 1), record(8, 9)}, true},
      {"priority filter", {"-p", "5"}, {kLine + "T: number 6", kLine + "T: number 8"}},
  };
  for (const Case& c : cases) {
    FakeServer server({1, 2, 3, 4, 5},
                      {Stream{.frames = {record(6, 5), record(7, 1), record(8, 9)}}});
    const WatchRun run = runWatch(server, watchWords(c.words), c.shown.size());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), c.shown.size()) << c.name << ":\n" << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (c.exact) {
        EXPECT_EQ(lines[i], c.shown[i]) << c.name;
      } else {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.shown[i])))
            << c.name << ": " << lines[i];
      }
    }
    for (const http::Request& request : server.client->Requests()) {
      EXPECT_EQ(testsupport::HeaderOf(request, "X-Clarid-Key"), kClientToken) << c.name;
    }
    const auto targets = server.Targets();
    ASSERT_FALSE(targets.empty()) << c.name;
    EXPECT_EQ(targets.front(), "/message?limit=1") << c.name << ": the start is the newest id";
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/stream"), 1) << c.name;
  }
}

// A dropped stream is reported and dialled again after the world's pause; what was stored
// meanwhile comes through the catch-up, before what the new stream brings.
TEST(WatchCommand, ReconnectsAfterThePauseAndCatchesUp) {
  FakeServer server(
      {1, 2, 3}, {Stream{.drops = true}, Stream{.frames = {record(5)}, .stored_meanwhile = {4}}});
  const WatchRun run = runWatch(server, watchWords({"--json"}), 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{record(4), record(5)}));
  EXPECT_EQ(run.err, "connection to " + kUrl +
                         " lost: read: Connection reset by peer; reconnecting in 1 s\n"
                         "reconnected to " +
                         kUrl + "; 1 missed message shown\n");
  EXPECT_EQ(run.waits, (std::vector<std::int64_t>{1}));
}

// A reader that goes away (a closed pipe) ends the watch with status 0, its stream closed.
TEST(WatchCommand, ReaderThatGoesAwayEndsTheWatch) {
  FakeServer server({1}, {Stream{.frames = {record(2), record(3), record(4)}}});
  const WatchRun run = runWatch(server, watchWords({"--json"}), 1, /*goes_away=*/true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{record(2)}));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.waits.empty());
}

// A refused client token ends the watch at its first listing with one line and status 1,
// and no stream is asked for.
TEST(WatchCommand, RefusedTokenEndsItWithOneLine) {
  FakeServer server({1}, {Stream{.frames = {record(2)}}});
  server.client->AllowUnusedStubs();
  for (const bool poll : {false, true}) {
    const WatchRun run =
        runWatch(server,
                 watchWords(poll ? std::vector<std::string>{"--poll", "--since", "all"}
                                 : std::vector<std::string>{},
                            "CwrongTok01"),
                 1);
    EXPECT_EQ(run.status, 1) << poll;
    EXPECT_EQ(run.out, "") << poll;
    EXPECT_EQ(run.err, kUrl +
                           " refused the client token (401 Unauthorized): give the right one "
                           "with --token, CLARID_CLIENT_TOKEN or \"clientToken\" in the "
                           "configuration file\n")
        << poll;
  }
  EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/message?limit=1", "/message?limit=1"}));
}

// --poll shows what --since selects, oldest first and page by page, and ends with status 0
// without opening a stream.
TEST(WatchCommand, PollShowsWhatSinceSelectsAndEnds) {
  struct Case {
    std::string since;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"all", {record(1), record(2), record(3)}},
      {"2", {record(3)}},
      {"3", {}},
  };
  for (const Case& c : cases) {
    FakeServer server({1, 2, 3}, {});
    server.client->AllowUnusedStubs();  // the point: no stream is asked for
    const WatchRun run = runWatch(server, watchWords({"--json", "--poll", "--since", c.since}), 99);
    EXPECT_EQ(run.status, 0) << c.since;
    EXPECT_EQ(linesOf(run.out), c.shown) << c.since;
    EXPECT_EQ(run.err, "") << c.since;
    const auto targets = server.Targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/stream"), 0) << c.since;
  }
}

}  // namespace
}  // namespace clarid::command
