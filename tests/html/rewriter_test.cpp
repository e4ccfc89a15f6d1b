#include "html/rewriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillet::html {
namespace {

// A pass that grows and shrinks the text: "a" becomes "xyz", "b" goes, "cc" becomes "c".
template <class Sink>
void Pass(std::u16string_view text, Sink& sink) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'a') {
      sink.Replace(i, i + 1, u"xyz");
    } else if (text[i] == u'b') {
      sink.Replace(i, i + 1, u"");
    } else if (text.substr(i, 2) == u"cc") {
      sink.Replace(i, i + 2, u"c");
      ++i;
    }
  }
}

std::u16string Expected(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'a') {
      out += u"xyz";
    } else if (text[i] == u'b') {
    } else if (text.substr(i, 2) == u"cc") {
      out += u'c';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Random texts with and without room to grow in: the result is the same whether it is
// written over the text or into a separate string, and the text never reads what the pass
// has already overwritten.
TEST(Rewriter, AgreesWithACopyWhateverTheRoom) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text;
    for (std::size_t n = random() % 30; n > 0; --n)
      text += static_cast<char16_t>(u'a' + random() % 5);
    const std::u16string original = text;
    text.reserve(text.size() + random() % 40);
    RewriteMeasure measure;
    Pass(text, measure);
    EXPECT_EQ(measure.Changed(), Expected(original) != original) << round;
    if (!measure.Changed()) continue;
    Rewriter rewriter(text, measure);
    ASSERT_EQ(rewriter.Input(), original);
    Pass(rewriter.Input(), rewriter);
    rewriter.Finish();
    ASSERT_EQ(text, Expected(original)) << round;
  }
}

}  // namespace
}  // namespace quillet::html
