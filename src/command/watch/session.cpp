#include "command/watch/session.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "command/watch/format.hpp"
#include "command/watch/verdict.hpp"

namespace clarid::command::watch {

namespace {

using MessageRef = ReceivedRef;
using Clock = std::chrono::steady_clock;

// The connection an event came from: its own context, and whether its catch-up failed.
struct Connection {
  std::shared_ptr<Context> context = std::make_shared<Context>();
  bool abandoned = false;   // touched by the worker only
  bool recovering = false;  // it follows a reported loss; its catch-up says so
  bool delivered = false;   // a message came through it live; touched by the subscriber only
  bool overflowed = false;  // it was closed while the program fell behind; subscriber only
  std::optional<ErrorValue> failure;  // of its catch-up; guarded by the session's mutex
};

struct Event {
  std::shared_ptr<Connection> connection;
  MessageRef message;                    // none: the connection opened, or a note
  std::optional<std::string> note = {};  // a line to report, in order with the messages
};

class Session {
 public:
  Session(Feed& feed, Pause& pause, TextOutput& report, const SessionSettings& settings,
          const Show& show, std::shared_ptr<Context> stop)
      : feed_(feed),
        pause_(pause),
        report_(report),
        settings_(settings),
        show_(show),
        stop_(std::move(stop)) {}

  // One listing of what the starting point selects, on the calling thread.
  int PollOnce() {
    int status = 0;
    if (auto baseline = TakeBaseline(stop_); !baseline || fatal_) {
      std::optional<std::string> line = fatal_;
      if (!line) line = StopLine(baseline.error(), settings_.address, false);
      if (!line)
        line =
            "cannot list the messages of " + settings_.address + ": " + ReasonOf(baseline.error());
      Note(*line);
      status = 1;
    } else if (auto shown = ShowMissed(stop_); !shown) {
      auto line = StopLine(shown.error(), settings_.address, false);
      Note(line ? *line
                : "cannot list the messages of " + settings_.address + ": " +
                      ReasonOf(shown.error()));
      status = 1;
    }
    std::lock_guard lock(mutex_);
    quit_ = true;
    for (const Event& event : events_) {
      if (event.note) ReportLine(*event.note);
    }
    return status;
  }

  int Run() {
    std::thread worker([this] { Work(); });
    const int status = ConnectUntilStopped();
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    worker.join();
    return status;
  }

 private:
  // The calling thread: one subscription after the other.
  int ConnectUntilStopped() {
    auto backoff = settings_.first_backoff;
    bool have_baseline = false;
    bool subscribed = false;  // once: failures that only a wrong set-up explains are retried
    bool lost = false;        // a failure was reported and no connection has caught up since
    while (!stop_->Cancelled()) {
      auto connection = std::make_shared<Connection>();
      connection->recovering = lost;
      {
        std::lock_guard lock(mutex_);
        current_ = connection;
      }
      const auto link = stop_->OnCancel([context = connection->context] { context->Cancel(); });
      bool opened = false;
      Clock::time_point opened_at;
      Status ended;
      if (!Refusal()) {
        if (!have_baseline) {
          ended = TakeBaseline(connection->context);
          have_baseline = ended.has_value();
          if (fatal_) {
            Note(*fatal_);
            return 1;
          }
        }
        if (have_baseline) {
          ended = feed_.Subscribe(connection->context,
                                  SubscriberFor(connection, opened, opened_at, subscribed));
        }
      }
      stop_->RemoveCallback(link);
      if (stop_->Cancelled()) break;
      if (connection->overflowed && !Refusal() && !FailureOf(*connection)) {
        // Nothing is lost: the next catch-up lists what the stream would have brought.
        Note("the program falls behind: " + std::to_string(settings_.queue_messages) +
             " messages wait or more; the stream is read again once they are shown");
        WaitUntilShown();
        lost = true;
        continue;
      }
      std::optional<ErrorValue> why = Refusal();
      if (!why) why = FailureOf(*connection);
      if (!why && !ended) why = ended.error();
      if (why) {
        if (auto line = StopLine(*why, settings_.address, subscribed)) {
          Note(*line);
          return 1;
        }
      }
      if (opened && (connection->delivered || Clock::now() - opened_at >= settings_.stable_after)) {
        backoff = settings_.first_backoff;
      }
      const std::string reason = why ? ReasonOf(*why) : std::string("the stream ended");
      const std::string wait = std::to_string(backoff.count()) + " s";
      Note(opened ? "connection to " + settings_.address + " lost: " + reason +
                        "; reconnecting in " + wait
                  : "cannot connect to " + settings_.address + ": " + reason + "; retrying in " +
                        wait);
      lost = true;
      pause_.Wait(backoff, stop_);
      backoff = std::min(backoff * 2, settings_.max_backoff);
    }
    return 0;
  }

