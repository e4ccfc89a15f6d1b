// Table-driven tests of rules that rewrite a text in place.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/text/text.h"

namespace quillet::testing {

struct RewriteCase {
  std::u16string input;
  std::u16string expected;
};

// Applies rule to each case's input and expects the case's result.
template <class Rule>
void ExpectRewrites(std::span<const RewriteCase> cases, Rule&& rule) {
  for (const auto& c : cases) {
    std::u16string text = c.input;
    rule(text);
    EXPECT_EQ(text, c.expected) << text::ToUtf8(c.input);
  }
}

}  // namespace quillet::testing
