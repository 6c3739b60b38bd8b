// The watcher's loop against a scripted feed: what is shown, in which order, how often,
// and what is reported, across drops, failed catch-ups and refusals.
#include "command/watch/session.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <clarid/restclient/client/message/get_messages_responses.hpp>
#include <clarid/restclient/client/message/stream_messages_responses.hpp>
#include <clarid/restclient/client/unexpected_status.hpp>
#include <clarid/restclient/http/websocket.hpp>

#include "command/watch/verdict.hpp"

namespace clarid::command::watch {
namespace {

using Ids = std::vector<std::uint64_t>;
using namespace std::chrono_literals;

constexpr std::int64_t kFirstDate = 1798000000;  // message N is dated N minutes later

// Priorities, apps and dates follow from the id, so filters have something to choose from.
ReceivedRef messageNumber(std::uint64_t id) {
  model::Message message;
  message.ID = id;
  message.ApplicationID = 1 + id % 2;
  message.Priority = static_cast<std::int64_t>(id % 10);
  message.Message = "message " + std::to_string(id);
  message.Date = model::DateTime::FromUnix(kFirstDate + 60 * static_cast<std::int64_t>(id));
  // Message 0 stands for a record without an id, such as `{}`.
  return std::make_shared<const Received>(Received{message, id == 0 ? "{}" : ""});
}

// One subscription as the fake server plays it.
struct Visit {
  std::optional<ErrorValue> refused{};    // the upgrade fails with this; nothing else happens
  Ids created_while_away{};               // stored before the upgrade, so only a listing has them
  Ids live{};                             // stored and sent after the upgrade
  bool bad_frame = false;                 // a frame that is not a message, after the live ones
  bool drops = true;                      // ends by itself after the live ones
  std::optional<ErrorValue> ends_with{};  // how it drops: a reset unless given
  std::optional<Ids> restored{};          // the server comes back holding only these
};

// The text is repeated in `kReset`, which has to change along with it.
ErrorValue connectionReset() { return MakeError("read: Connection reset by peer"); }

class ScriptedFeed : public Feed {
 public:
  ScriptedFeed(Ids existing, std::vector<Visit> visits, std::shared_ptr<Context> stop)
      : visits_(std::move(visits)), stop_(std::move(stop)) {
    // Already there before the watch begins, so these belong to the baseline and must not be
    // shown.
    for (auto id : existing) stored_[id] = messageNumber(id);
  }

  // Listing calls that fail, by their number (the first call is 1).
  std::map<int, ErrorValue> failing_pages;

  Status Subscribe(const std::shared_ptr<Context>& context, const Subscriber& subscriber) override {
    if (next_ == visits_.size()) return waitForCancel(context);
    const Visit visit = visits_[next_++];
    if (visit.refused) return Fail(*visit.refused);
    if (visit.restored) {
      std::lock_guard lock(mutex_);
      stored_.clear();
    }
    store(visit.restored.value_or(Ids{}));
    store(visit.created_while_away);
    const int listed = Listings();
    subscriber.on_open();
    // Live messages come once the catch-up has listed, so its count is the same each run.
    waitFor(context, [&] { return Listings() > listed; });
    for (auto id : visit.live) {
      store({id});
      subscriber.on_message(messageNumber(id));
    }
    if (visit.bad_frame) subscriber.on_message(Fail("json: cannot decode a Message"));
    if (!visit.drops) return waitForCancel(context);
    return Fail(visit.ends_with ? *visit.ends_with : connectionReset());
  }