  // Where showing starts, taken once before the first subscription: the server's newest
  // id, or the settings' starting point unless the server's ids are below it.
  Status TakeBaseline(const std::shared_ptr<Context>& context) {
    auto newest = feed_.Page(std::nullopt, 1, context);
    if (!newest) return Fail(newest.error());
    const std::uint64_t newest_id =
        newest->empty() || !newest->front() ? 0 : newest->front()->message.ID;
    std::uint64_t start = newest_id;
    if (settings_.not_before) {
      start = 0;
      not_before_ = settings_.not_before;
    } else if (settings_.after_id) {
      start = std::min(*settings_.after_id, newest_id);
      if (*settings_.after_id > newest_id) Note(LowerIds(newest_id, *settings_.after_id));
    }
    {
      std::lock_guard lock(mutex_);
      shown_up_to_ = start;
    }
    if (settings_.remember) {
      if (auto kept = settings_.remember(start); !kept) fatal_ = kept.error().Error();
    }
    return {};
  }

  // A server restored from a backup or reset numbers its messages lower than the last one
  // seen; waiting for ids above that would hide all it gets.
  static std::string LowerIds(std::uint64_t newest, std::uint64_t seen) {
    return "the server's newest message is " + std::to_string(newest) +
           ", below the last one seen (" + std::to_string(seen) + "): watching goes on from " +
           std::to_string(newest);
  }

  Subscriber SubscriberFor(const std::shared_ptr<Connection>& connection, bool& opened,
                           Clock::time_point& opened_at, bool& subscribed) {
    return Subscriber{
        .on_open =
            [this, connection, &opened, &opened_at, &subscribed] {
              if (!subscribed && settings_.announce) {
                Note("watching " + settings_.address + " (Ctrl-C to stop)");
              }
              opened = true;
              subscribed = true;
              opened_at = Clock::now();
              Push(Event{connection, nullptr});
            },
        // A frame that is no message is reported at once, in order with the drops.
        .on_message =
            [this, connection](Result<MessageRef> message) {
              if (!message) {
                Note("skipped a frame: " + message.error().Error());
              } else if (*message && (*message)->message.ID == 0) {
                Note("skipped a frame: " + NoMessage(**message));
              } else if (*message && !connection->overflowed) {
                connection->delivered = true;
                if (!PushLive(Event{connection, std::move(*message)})) {
                  connection->overflowed = true;
                  connection->context->Cancel();
                }
              }
            },
    };
  }

  // A record without an id (`{}`, or another kind of record) is no message: it is told,
  // not dropped in silence, and shows how it began.
  static std::string NoMessage(const Received& received) {
    constexpr std::size_t kShown = 80;
    std::string shown(CutAtCharacter(received.record, kShown));
    if (received.record.size() > kShown) shown += "...";
    return "no message id in " + (shown.empty() ? std::string("the record") : shown);
  }

