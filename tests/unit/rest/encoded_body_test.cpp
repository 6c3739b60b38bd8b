// A request body from the encoded form of a record: the text with the runs lent from
// the record in place, wherever they stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "restclient/transport/internal/encoded_body.hpp"

namespace clarid::transport_internal {
namespace {

struct LentCase {
  std::string name;
  std::string text;
  std::vector<model::EncodedPieces::Lent> lent;
  std::string whole;
};

class EncodedBodyTest : public ::testing::TestWithParam<LentCase> {};

TEST_P(EncodedBodyTest, PiecesAreTheTextWithItsRunsInPlace) {
  const auto& c = GetParam();
  http::Body body;
  {
    // The runs lie in the record, which only the body keeps once it is made.
    auto record = std::make_shared<std::vector<std::string>>();
    model::EncodedPieces encoded{c.text, {}};
    for (const auto& lent : c.lent) record->push_back(std::string(lent.run));
    for (std::size_t i = 0; i < c.lent.size(); ++i) {
      encoded.lent.push_back({c.lent[i].at, (*record)[i]});
    }
    body = EncodedBody(std::move(encoded), std::move(record));
  }
  std::string joined;
  for (const std::string_view piece : body.pieces) joined.append(piece);
  EXPECT_EQ(joined, c.whole);
  EXPECT_EQ(body.Size(), c.whole.size());
  EXPECT_EQ(body.stream, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EncodedBodyTest,
    ::testing::Values(
        LentCase{"NoRun", "{}\n", {}, "{}\n"},
        LentCase{"RunInside", "{\"\"}", {{2, "text"}}, "{\"text\"}"},
        LentCase{"RunsFirstLastAndSideBySide", "-", {{0, "a"}, {1, "b"}, {1, "c"}}, "a-bc"},
        LentCase{"EmptyText", "", {{0, "all"}}, "all"},
        LentCase{"RunPastTheEndGoesLast", "ab", {{9, "c"}}, "abc"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace clarid::transport_internal
