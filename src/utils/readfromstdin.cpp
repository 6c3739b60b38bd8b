#include "utils/readfromstdin.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace clarid {
namespace {

// A piped message may be tens of megabytes. It is read in blocks and put together once,
// at its final size, each block given back to the system as soon as it is copied: a
// text grown by doubling would hold the old and the new buffer at once. The blocks are
// mapped directly, so that giving one back lowers the resident size whatever the
// allocator would do with a freed megabyte.
constexpr std::size_t kBlockSize = 1 << 20;

struct Unmap {
  void operator()(char* block) const { ::munmap(block, kBlockSize); }
};
using Block = std::unique_ptr<char, Unmap>;

Block newBlock() {
  void* block =
      ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return Block(static_cast<char*>(block));
}

}  // namespace

std::string ReadFrom(Io& io) {
  const InputKind kind = io.term.StdinKind();
  if (kind != InputKind::kPipe && kind != InputKind::kRegularFile) return "";
  // Read in large pieces, straight into the blocks.
  std::vector<Block> blocks;
  std::size_t total = 0;
  std::size_t in_last = kBlockSize;  // bytes in the last block
  for (;;) {
    if (in_last == kBlockSize) {
      blocks.push_back(newBlock());
      in_last = 0;
    }
    const std::size_t n = io.in.Read(blocks.back().get() + in_last, kBlockSize - in_last);
    if (n == 0) break;
    in_last += n;
    total += n;
  }
  if (io.in.Failed()) return "";
  std::string text;
  // The size asked for, not the one handed in: libstdc++ 12 hands in the capacity it
  // allocated, which may be larger.
  text.resize_and_overwrite(total, [&blocks, total](char* out, std::size_t) {
    for (std::size_t at = 0, i = 0; at < total; at += kBlockSize, ++i) {
      std::memcpy(out + at, blocks[i].get(), std::min(kBlockSize, total - at));
      blocks[i].reset();
    }
    return total;
  });
  return text;
}

}  // namespace clarid
