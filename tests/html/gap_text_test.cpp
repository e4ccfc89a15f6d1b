/*
 * Checks GapText against a plain std::u16string by applying the same random reads, erasures and
 * replacements to both, comparing suffixes along the way and the taken text at the end.
 */
#include "html/gap_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace quillet::html {
namespace {

// Random reads, deletions and replacements, anywhere, against a plain string.
TEST(GapText, AgreesWithAPlainString) {
  // A fixed seed replays the same operations on every run, so a failure reproduces.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::u16string plain;
    for (std::size_t n = random() % 40; n > 0; --n)
      plain += static_cast<char16_t>(u'a' + random() % 26);
    // Half the texts come with room to widen the gap in.
    std::u16string start = plain;
    if (round % 2 == 1) start.reserve(start.size() + random() % 20);
    GapText text(std::move(start));
    for (int step = 0; step < 60; ++step) {
      const std::size_t at = random() % (plain.size() + 1);
      // The position may equal the size, and the count is clamped to what remains: with size 10
      // and position 10, the count is 0.
      const std::size_t count = std::min<std::size_t>(random() % 5, plain.size() - at);
      switch (random() % 3) {
        case 0:
          ASSERT_EQ(text.From(at), std::u16string_view(plain).substr(at));
          break;
        case 1:
          text.Erase(at, count);
          plain.erase(at, count);
          break;
        default: {
          const std::u16string replacement(random() % 7, u'0' + static_cast<char16_t>(step % 10));
          text.Replace(at, count, replacement);
          plain.replace(at, count, replacement);
        }
      }
    }
    // After the 60 steps, the whole content must match, not just the suffixes read.
    EXPECT_EQ(text.Take(), plain);
  }
}

}  // namespace
}  // namespace quillet::html
