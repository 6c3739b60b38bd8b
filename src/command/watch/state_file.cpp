/*
 * Keeps one decimal message id as the whole content of a file. A missing file reads as success
 * without an id, which lets a caller tell a first start from a file that cannot be opened or
 * parsed.
 */
#include "command/watch/state_file.hpp"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include "config/readwrite.hpp"
#include "core/internal/system_error.hpp"

namespace clarid::command::watch {

Result<std::optional<std::uint64_t>> ReadStateFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (errno == ENOENT) return std::optional<std::uint64_t>{};
    return Fail(core_internal::SystemErrorText("open", path, errno));
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string held = text.str();
  while (!held.empty() && (held.back() == '\n' || held.back() == '\r')) held.pop_back();
  std::uint64_t id = 0;
  const auto [end, fault] = std::from_chars(held.data(), held.data() + held.size(), id);
  // The digits must fill all that is left once line ends are stripped: "42\n" gives 42, while "42
  // ", "-1" and 18446744073709551616, one above the 64-bit range, fail.
  if (held.empty() || fault != std::errc() || end != held.data() + held.size()) {
    return Fail("state file " + path +
                " holds no message id; remove it to start from the server's newest message");
  }
  return std::optional<std::uint64_t>{id};
}

Status WriteStateFile(const std::string& path, std::uint64_t id) {
  if (auto written = config::WriteFileAtomically(path, std::to_string(id) + "\n"); !written) {
    return Fail("state file: " + written.error().Error());
  }
  return {};
}

}  // namespace clarid::command::watch
