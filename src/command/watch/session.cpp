#include "command/watch/session.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <clarid/restclient/client/message/get_messages_responses.hpp>
#include <clarid/restclient/client/message/stream_messages_responses.hpp>
#include "utils/exitwith.hpp"

namespace clarid::command::watch {

namespace {

using MessageRef = std::shared_ptr<model::Message>;

// The connection an event came from: its own context, and whether its catch-up failed.
struct Connection {
  std::shared_ptr<Context> context = std::make_shared<Context>();
  bool abandoned = false;             // touched by the worker only
  std::optional<ErrorValue> failure;  // of its catch-up; guarded by the session's mutex
};

struct Event {
  std::shared_ptr<Connection> connection;
  MessageRef message;  // none: the connection opened
};

class Session {
 public:
  Session(Feed& feed, Pause& pause, std::ostream& report, const SessionSettings& settings,
          const Show& show, std::shared_ptr<Context> stop)
      : feed_(feed),
        pause_(pause),
        report_(report),
        settings_(settings),
        show_(show),
        stop_(std::move(stop)) {}

  int Run() {
    std::thread worker([this] { work(); });
    const int status = connectUntilStopped();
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
  int connectUntilStopped() {
    auto backoff = settings_.first_backoff;
    bool have_baseline = false;
    while (!stop_->Cancelled()) {
      auto connection = std::make_shared<Connection>();
      {
        std::lock_guard lock(mutex_);
        current_ = connection;
      }
      const auto link = stop_->OnCancel([context = connection->context] { context->Cancel(); });
      bool opened = false;
      Status ended;
      if (!refusal()) {
        if (!have_baseline) {
          ended = takeBaseline(connection->context);
          have_baseline = ended.has_value();
        }
        if (have_baseline) {
          ended = feed_.Subscribe(connection->context, subscriberFor(connection, opened));
        }
      }
      stop_->RemoveCallback(link);
      if (stop_->Cancelled()) break;
      std::optional<ErrorValue> why = refusal();
      if (!why) why = failureOf(*connection);
      if (!why && !ended) why = ended.error();
      if (why && IsRefusal(*why)) {
        reportLine(why->Error());
        return 1;
      }
      if (opened) backoff = settings_.first_backoff;
      reportLine((why ? why->Error() : std::string("the stream ended")) + "; reconnecting in " +
                 std::to_string(backoff.count()) + " s");
      pause_.Wait(backoff, stop_);
      backoff = std::min(backoff * 2, settings_.max_backoff);
    }
    return 0;
  }

  // The newest id before the first subscription: what was there before is not shown.
  Status takeBaseline(const std::shared_ptr<Context>& context) {
    auto newest = feed_.Page(std::nullopt, 1, context);
    if (!newest) return Fail(newest.error());
    std::lock_guard lock(mutex_);
    shown_up_to_ = newest->empty() || !newest->front() ? 0 : newest->front()->ID;
    return {};
  }

  Subscriber subscriberFor(const std::shared_ptr<Connection>& connection, bool& opened) {
    return Subscriber{
        .on_open =
            [this, connection, &opened] {
              opened = true;
              push(Event{connection, nullptr});
            },
        // A frame that is no message is reported at once, in order with the drops.
        .on_message =
            [this, connection](Result<MessageRef> message) {
              if (!message) {
                reportLine("skipped a frame: " + message.error().Error());
              } else if (*message) {
                push(Event{connection, std::move(*message)});
              }
            },
    };
  }

  void push(Event event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  // The worker thread: catch-ups and messages in the order they were received, so that a
  // slow program never holds up the subscription.
  void work() {
    while (true) {
      Event event;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return quit_ || !events_.empty(); });
        if (quit_) return;
        event = std::move(events_.front());
        events_.pop_front();
      }
      if (event.connection->abandoned) continue;
      if (event.message) {
        deliver(*event.message);
      } else {
        catchUp(*event.connection);
      }
    }
  }

  // Fetches what was created since the last message accounted for, newest first page by
  // page, and shows it oldest first. When that fails the connection is dropped and its
  // live messages with it: the next catch-up fetches them again. A refused token ends
  // whichever connection is open by then.
  void catchUp(Connection& connection) {
    auto missed = fetchMissed(connection.context);
    if (!missed) {
      connection.abandoned = true;
      {
        std::lock_guard lock(mutex_);
        connection.failure = missed.error();
        if (IsRefusal(missed.error())) {
          refusal_ = missed.error();
          if (current_) current_->context->Cancel();
        }
      }
      connection.context->Cancel();
      return;
    }
    std::ranges::sort(*missed, {}, [](const MessageRef& m) { return m->ID; });
    for (const MessageRef& message : *missed) deliver(*message);
  }

  Result<std::vector<MessageRef>> fetchMissed(const std::shared_ptr<Context>& context) {
    const std::uint64_t known = shownUpTo();
    std::vector<MessageRef> missed;
    std::optional<std::uint64_t> below;
    while (!context->Cancelled()) {
      auto page = feed_.Page(below, settings_.page_size, context);
      if (!page) return Fail(page.error());
      std::optional<std::uint64_t> oldest;
      for (const MessageRef& message : *page) {
        if (!message) continue;
        if (message->ID <= known) return missed;
        missed.push_back(message);
        oldest = message->ID;
      }
      // A short page is the last; a page that does not go further back ends it too.
      if (static_cast<std::int64_t>(page->size()) < settings_.page_size || !oldest ||
          (below && *oldest >= *below)) {
        break;
      }
      below = oldest;
    }
    return missed;
  }

  // Shows a message not accounted for yet, if the filters let it through.
  void deliver(const model::Message& message) {
    {
      std::lock_guard lock(mutex_);
      if (message.ID <= shown_up_to_) return;
      shown_up_to_ = message.ID;
    }
    if (!settings_.filters.Pass(message)) return;
    if (auto shown = show_(message); !shown) reportLine(shown.error().Error());
  }

  std::uint64_t shownUpTo() {
    std::lock_guard lock(mutex_);
    return shown_up_to_;
  }

  std::optional<ErrorValue> refusal() {
    std::lock_guard lock(mutex_);
    return refusal_;
  }

  std::optional<ErrorValue> failureOf(const Connection& connection) {
    std::lock_guard lock(mutex_);
    return connection.failure;
  }

  void reportLine(const std::string& text) {
    std::lock_guard lock(report_mutex_);
    report_ << text << '\n';
    report_.flush();
  }

  Feed& feed_;
  Pause& pause_;
  std::ostream& report_;
  const SessionSettings& settings_;
  const Show& show_;
  std::shared_ptr<Context> stop_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  bool quit_ = false;
  std::uint64_t shown_up_to_ = 0;  // the newest id shown, filtered out or there before
  std::shared_ptr<Connection> current_;
  std::optional<ErrorValue> refusal_;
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
  using namespace client::message;
  return error.As<StreamMessagesUnauthorized>() != nullptr ||
         error.As<StreamMessagesForbidden>() != nullptr ||
         error.As<GetMessagesUnauthorized>() != nullptr ||
         error.As<GetMessagesForbidden>() != nullptr;
}

std::unique_ptr<Pause> NewSteadyPause() { return std::make_unique<SteadyPause>(); }

int Watch(Feed& feed, Pause& pause, std::ostream& report, const SessionSettings& settings,
          const Show& show, const std::shared_ptr<Context>& stop) {
  Session session(feed, pause, report, settings, show, stop);
  return session.Run();
}

}  // namespace clarid::command::watch
