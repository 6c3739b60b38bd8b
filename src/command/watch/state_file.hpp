// The watcher's state across restarts: the id of the last message it accounted for, in a
// file of its own (the decimal id and a line feed), replaced atomically, mode 0600.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <clarid/core/error_value.hpp>

namespace clarid::command::watch {

// The id kept in the file; none when there is no file yet. A file that holds no id fails
// with a line that names it.
Result<std::optional<std::uint64_t>> ReadStateFile(const std::string& path);

Status WriteStateFile(const std::string& path, std::uint64_t id);

}  // namespace clarid::command::watch
