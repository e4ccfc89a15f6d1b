#include "upload/encrypt_string.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet::upload {
namespace {

// Expected values worked out by hand: a letter or digit of value v (0-9, A-Z = 10-35,
// a-z = 36-61) under key letter k becomes the symbol of (code(k) + v) mod 62.
TEST(Scramble, KnownValues) {
  const struct {
    std::u16string plain, scrambled;
  } cases[] = {
      {u"", u""},
      {u"0", u"F"},                    // 'M' = 77; 77 mod 62 = 15
      {u"ab", u"pA"},                  // (77 + 36) mod 62 = 51; (97 + 37) mod 62 = 10
      {u" a", u" 9"},                  // the blank still takes key letter 'M'
      {u"0000000000", u"FZqhfnkcrF"},  // the tenth character uses 'M' again
      {u"a-\u00E9!", u"p-\u00E9!"},    // punctuation and accents pass through
      {u"\u4E2D", u"\u4E2D"},          // neither byte is a letter or digit code
      {u"\u4E41", u"\u4E50"},          // low byte 'A': (77 + 10) mod 62 = 25 -> 'P'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Scramble(true, c.plain), c.scrambled);
    EXPECT_EQ(Scramble(false, c.scrambled), c.plain);
  }
}

// The high byte of a key character is 0, so a high byte that is a letter or digit code
// (as in many CJK characters) is shifted by 0 and keeps its value; only the low byte moves.
TEST(Scramble, HighBytesAreShiftedByZero) {
  const std::u16string cjk = u"\u5B57\u6587\u4E41";  // high bytes '[', 'e', 'N'
  const std::u16string scrambled = Scramble(true, cjk);
  ASSERT_EQ(scrambled.size(), cjk.size());
  for (std::size_t i = 0; i < cjk.size(); ++i) {
    EXPECT_EQ(scrambled[i] >> 8, cjk[i] >> 8) << i;
  }
  EXPECT_NE(scrambled, cjk);
}

TEST(Scramble, RoundTripsAnyText) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> unit(0, 0xFFFF);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int round = 0; round < 500; ++round) {
    std::u16string s(length(rng), u' ');
    for (auto& c : s)
      c = static_cast<char16_t>(unit(rng));
    const std::u16string scrambled = Scramble(true, s);
    ASSERT_EQ(scrambled.size(), s.size());
    ASSERT_EQ(Scramble(false, scrambled), s);
  }
  const std::u16string password = u"kLimStar";
  EXPECT_NE(Scramble(true, password), password);
  EXPECT_EQ(Scramble(false, Scramble(true, password)), password);
}

}  // namespace
}  // namespace quillet::upload
