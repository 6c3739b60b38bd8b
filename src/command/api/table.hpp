// Records for people: aligned columns under a header row.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "utils/text_stream.hpp"

namespace clarid::command::api {

class Table {
 public:
  explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

  // The columns two blanks apart, counted in characters. With a terminal's `width`, the
  // last column (where a table puts its long texts) is cut to fit, ending in "…"; in a
  // pipe nothing is cut. Line feeds and tabs in a cell show as blanks, other control
  // characters as '?', so that a server's text cannot drive the terminal.
  void Print(TextOutput& out, std::optional<std::size_t> width) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

// A yes or no for a column.
inline std::string YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace clarid::command::api
