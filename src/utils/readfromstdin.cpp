#include "utils/readfromstdin.hpp"

#include <iterator>

namespace clarid {

std::string ReadFrom(Io& io) {
  const InputKind kind = io.term.StdinKind();
  if (kind != InputKind::Pipe && kind != InputKind::RegularFile) return "";
  std::string text((std::istreambuf_iterator<char>(io.in)), std::istreambuf_iterator<char>());
  if (io.in.bad()) return "";
  return text;
}

}  // namespace clarid