  void Push(Event event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  // A live message joins the queue unless the queue is full (in messages or bytes): a
  // program slower than the stream must not make the watcher hold all of it.
  bool PushLive(Event event) {
    const std::size_t bytes = SizeOf(*event.message);
    {
      std::lock_guard lock(mutex_);
      if (queued_messages_ >= settings_.queue_messages ||
          (queued_messages_ > 0 && queued_bytes_ + bytes > settings_.queue_bytes)) {
        return false;
      }
      ++queued_messages_;
      queued_bytes_ += bytes;
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
    return true;
  }

  static std::size_t SizeOf(const Received& received) {
    return sizeof received + received.record.size() + received.message.Message.size() +
           received.message.Title.size();
  }

  void WaitUntilShown() {
    std::unique_lock lock(mutex_);
    while (queued_messages_ > 0 && !stop_->Cancelled()) {
      shown_.wait_for(lock, std::chrono::milliseconds(100));
    }
  }

  // The worker thread: catch-ups and messages in the order they were received, so that a
  // slow program never holds up the subscription.
  void Work() {
    while (true) {
      Event event;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return quit_ || !events_.empty(); });
        if (events_.empty()) return;
        event = std::move(events_.front());
        events_.pop_front();
      }
      if (event.message) Unqueue(*event.message);
      // Once quitting, only the notes are left to say: the last of them tells why.
      if (event.note) {
        ReportLine(*event.note);
        continue;
      }
      if (Quitting() || event.connection->abandoned) continue;
      if (event.message) {
        Deliver(*event.message);
      } else {
        CatchUp(*event.connection);
      }
    }
  }

  // Fetches what was created since the last message accounted for, newest first page by
  // page, and shows it oldest first. When that fails the connection is dropped and its
  // live messages with it: the next catch-up fetches them again. A refused token ends
  // whichever connection is open by then.
  void CatchUp(Connection& connection) {
    auto shown = ShowMissed(connection.context);
    if (!shown) {
      connection.abandoned = true;
      {
        std::lock_guard lock(mutex_);
        connection.failure = shown.error();
        if (IsRefusal(shown.error())) {
          refusal_ = shown.error();
          if (current_) current_->context->Cancel();
        }
      }
      connection.context->Cancel();
      return;
    }
    // Cut short (a program that fell behind closed the stream): the live messages queued
    // behind would pass the rest, so they go too, and the next catch-up lists them all.
    if (connection.context->Cancelled() && !stop_->Cancelled()) {
      connection.abandoned = true;
      return;
    }
    if (connection.recovering) {
      ReportLine("reconnected to " + settings_.address + "; " + std::to_string(*shown) +
                 (*shown == 1 ? " missed message shown" : " missed messages shown"));
    }
  }

  // Oldest first, until `context` is cancelled; returns how many were shown.
  std::size_t ShowInOrder(std::vector<MessageRef>& messages, const Context& context) {
    std::ranges::sort(messages, {}, [](const MessageRef& m) { return m->message.ID; });
    std::size_t shown = 0;
    for (const MessageRef& message : messages) {
      if (context.Cancelled()) break;
      shown += Deliver(*message) ? 1 : 0;
    }
    return shown;
  }

