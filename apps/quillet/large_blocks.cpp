// The program's operator new: blocks of a megabyte or more (the document and its
// serialized forms) are asked for on huge-page boundaries and marked for huge pages, so the
// kernel maps them 2 MB at a time instead of faulting in 4 KB pages one by one. A document
// of a few megabytes is written out whole a dozen times on its way through the filters;
// with small pages a fifth of the run went to page faults.
//
// Every block still comes from the C allocator, so the library's operator delete (free)
// gives it back, and the allocator's own mapping threshold still decides when it goes back
// to the system. Sanitizer builds keep their own operator new.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

void* AllocateLarge(std::size_t size) {
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  // Only a hint: without it the block is as good, just slower to fill.
  if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = size >= kLargeBlock ? AllocateLarge(size) : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
