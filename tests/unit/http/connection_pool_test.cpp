/*
 * Checks a pool of idle connections with fakes that count their own destruction, so a test sees
 * both which connection is handed out and which is closed. The tests put connections under string
 * keys, take them back and compare ids. The counter is declared before the pool in each test,
 * because connections still idle when the pool goes write to it.
 */
#include "restclient/http/internal/connection_pool.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {
namespace {

struct FakeConnection {
  int id;
  bool alive = true;
  int* closed = nullptr;
  ~FakeConnection() {
    if (closed) ++*closed;
  }
  bool LooksAlive() const { return alive; }
};

using Pool = ConnectionPool<FakeConnection>;

std::unique_ptr<FakeConnection> Make(int id, int* closed, bool alive = true) {
  // The arguments follow the field order id, alive, closed; initialising an aggregate this way
  // needs C++20.
  return std::make_unique<FakeConnection>(id, alive, closed);
}

TEST(ConnectionPoolTest, HandsOutTheLatestIdleConnectionOfTheKey) {
  int closed = 0;
  Pool pool(8, std::chrono::minutes(1));
  pool.Put("a", Make(1, &closed));
  pool.Put("a", Make(2, &closed));
  pool.Put("b", Make(3, &closed));
  auto taken = pool.Take("a");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, 2);
  EXPECT_EQ(pool.Take("a")->id, 1);
  EXPECT_FALSE(pool.Take("a"));
  EXPECT_EQ(pool.IdleCount("b"), 1u);
}

// Each thread gets back the connection it returned last while that one is idle; a
// thread with none of its own idle gets the latest of the others'.
TEST(ConnectionPoolTest, HandsAThreadTheConnectionItReturnedLast) {
  int closed = 0;
  Pool pool(8, std::chrono::minutes(1));
  const auto on_thread = [](auto work) { std::thread(work).join(); };
  pool.Put("a", Make(1, &closed));
  on_thread([&] { pool.Put("a", Make(2, &closed)); });
  on_thread([&] { pool.Put("a", Make(3, &closed)); });
  // The main thread gets its own 1 although 2 and 3 came later. The new thread owns none and gets
  // 3, the latest, which leaves 2.
  EXPECT_EQ(pool.Take("a")->id, 1);
  int other = 0;
  on_thread([&] { other = pool.Take("a")->id; });
  EXPECT_EQ(other, 3);
  EXPECT_EQ(pool.Take("a")->id, 2);
  EXPECT_FALSE(pool.Take("a"));
}

TEST(ConnectionPoolTest, ClosesDeadConnectionsAndTakesTheNextAlive) {
  int closed = 0;
  Pool pool(8, std::chrono::minutes(1));
  pool.Put("a", Make(1, &closed));
  pool.Put("a", Make(2, &closed, false));
  auto taken = pool.Take("a");
  ASSERT_TRUE(taken);
  // Connection 2 came last and is tried first, but it is dead, so it is destroyed and 1 follows.
  EXPECT_EQ(taken->id, 1);
  EXPECT_EQ(closed, 1);
}

TEST(ConnectionPoolTest, ClosesWhatExceedsTheIdleLimit) {
  int closed = 0;
  Pool pool(2, std::chrono::minutes(1));
  for (int id = 1; id <= 3; ++id) pool.Put("a", Make(id, &closed));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(pool.IdleCount("a"), 2u);
}

TEST(ConnectionPoolTest, ClosesConnectionsIdleTooLong) {
  int closed = 0;
  // With an idle time of zero the connection is already too old when it is taken.
  Pool pool(8, std::chrono::seconds(0));
  pool.Put("a", Make(1, &closed));
  EXPECT_FALSE(pool.Take("a"));
  EXPECT_EQ(closed, 1);
}

TEST(ConnectionPoolTest, KeepsAConnectionNoLongerThanItsServerDoes) {
  int closed = 0;
  Pool pool(8, std::chrono::minutes(1));
  pool.Put("a", Make(1, &closed), std::chrono::seconds(0));
  // The count rises before any Take, so Put itself closes the connection.
  EXPECT_EQ(closed, 1);
  pool.Put("a", Make(2, &closed), std::chrono::seconds(30));
  auto taken = pool.Take("a");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, 2);
}

}  // namespace
}  // namespace clarid::http
