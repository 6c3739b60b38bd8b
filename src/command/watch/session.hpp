// The watcher's loop: subscribe, catch up after every (re)connection, show each message
// once and in order, reconnect with backoff, end on a refused token or when stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clarid/core/context.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/model/message.hpp>

#include "utils/text_stream.hpp"

namespace clarid::command::watch {

// A message as received: its record, and its JSON object as the server sent it, every
// member kept (empty where none was kept: the record's own form stands for it).
struct Received {
  model::Message message;
  std::string record;
};
using ReceivedRef = std::shared_ptr<const Received>;

// What a subscription calls, on the subscribing thread, one call at a time. Not the
// library's client::message::MessageSubscriber: the watcher is given each message with
// its text as one Received (which a feed of the tests makes without any JSON), where the
// library has a callback for each form; server_feed.cpp turns one into the other.
struct Subscriber {
  std::function<void()> on_open;  // messages created from now on arrive
  std::function<void(Result<ReceivedRef>)> on_message;
};

// What the watcher needs of the server: the server in the program, a fake in tests.
class Feed {
 public:
  virtual ~Feed() = default;
  // Blocks until `context` is cancelled (success), or the stream ends or is refused (the
  // error says why).
  virtual Status Subscribe(const std::shared_ptr<Context>& context,
                           const Subscriber& subscriber) = 0;
  // At most `limit` messages, newest first; with `below`, only ids below it.
  // A null element of the page is a null entry.
  virtual Result<std::vector<ReceivedRef>> Page(std::optional<std::uint64_t> below,
                                                std::int64_t limit,
                                                const std::shared_ptr<Context>& context) = 0;
};

// The wait between attempts: returns after `delay` or as soon as `stop` is cancelled.
class Pause {
 public:
  virtual ~Pause() = default;
  virtual void Wait(std::chrono::seconds delay, const std::shared_ptr<Context>& stop) = 0;
};

// A pause on the steady clock.
std::unique_ptr<Pause> NewSteadyPause();

struct Filters {
  std::optional<std::int64_t> min_priority;
  std::optional<std::uint64_t> app_id;

  bool Pass(const model::Message& message) const;
};

struct SessionSettings {
  Filters filters;
  std::int64_t page_size = 100;
  // The pages a catch-up goes back at most; beyond, the older messages are left out and
  // one line says how to list them (a backlog without end must not grow the watcher).
  std::size_t most_pages = 10000;
  std::chrono::seconds first_backoff{1};
  std::chrono::seconds max_backoff{60};
  // The backoff starts again from the first wait only after a connection stayed up this
  // long or delivered a message: a server that accepts and closes at once is not dialled
  // every second.
  std::chrono::milliseconds stable_after{30000};
  // Live messages waiting for a slow program, at most; beyond it the stream is closed until
  // they are shown, and the catch-up that follows lists what it would have brought.
  std::size_t queue_messages = 1000;
  std::size_t queue_bytes = std::size_t{16} << 20;
  std::string address = {};  // the server's address as given, for the lines
  bool announce = false;     // say on `report` when watching starts (a terminal reads it)
  // Where showing starts: after the server's newest message unless one of these is set
  // (after this id, 0 for all; or the messages dated at or after these Unix seconds).
  std::optional<std::uint64_t> after_id = {};
  std::optional<std::int64_t> not_before = {};
  // Called with the id up to which every message was accounted for (shown or filtered
  // out): at the start, then after each message. A failure at the start ends the watch,
  // a later one is reported.
  std::function<Status(std::uint64_t)> remember = {};
};

// Called on the watcher's own thread, one message at a time, in id order; a failure is
// reported in one line and watching goes on.
using Show = std::function<Status(const Received&)>;

// Watches until `stop` is cancelled (status 0) or a failure that retrying cannot mend
// (StopLine) ends it with its line (status 1). Every report is one line on `report`: a
// lost connection and the wait before the next attempt, the recovery with the number of
// missed messages shown. Messages created after the start are shown; after a
// reconnection the ones created meanwhile are fetched and shown before the live ones,
// each exactly once.
int Watch(Feed& feed, Pause& pause, TextOutput& report, const SessionSettings& settings,
          const Show& show, const std::shared_ptr<Context>& stop);

// Shows what the settings' starting point selects (after_id or not_before), oldest first,
// and returns 0; or reports the failure in one line and returns 1.
int Poll(Feed& feed, TextOutput& report, const SessionSettings& settings, const Show& show,
         const std::shared_ptr<Context>& stop);

// Whether the error is a refusal of the token: a 401 or 403 of the stream or the listing,
// whatever its body was.
bool IsRefusal(const ErrorValue& error);

}  // namespace clarid::command::watch