  Result<std::vector<ReceivedRef>> Page(std::optional<std::uint64_t> below, std::int64_t limit,
                                        const std::shared_ptr<Context>&) override {
    std::lock_guard lock(mutex_);
    ++pages_;
    listed_.notify_all();
    if (auto failing = failing_pages.find(pages_); failing != failing_pages.end()) {
      return Fail(failing->second);
    }
    std::vector<ReceivedRef> page;
    for (auto it = stored_.rbegin(); it != stored_.rend(); ++it) {
      if (below && it->first >= *below) continue;
      if (static_cast<std::int64_t>(page.size()) == limit) break;
      if (too_large.contains(it->first)) {
        return Fail(
            MakeError("Get \"http://push.test/message\": the answer is larger than "
                      "the limit of 64 MiB",
                      ErrorKind::kAnswerTooLarge));
      }
      // Each listing hands out records of its own, so the test can count those still held.
      auto copy = std::make_shared<const Received>(*it->second);
      handed_out_.push_back(copy);
      page.push_back(std::move(copy));
    }
    std::erase_if(handed_out_, [](const auto& record) { return record.expired(); });
    most_held_ = std::max(most_held_, handed_out_.size());
    return page;
  }

  // Ids whose listing is beyond the answer limit, alone or with others.
  std::set<std::uint64_t> too_large;

  // The most listed records alive at once, as counted at each listing.
  std::size_t MostHeld() {
    std::lock_guard lock(mutex_);
    return most_held_;
  }

  int Listings() {
    std::lock_guard lock(mutex_);
    return pages_;
  }

  // How many subscriptions ended by their cancellation.
  int Cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

 private:
  // Up to ten seconds, or until the subscription is cancelled.
  template <class Done>
  void waitFor(const std::shared_ptr<Context>& context, Done done) {
    std::unique_lock lock(mutex_);
    lock.unlock();
    for (int i = 0; i < 10000 && !done() && !context->Cancelled(); ++i) {
      lock.lock();
      listed_.wait_for(lock, 1ms);
      lock.unlock();
    }
  }

  void store(const Ids& ids) {
    std::lock_guard lock(mutex_);
    for (auto id : ids) stored_[id] = messageNumber(id);
  }

  // The last subscription stays open until the test is done; a test that never gets
  // there is ended after ten seconds.
  Status waitForCancel(const std::shared_ptr<Context>& context) {
    std::mutex mutex;
    std::condition_variable cancelled;
    const auto link = context->OnCancel([&] {
      std::lock_guard lock(mutex);
      cancelled.notify_all();
    });
    {
      std::unique_lock lock(mutex);
      if (!cancelled.wait_for(lock, 10s, [&] { return context->Cancelled(); })) stop_->Cancel();
    }
    context->RemoveCallback(link);
    std::lock_guard lock(mutex_);
    ++cancelled_;
    return {};
  }

