// Compiled, not run: a Status or Result dropped unread must not build under -Werror,
// while one dropped with static_cast<void> must; and the mark costs no byte.
#include <expected>

#include <clarid/core/error_value.hpp>

static_assert(sizeof(clarid::Result<int>) == sizeof(std::expected<int, clarid::ErrorValue>));
static_assert(sizeof(clarid::Status) == sizeof(std::expected<void, clarid::ErrorValue>));

namespace {

clarid::Status Check() { return clarid::Fail("refused"); }
clarid::Result<int> Count() { return 1; }

}  // namespace

int main() {
#ifdef DROP_UNREAD
  Check();
  Count();
#endif
  static_cast<void>(Check());  // the failure is expected and of no interest here
  static_cast<void>(Count());  // likewise
  return 0;
}