  // The missed messages, shown oldest first with one page in memory at a time, however
  // many there are: the listing goes newest first, so a first walk goes back to the last
  // message accounted for keeping only where each page starts, and a second reads the
  // pages again from the oldest, showing each. The page in hand at the turn is not read
  // twice, so a catch-up of one page costs one listing.
  Result<std::size_t> ShowMissed(const std::shared_ptr<Context>& context) {
    const std::uint64_t known = ShownUpTo();
    std::vector<std::optional<std::uint64_t>> starts;  // each page's `below`, newest first
    std::vector<MessageRef> in_hand;
    std::optional<std::uint64_t> below;
    while (!context->Cancelled()) {
      auto page = ReadPage(below, context);
      if (!page) return Fail(page.error());
      if (!below && known > 0) {
        const std::uint64_t newest =
            page->empty() || !page->front() ? 0 : page->front()->message.ID;
        if (newest < known) {
          ReportLine(LowerIds(newest, known));
          std::lock_guard lock(mutex_);
          shown_up_to_ = newest;
          return 0;
        }
      }
      // Read again, the newest page starts above what it held: newer messages would shift
      // it, while every older page stays what it was.
      if (!below && !page->empty() && page->front()) {
        starts.push_back(page->front()->message.ID + 1);
      } else {
        starts.push_back(below);
      }
      bool reached = false;
      const std::optional<std::uint64_t> oldest = MissedOf(*page, known, in_hand, reached);
      // A short page is the last; a page that does not go further back ends it too.
      if (reached || static_cast<std::int64_t>(page->size()) < settings_.page_size || !oldest ||
          (below && *oldest >= *below)) {
        break;
      }
      if (starts.size() == settings_.most_pages) {
        ReportLine(
            "more than " +
            std::to_string(settings_.most_pages * static_cast<std::size_t>(settings_.page_size)) +
            " messages were missed: those below id " + std::to_string(*oldest) +
            " are left out (clarid message list --since " + std::to_string(*oldest) +
            " lists them)");
        break;
      }
      below = oldest;
    }
    not_before_.reset();
    std::size_t shown = ShowInOrder(in_hand, *context);
    // The pages newer than the one in hand, from the oldest of them.
    for (std::size_t at = starts.size(); at > 1 && !context->Cancelled(); --at) {
      auto page = ReadPage(starts[at - 2], context);
      if (!page) return Fail(page.error());
      bool reached = false;
      MissedOf(*page, known, in_hand, reached);
      shown += ShowInOrder(in_hand, *context);
    }
    return shown;
  }

  // The messages of the page above `known` (and the starting date) into `missed`, newest
  // first; `reached` when the page holds the end of them. Returns the oldest id read.
  std::optional<std::uint64_t> MissedOf(const std::vector<MessageRef>& page, std::uint64_t known,
                                        std::vector<MessageRef>& missed, bool& reached) {
    missed.clear();
    std::optional<std::uint64_t> oldest;
    for (const MessageRef& message : page) {
      if (!message) continue;
      if (message->message.ID == 0) {
        ReportLine("skipped a listed record: " + NoMessage(*message));
        continue;
      }
      // A starting date holds for the first catch-up; the older messages follow.
      if (message->message.ID <= known ||
          (not_before_ && message->message.Date.Unix() < *not_before_)) {
        reached = true;
        break;
      }
      missed.push_back(message);
      oldest = message->message.ID;
    }
    return oldest;
  }

  // Up to page_size messages below `below`, newest first. An answer beyond the HTTP
  // client's limit is asked for again in smaller pages, and a single message beyond it
  // is reported and skipped: a few huge messages must not stop every catch-up.
  Result<std::vector<MessageRef>> ReadPage(std::optional<std::uint64_t> below,
                                           const std::shared_ptr<Context>& context) {
    std::vector<MessageRef> page;
    std::int64_t limit = settings_.page_size;
    while (static_cast<std::int64_t>(page.size()) < settings_.page_size && !context->Cancelled()) {
      const std::int64_t wanted =
          std::min(limit, settings_.page_size - static_cast<std::int64_t>(page.size()));
      auto part = feed_.Page(below, wanted, context);
      if (!part && part.error().Kind() == ErrorKind::kAnswerTooLarge) {
        if (limit > 1) {
          limit = (limit + 1) / 2;
          continue;
        }
        // The newest message below `below` alone is too large; its id is unknown, so the
        // next page starts one id lower, as far as the ids go.
        const std::uint64_t top =
            below ? *below : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (top <= 1) break;
        ReportLine("skipped a message below id " + std::to_string(top) + ": " +
                   ReasonOf(part.error()));
        below = top - 1;
        continue;
      }
      if (!part) return Fail(part.error());
      const bool short_part = static_cast<std::int64_t>(part->size()) < wanted;
      std::optional<std::uint64_t> oldest;
      for (auto& message : *part) {
        if (message) oldest = message->message.ID;
        page.push_back(std::move(message));
      }
      if (short_part || !oldest || (below && *oldest >= *below)) break;
      below = oldest;
    }
    return page;
  }