  std::vector<Visit> visits_;
  std::size_t next_ = 0;
  std::shared_ptr<Context> stop_;
  std::mutex mutex_;
  std::condition_variable listed_;
  std::map<std::uint64_t, ReceivedRef> stored_;
  int pages_ = 0;
  int cancelled_ = 0;
  std::vector<std::weak_ptr<const Received>> handed_out_;
  std::size_t most_held_ = 0;
};

// Returns at once and only notes the delay, so a backoff of minutes costs the tests no time.
class RecordingPause : public Pause {
 public:
  void Wait(std::chrono::seconds delay, const std::shared_ptr<Context>&) override {
    waits.push_back(delay.count());
  }
  std::vector<std::int64_t> waits;
};

struct Outcome {
  int status = -1;
  Ids shown;
  std::string report;
  std::vector<std::int64_t> waits;
  std::vector<std::uint64_t> remembered;
  std::size_t most_held = 0;
};

// Runs a watch until `expected` messages were shown (or the feed gives up).
Outcome watchScript(Ids existing, std::vector<Visit> visits, std::size_t expected,
                    SessionSettings settings = {}, std::map<int, ErrorValue> failing_pages = {},
                    std::set<std::uint64_t> too_large = {}) {
  auto stop = std::make_shared<Context>();
  ScriptedFeed feed(std::move(existing), std::move(visits), stop);
  feed.failing_pages = std::move(failing_pages);
  feed.too_large = std::move(too_large);
  RecordingPause pause;
  StringOutput report;
  Outcome outcome;
  settings.address = "http://push.test";
  settings.remember = [&](std::uint64_t id) -> Status {
    outcome.remembered.push_back(id);
    return {};
  };
  const Show show = [&](const Received& received) -> Status {
    const model::Message& message = received.message;
    outcome.shown.push_back(message.ID);
    if (outcome.shown.size() == expected) stop->Cancel();
    if (message.ID == 13) return Fail("exec x (message 13): exit status 1");
    return {};
  };
  outcome.status = Watch(feed, pause, report, settings, show, stop);
  outcome.report = report.str();
  outcome.waits = pause.waits;
  outcome.most_held = feed.MostHeld();
  return outcome;
}

const std::string kReset =
    "connection to http://push.test lost: read: Connection reset by peer; reconnecting in 1 s\n";
std::string recovered(int shown) {
  return "reconnected to http://push.test; " + std::to_string(shown) +
         (shown == 1 ? " missed message shown\n" : " missed messages shown\n");
}

TEST(WatchSession, ShowsEachMessageOnceInOrderAcrossReconnects) {
  struct Case {
    std::string name;
    std::vector<Visit> visits;
    Ids shown;
    std::string report;
    std::int64_t page_size = 100;
  };
  const std::vector<Case> cases{
      {"LiveOnlyAfterTheExistingOnes", {{.live = {3, 4, 5}, .drops = false}}, {3, 4, 5}, ""},
      {"MissedWhileAwayComeBeforeTheLiveOnes",
       {{.live = {3, 4}}, {.created_while_away = {5, 6, 7}, .live = {8, 9}, .drops = false}},
       {3, 4, 5, 6, 7, 8, 9},
       kReset + recovered(3)},
      {"MissedMessagesPagedBack",
       {{.live = {3}}, {.created_while_away = {4, 5, 6, 7, 8}, .live = {9}, .drops = false}},
       {3, 4, 5, 6, 7, 8, 9},
       kReset + recovered(5),
       2},
      {"CreatedBeforeTheFirstUpgradeIsCaughtUp",
       {{.created_while_away = {3}, .live = {4}, .drops = false}},
       {3, 4},
       ""},
      {"NothingLiveBeforeTheFirstDrop",
       {{}, {}, {.created_while_away = {3, 4}, .live = {5}, .drops = false}},
       {3, 4, 5},
       kReset + recovered(0) +
           "connection to http://push.test lost: read: Connection reset by peer; reconnecting "
           "in 2 s\n" +
           recovered(2)},
      {"BadFrameIsReportedAndSkipped",
       {{.live = {3}, .bad_frame = true}, {.live = {4}, .drops = false}},
       {3, 4},
       "skipped a frame: json: cannot decode a Message\n" + kReset + recovered(0)},
      {"RecordWithoutAnIdIsReportedAndSkipped",
       {{.live = {0, 3}, .drops = false}},
       {3},
       "skipped a frame: no message id in {}\n"},
      {"FailedShowIsReportedAndWatchingGoesOn",
       {{.live = {12, 13, 14}, .drops = false}},
       {12, 13, 14},
       "exec x (message 13): exit status 1\n"},
  };
  for (const Case& c : cases) {
    SessionSettings settings;
    settings.page_size = c.page_size;
    const Outcome outcome = watchScript({1, 2}, c.visits, c.shown.size(), settings);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.shown, c.shown) << c.name;
    EXPECT_EQ(outcome.report, c.report) << c.name;
  }
}

// A live message that was also listed is shown once, whichever comes first.
TEST(WatchSession, LiveMessageAlsoListedIsShownOnce) {
  // Id 3 is both stored while away and sent live. Shown twice, it would fill the fourth place and
  // the list would end 2, 3, 3.
  const Outcome outcome = watchScript(
      {}, {{.live = {1}}, {.created_while_away = {2, 3}, .live = {3, 4}, .drops = false}}, 4);
  EXPECT_EQ(outcome.shown, (Ids{1, 2, 3, 4}));
}

TEST(WatchSession, FailedCatchUpDropsTheConnectionAndTheNextOneCatchesUp) {
  // Listing 1 takes the baseline; listing 2 is the catch-up of the first connection.
  const Outcome outcome =
      watchScript({1}, {{.created_while_away = {2}, .live = {3}, .drops = false}, {.drops = false}},
                  2, {}, {{2, MakeError("Get \"/message\": connection refused")}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.shown, (Ids{2, 3}));
  EXPECT_EQ(outcome.report,
            "connection to http://push.test lost: connection refused; reconnecting in 1 s\n" +
                recovered(2));
}

TEST(WatchSession, FiltersChooseByPriorityAndApp) {
  SessionSettings settings;
  // Both filters have to match: 3 fails on its priority, 4, 6 and 8 on their app, and 15 passes
  // with priority 5. They apply to listed messages as well as to live ones.
  settings.filters.min_priority = 4;
  settings.filters.app_id = 2;  // odd ids
  const Outcome outcome = watchScript(
      {}, {{.live = {3, 4, 5, 6}}, {.created_while_away = {7, 8}, .live = {9, 15}, .drops = false}},
      4, settings);
  EXPECT_EQ(outcome.shown, (Ids{5, 7, 9, 15}));
}

TEST(WatchSession, BackoffDoublesToAMinuteAndRestartsAfterAnUpgrade) {
  // Eight refusals in a row wait 1, 2, 4, 8, 16, 32 and then 60 twice, since 64 is cut to a
  // minute. The ninth visit opens before it drops, so the delay starts over at 1, and the refusal
  // after it waits 2.
  std::vector<Visit> visits(8, Visit{.refused = connectionReset()});
  visits.push_back({.live = {2}});
  visits.push_back({.refused = connectionReset()});
  visits.push_back({.live = {3}, .drops = false});
  const Outcome outcome = watchScript({}, visits, 2);
  EXPECT_EQ(outcome.waits, (std::vector<std::int64_t>{1, 2, 4, 8, 16, 32, 60, 60, 1, 2}));
  EXPECT_EQ(outcome.shown, (Ids{2, 3}));
}

// The lines of a stop, for the address of watchScript.
const std::string kRefusedToken =
    "http://push.test refused the client token (401 Unauthorized): give the right one with "
    "--token, CLARID_CLIENT_TOKEN or \"clientToken\" in the configuration file\n";

ErrorValue statusError(int code) {
  return MakeTypedError<client::UnexpectedStatusError>("unknown error", nullptr, code);
}

ErrorValue closedWith(int code) {
  return MakeTypedError<http::WebSocketClosedError>(
      "Get \"ws://push.test/stream\": closed by the server (" + std::to_string(code) + " policy)",
      code);
}

// What retrying cannot mend ends the watch with one line and status 1: a refusal at any
// time (whatever the body was: a record, or a proxy's page that only gave its status),
// a set-up fault before the first subscription.
TEST(WatchSession, FailuresThatRetryingCannotMendEndTheWatch) {
  using namespace client::message;
  const ErrorValue untrusted = MakeError(
      "Get \"https://push.test/message?limit=1\": tls: certificate verify failed: "
      "self-signed certificate in certificate chain",
      ErrorKind::kTlsFailure);
  struct Case {
    std::string name;
    std::vector<Visit> visits;
    std::map<int, ErrorValue> failing_pages;
    std::string report;
    std::vector<std::int64_t> waits{};
  };
  const std::vector<Case> cases{
      {"StreamRefusedAfterADrop",
       {{.live = {2}}, {.refused = MakeTypedError<StreamMessagesUnauthorized>()}},
       {},
       kReset + kRefusedToken,
       {1}},
      {"StreamForbidden",
       {{.refused = MakeTypedError<StreamMessagesForbidden>()}},
       {},
       "http://push.test refused the client token (403 Forbidden): give the right one with "
       "--token, CLARID_CLIENT_TOKEN or \"clientToken\" in the configuration file\n"},
      {"BaselineRefused", {}, {{1, MakeTypedError<GetMessagesUnauthorized>()}}, kRefusedToken},
      {"CatchUpRefused",
       {{.live = {2}, .drops = false}},
       {{2, MakeTypedError<GetMessagesUnauthorized>()}},
       kRefusedToken},
      {"RefusalWithOnlyItsStatus",
       {{.live = {2}}, {.refused = statusError(401)}},
       {},
       kReset + kRefusedToken,
       {1}},
      {"ClosedWith1008AfterMessages",
       {{.live = {2}, .ends_with = closedWith(1008)}},
       {},
       "http://push.test refused this client: closed by the server (1008 policy); check the "
       "client token\n"},
      {"WrongBasePath",
       {},
       {{1, statusError(404)}},
       "http://push.test answered 404 Not Found: no Clarid server at the base path \"/\"; check "
       "the url\n"},
      {"OtherClientError",
       {{.refused = statusError(400)}},
       {},
       "http://push.test answered 400 Bad Request; check the url\n"},
      {"UntrustedCertificate",
       {},
       {{1, untrusted}},
       "tls: certificate verify failed: self-signed certificate in certificate chain; for a "
       "server whose certificate comes from an authority of its own, name that authority with "
       "SSL_CERT_FILE or SSL_CERT_DIR\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = watchScript({1}, c.visits, 100, {}, c.failing_pages);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.report, c.report) << c.name;
    EXPECT_EQ(outcome.waits, c.waits) << c.name;
  }
}

// A watcher often starts before its server: what time can mend is tried again, each
// failure with its line, until the server is there. A 404 after the first subscription
// is a server restarting behind its proxy.
TEST(WatchSession, TransientFailuresAreRetried) {
  const std::vector<ErrorValue> transient{
      MakeError("Get \"http://push.test/message?limit=1\": connection refused",
                ErrorKind::kConnectionRefused),
      MakeError("Get \"http://push.test/message?limit=1\": lookup push.test: no such host",
                ErrorKind::kNameNotResolved),
      MakeError("Get \"http://push.test/message?limit=1\": context deadline exceeded",
                ErrorKind::kTimeout),
      statusError(503),
      statusError(408),
      statusError(429),
      closedWith(1001),
  };
  for (const ErrorValue& error : transient) {
    // Three failed subscriptions, then one that holds.
    const std::vector<Visit> visits{
        {.refused = error}, {.refused = error}, {.refused = error}, {.live = {2}, .drops = false}};
    const Outcome outcome = watchScript({1}, visits, 1);
    EXPECT_EQ(outcome.status, 0) << error.Error();
    EXPECT_EQ(outcome.shown, (Ids{2})) << error.Error();
    EXPECT_EQ(outcome.waits, (std::vector<std::int64_t>{1, 2, 4})) << error.Error();
    const std::string line = "cannot connect to http://push.test: " + ReasonOf(error);
    EXPECT_EQ(outcome.report, line + "; retrying in 1 s\n" + line + "; retrying in 2 s\n" + line +
                                  "; retrying in 4 s\n" + recovered(0))
        << error.Error();
  }
  const Outcome late_404 = watchScript(
      {1}, {{.live = {2}}, {.refused = statusError(404)}, {.live = {3}, .drops = false}}, 2);
  EXPECT_EQ(late_404.status, 0);
  EXPECT_EQ(late_404.shown, (Ids{2, 3}));
}

// A server that accepts every upgrade and closes it at once is dialled no more often
// than the backoff allows; a connection that stays up long enough starts it again.
TEST(WatchSession, AcceptThenCloseDoesNotResetTheBackoff) {
  const std::vector<Visit> visits(7, Visit{.ends_with = closedWith(1001)});
  std::vector<Visit> then_live = visits;
  then_live.push_back({.live = {2}, .drops = false});
  EXPECT_EQ(watchScript({1}, then_live, 1).waits,
            (std::vector<std::int64_t>{1, 2, 4, 8, 16, 32, 60}));
  SessionSettings stable_at_once;
  stable_at_once.stable_after = std::chrono::milliseconds(0);
  EXPECT_EQ(watchScript({1}, then_live, 1, stable_at_once).waits,
            (std::vector<std::int64_t>{1, 1, 1, 1, 1, 1, 1}));
}

// On a terminal the first subscription is told once; the failures before it are told as
// attempts to connect, the losses after it as losses.
TEST(WatchSession, StartLossAndRecoveryAreTold) {
  SessionSettings settings;
  settings.announce = true;
  const Outcome outcome = watchScript(
      {1}, {{.refused = statusError(502)}, {.live = {2}}, {.live = {3}, .drops = false}}, 2,
      settings);
  EXPECT_EQ(outcome.report,
            "cannot connect to http://push.test: 502 Bad Gateway; retrying in 1 s\n"
            "watching http://push.test (Ctrl-C to stop)\n" +
                recovered(0) + kReset + recovered(0));
}

// Where showing starts: after an id (a state file's, or --since's), at a date, or with
// everything; the starting point and each message after it are remembered.
TEST(WatchSession, StartsWhereTheSettingsSay) {
  struct Case {
    std::string name;
    std::optional<std::uint64_t> after_id;
    std::optional<std::int64_t> not_before;
    Ids shown;
    std::vector<std::uint64_t> remembered;
    std::string report = "";
  };
  const std::vector<Case> cases{
      {"ServersNewest", {}, {}, {6}, {5, 6}},
      {"AfterAnId", 2, {}, {3, 4, 5, 6}, {2, 3, 4, 5, 6}},
      {"All", 0, {}, {1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}},
      {"AtADate", {}, kFirstDate + 4 * 60, {4, 5, 6}, {0, 4, 5, 6}},
      {"IdsRestartedLower",
       9,
       {},
       {6},
       {5, 6},
       "the server's newest message is 5, below the last one seen (9): watching goes on from "
       "5\n"},
  };
  for (const Case& c : cases) {
    SessionSettings settings;
    settings.after_id = c.after_id;
    settings.not_before = c.not_before;
    settings.page_size = 2;
    const Outcome outcome =
        watchScript({1, 2, 3, 4, 5}, {{.live = {6}, .drops = false}}, c.shown.size(), settings);
    EXPECT_EQ(outcome.shown, c.shown) << c.name;
    EXPECT_EQ(outcome.remembered, c.remembered) << c.name;
    EXPECT_EQ(outcome.report, c.report) << c.name;
  }
}

// A server restored from a backup while the watcher was away numbers its messages lower:
// one line says so, and what it gets from then on is shown.
TEST(WatchSession, ServerWhoseIdsRestartLowerIsFollowed) {
  const Outcome outcome =
      watchScript({1, 2}, {{.live = {3, 4}}, {.live = {2}, .drops = false, .restored = Ids{1}}}, 3);
  EXPECT_EQ(outcome.shown, (Ids{3, 4, 2}));
  EXPECT_EQ(outcome.report,
            kReset +
                "the server's newest message is 1, below the last one seen (4): watching goes on "
                "from 1\n" +
                recovered(0));
}

// Behind a program slower than the stream, at most the queue's bound of messages waits;
// the stream is closed meanwhile and the catch-up after it lists the rest: each message
// still shown once, in order.
TEST(WatchSession, SlowProgramBoundsTheQueueAndLosesNothing) {
  auto stop = std::make_shared<Context>();
  ScriptedFeed feed(
      {1}, {{.live = {2, 3, 4, 5, 6, 7, 8, 9, 10}, .drops = false}, {.live = {11}, .drops = false}},
      stop);
  RecordingPause pause;
  StringOutput report;
  SessionSettings settings;
  settings.address = "http://push.test";
  settings.queue_messages = 3;
  Ids shown;
  const Show show = [&](const Received& received) -> Status {
    // The first message is shown only once the stream was closed behind it.
    for (int i = 0; i < 1000 && received.message.ID == 2 && feed.Cancelled() == 0; ++i) {
      std::this_thread::sleep_for(5ms);
    }
    shown.push_back(received.message.ID);
    if (received.message.ID == 11) stop->Cancel();
    return {};
  };
  EXPECT_EQ(Watch(feed, pause, report, settings, show, stop), 0);
  EXPECT_EQ(shown, (Ids{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(report.str().starts_with(
      "the program falls behind: 3 messages wait or more; the stream is read again once they "
      "are shown\nreconnected to http://push.test; "))
      << report.str();
  EXPECT_TRUE(pause.waits.empty());
}

// A long backlog is shown in order with one page in memory at a time; past the pages a
// catch-up may go back, one line says what was left out and how to list it; a stop ends
// the catch-up at once.
TEST(WatchSession, BacklogIsShownWithBoundedMemory) {
  Ids backlog;
  for (std::uint64_t id = 2; id <= 1001; ++id) backlog.push_back(id);
  SessionSettings settings;
  settings.page_size = 10;
  const Outcome whole =
      watchScript({1}, {{.created_while_away = backlog, .drops = false}}, backlog.size(), settings);
  EXPECT_EQ(whole.shown, backlog);
  EXPECT_LE(whole.most_held, 2u * 10) << "the whole backlog was held";

  SessionSettings bounded;
  bounded.page_size = 2;
  bounded.most_pages = 3;
  const Outcome left_out = watchScript(
      {1}, {{.created_while_away = {2, 3, 4, 5, 6, 7, 8, 9, 10}, .drops = false}}, 6, bounded);
  EXPECT_EQ(left_out.shown, (Ids{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(left_out.report,
            "more than 6 messages were missed: those below id 5 are left out (clarid message list "
            "--since 5 lists them)\n");

  const Outcome stopped = watchScript({1}, {{.created_while_away = backlog, .drops = false}}, 3);
  EXPECT_EQ(stopped.shown, (Ids{2, 3, 4}));
}

// A page beyond the answer limit is asked for in smaller pages; a message beyond it alone
// is reported and skipped, and the others come, in order.
TEST(WatchSession, PageBeyondTheAnswerLimitIsSplit) {
  SessionSettings settings;
  settings.page_size = 4;
  const Outcome outcome = watchScript(
      {1}, {{.created_while_away = {2, 3, 4, 5, 6, 7, 8, 9}, .live = {10}, .drops = false}}, 8,
      settings, {}, {5});
  EXPECT_EQ(outcome.shown, (Ids{2, 3, 4, 6, 7, 8, 9, 10}));
  EXPECT_EQ(outcome.report,
            "skipped a message below id 6: the answer is larger than the limit of 64 MiB\n");
}

TEST(WatchSession, PollShowsWhatTheStartSelectsAndEnds) {
  auto stop = std::make_shared<Context>();
  ScriptedFeed feed({1, 2, 3, 4}, {}, stop);
  StringOutput report;
  Ids shown;
  SessionSettings settings;
  settings.address = "http://push.test";
  settings.after_id = 2;
  const Show show = [&](const Received& received) -> Status {
    shown.push_back(received.message.ID);
    return {};
  };
  EXPECT_EQ(Poll(feed, report, settings, show, stop), 0);
  EXPECT_EQ(shown, (Ids{3, 4}));
  EXPECT_EQ(report.str(), "");

  // Stopped before it listed anything: nothing is shown, and nothing breaks.
  const auto stopped = std::make_shared<Context>();
  stopped->Cancel();
  EXPECT_EQ(Poll(feed, report, settings, show, stopped), 0);
  EXPECT_EQ(shown, (Ids{3, 4}));

  feed.failing_pages = {
      {4, MakeError("Get \"http://push.test/message?limit=1\": connection refused",
                    ErrorKind::kConnectionRefused)}};
  EXPECT_EQ(Poll(feed, report, settings, show, stop), 1);
  EXPECT_EQ(report.str(), "cannot list the messages of http://push.test: connection refused\n");
}

TEST(WatchVerdict, ReasonsAreInPeoplesWords) {
  const std::pair<ErrorValue, std::string> cases[] = {
      {MakeError("Get \"ws://h:1/stream\": closed by the server (1001 going away)"),
       "closed by the server (1001 going away)"},
      {MakeError("Post \"http://h/message\": connection refused"), "connection refused"},
      {statusError(502), "502 Bad Gateway"},
      {MakeError("Get \"ws://h:1/stream\": EOF"), "the server closed the connection"},
      {statusError(599), "status 599"},
      {MakeError("skipped: \"x\": y"), "skipped: \"x\": y"},
  };
  for (const auto& [error, reason] : cases) EXPECT_EQ(ReasonOf(error), reason);
}

}  // namespace
}  // namespace clarid::command::watch
