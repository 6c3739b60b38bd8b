#include "utils/readfromstdin.hpp"

#include <array>

namespace clarid {

std::string ReadFrom(Io& io) {
  const InputKind kind = io.term.StdinKind();
  if (kind != InputKind::Pipe && kind != InputKind::RegularFile) return "";
  // Read in large pieces: standard input is synchronised with C's stdio, and a byte at
  // a time through it costs seconds for a message of tens of megabytes.
  std::string text;
  std::array<char, 1 << 16> piece;
  while (io.in.read(piece.data(), piece.size()) || io.in.gcount() > 0) {
    text.append(piece.data(), static_cast<std::size_t>(io.in.gcount()));
  }
  if (io.in.bad()) return "";
  return text;
}

}  // namespace clarid