  // Shows a message not accounted for yet, if the filters let it through; says whether
  // it was shown.
  bool Deliver(const Received& received) {
    {
      std::lock_guard lock(mutex_);
      if (received.message.ID <= shown_up_to_) return false;
      shown_up_to_ = received.message.ID;
    }
    const bool passes = settings_.filters.Pass(received.message);
    if (passes) {
      if (auto shown = show_(received); !shown) ReportLine(shown.error().Error());
    }
    if (settings_.remember) {
      if (auto kept = settings_.remember(received.message.ID); !kept) {
        ReportLine(kept.error().Error());
      }
    }
    return passes;
  }

  void Unqueue(const Received& received) {
    {
      std::lock_guard lock(mutex_);
      --queued_messages_;
      queued_bytes_ -= SizeOf(received);
    }
    shown_.notify_all();
  }

  bool Quitting() {
    std::lock_guard lock(mutex_);
    return quit_;
  }

  void Note(std::string line) { Push(Event{nullptr, nullptr, std::move(line)}); }

  std::uint64_t ShownUpTo() {
    std::lock_guard lock(mutex_);
    return shown_up_to_;
  }

  std::optional<ErrorValue> Refusal() {
    std::lock_guard lock(mutex_);
    return refusal_;
  }

  std::optional<ErrorValue> FailureOf(const Connection& connection) {
    std::lock_guard lock(mutex_);
    return connection.failure;
  }

  void ReportLine(const std::string& text) {
    std::lock_guard lock(report_mutex_);
    report_ << text << '\n';
    report_.flush();
  }

  Feed& feed_;
  Pause& pause_;
  TextOutput& report_;
  const SessionSettings& settings_;
  const Show& show_;
  std::shared_ptr<Context> stop_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  std::size_t queued_messages_ = 0;  // the live messages among the events
  std::size_t queued_bytes_ = 0;
  std::condition_variable shown_;
  bool quit_ = false;
  std::uint64_t shown_up_to_ = 0;  // the newest id shown, filtered out or there before
  std::shared_ptr<Connection> current_;
  std::optional<ErrorValue> refusal_;
  std::optional<std::string> fatal_;        // a start that cannot be kept
  std::optional<std::int64_t> not_before_;  // the first catch-up's starting date; worker only
  std::mutex report_mutex_;
};

class SteadyPause : public Pause {
 public:
  void Wait(std::chrono::seconds delay, const std::shared_ptr<Context>& stop) override {
    std::mutex mutex;
    std::condition_variable woken;
    bool stopped = false;
    const auto link = stop->OnCancel([&] {
      std::lock_guard lock(mutex);
      stopped = true;
      woken.notify_all();
    });
    {
      std::unique_lock lock(mutex);
      woken.wait_for(lock, delay, [&] { return stopped; });
    }
    stop->RemoveCallback(link);
  }
};

}  // namespace

bool Filters::Pass(const model::Message& message) const {
  if (min_priority && message.Priority < *min_priority) return false;
  if (app_id && message.ApplicationID != *app_id) return false;
  return true;
}

bool IsRefusal(const ErrorValue& error) {
  return error.StatusCode() == 401 || error.StatusCode() == 403;
}

std::unique_ptr<Pause> NewSteadyPause() { return std::make_unique<SteadyPause>(); }

int Watch(Feed& feed, Pause& pause, TextOutput& report, const SessionSettings& settings,
          const Show& show, const std::shared_ptr<Context>& stop) {
  Session session(feed, pause, report, settings, show, stop);
  return session.Run();
}

int Poll(Feed& feed, TextOutput& report, const SessionSettings& settings, const Show& show,
         const std::shared_ptr<Context>& stop) {
  auto no_pause = NewSteadyPause();
  Session session(feed, *no_pause, report, settings, show, stop);
  return session.PollOnce();
}

}  // namespace clarid::command::watch
