#include "html/guarded.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace quillet::html {
namespace {

// A failing step is skipped; running out of memory is not a step's failure and reaches
// the caller, who must not hand back a document with parts missing.
TEST(Step, SkipsFailuresButNotRunningOutOfMemory) {
  bool next = false;
  Step([] { throw std::runtime_error("step fails"); });
  Step([&] { next = true; });
  EXPECT_TRUE(next);
  EXPECT_THROW(Step([] { throw std::bad_alloc(); }), std::bad_alloc);

  EXPECT_EQ(Quietly([]() -> int { throw std::invalid_argument("x"); }, 7), 7);
  EXPECT_THROW(Quietly([]() -> int { throw std::bad_alloc(); }, 7), std::bad_alloc);
}

}  // namespace
}  // namespace quillet::html
