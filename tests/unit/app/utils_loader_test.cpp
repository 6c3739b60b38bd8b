/*
 * Checks the text and the result of SpinLoader, which runs a worker, draws frames while it waits
 * and ends with an outcome line. Most tests give it the io of a FakeWorld, let the worker answer
 * through one of its two reports, and compare the returned value and world.out. A worker that
 * needs time sleeps on the world's ticker, and the waiting side moves that same clock on, so the
 * number of frames follows from the delay alone.
 */
#include "utils/loader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "utils_fakes.hpp"

namespace clarid {
namespace {

using std::chrono::milliseconds;

struct ServerRecord {
  std::string name;
  int id = 0;
};

// A frame starts with a carriage return and so overwrites the one before it. The index must be
// below ten, the number of frames.
std::string Frame(std::string_view label, std::size_t index) {
  return "\r" + std::string(label) + "\x1b[m " + std::string(Spinner::kFrames[index]) + " ";
}

struct SpinCase {
  std::string name;
  milliseconds delay;
  bool fails;
  std::size_t frames;  // frames drawn before the outcome line
};

class SpinLoaderCases : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinLoaderCases, DrawsOneFramePerWaitThenTheOutcome) {
  const SpinCase& c = GetParam();
  testsupport::FakeWorld world;
  auto outcome = SpinLoader<ServerRecord>(
      world.io, "Connecting",
      [&](const Report<ServerRecord>& success, const Report<ErrorValue>& failure) {
        if (c.delay.count() > 0) world.ticker.Sleep(c.delay);
        if (c.fails) {
          failure.Send(MakeError("connection refused"));
        } else {
          success.Send(ServerRecord{"server", 7});
        }
      });

  std::string expected;
  // The modulo follows the spinner's return to its first frame: with 11 frames, the last one has
  // index 10 % 10 = 0.
  for (std::size_t i = 0; i < c.frames; ++i) expected += Frame("Connecting", i % 10);
  if (c.fails) {
    expected += "\rConnecting -> Failed\nError: connection refused\n";
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().Error(), "connection refused");
  } else {
    expected += "\rConnecting -> Success!\n";
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->name, "server");
    EXPECT_EQ(outcome->id, 7);
  }
  EXPECT_EQ(world.out.str(), expected);
  // The clock stops at the moment the worker wakes, not at the end of the wait in progress.
  EXPECT_EQ(world.ticker.Now(), c.delay);
}

// The frame counts fit waits of 100 ms: for a delay of 350 ms the waits ending at 100, 200 and 300
// pass without a result, and the fourth is cut short at 350. The names become part of the test
// names, so each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Loader, SpinLoaderCases,
    ::testing::Values(SpinCase{"success_at_once", milliseconds(0), false, 0},
                      SpinCase{"failure_at_once", milliseconds(0), true, 0},
                      SpinCase{"success_after_350ms", milliseconds(350), false, 3},
                      SpinCase{"failure_after_250ms", milliseconds(250), true, 2},
                      // Past the tenth frame the first comes again.
                      SpinCase{"success_after_1150ms", milliseconds(1150), false, 11}),
    [](const auto& info) { return info.param.name; });

TEST(Loader, FramesAreTheTenBraillePatternsInOrder) {
  const std::array<std::string_view, 10> expected{"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  Spinner spinner;
  for (std::string_view frame : expected) EXPECT_EQ(spinner.Next(), frame);
  EXPECT_EQ(spinner.Next(), expected[0]);
}

TEST(Loader, OnlyTheFirstReportIsTaken) {
  testsupport::FakeWorld world;
  auto outcome = SpinLoader<int>(world.io, "Checking",
                                 [](const Report<int>& success, const Report<ErrorValue>& failure) {
                                   success.Send(1);
                                   failure.Send(MakeError("late"));  // returns without a taker
                                   success.Send(2);
                                 });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, 1);
  EXPECT_EQ(world.out.str(), "\rChecking -> Success!\n");
}

TEST(Loader, WorkerWithoutReportEndsTheWaitWithAnError) {
  testsupport::FakeWorld world;
  auto outcome =
      SpinLoader<int>(world.io, "Checking", [](const Report<int>&, const Report<ErrorValue>&) {});
  // The missing report has to be noticed when the worker ends. The ticker waits for a result or a
  // sleeping worker, and here neither would come.
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(world.out.str(), "\rChecking -> Failed\nError: the task ended without a result\n");
}

// A worker that throws fails the call with the exception's text; the system's reasons
// read as everywhere else in the program.
TEST(Loader, WorkerThatThrowsEndsTheWaitWithItsText) {
  // The thrown int is no std::exception and carries no text, so a fixed one is expected.
  const std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[] {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       },
       "resource temporarily unavailable"},
      {[] { throw std::runtime_error("Decoder gave up"); }, "Decoder gave up"},
      {[] { throw 7; }, "the task failed"},
  };
  for (const auto& [raise, text] : cases) {
    testsupport::FakeWorld world;
    auto outcome = SpinLoader<int>(world.io, "Checking",
                                   [&](const Report<int>&, const Report<ErrorValue>&) { raise(); });
    ASSERT_FALSE(outcome.has_value()) << text;
    EXPECT_EQ(outcome.error().Error(), text);
    EXPECT_EQ(world.out.str(), "\rChecking -> Failed\nError: " + text + "\n");
  }
}

}  // namespace
}  // namespace clarid
