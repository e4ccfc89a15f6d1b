/*
 * Tests the single-byte ANSI code page mapping, which starts as windows-1252 and can be switched
 * by name.
 */
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace quillet::text {
namespace {

TEST(AnsiCodePage, DefaultsToWindows1252) {
  EXPECT_EQ(AnsiCode(u'A'), 65);
  EXPECT_EQ(AnsiCode(u'\u20AC'), 128);  // euro sign
  EXPECT_EQ(AnsiCode(u'\u00E9'), 0xE9);
  EXPECT_EQ(AnsiCode(u'\u2122'), 0x99);  // trade mark
  EXPECT_EQ(FromAnsiCode(128), u'\u20AC');
  EXPECT_EQ(FromAnsiCode(0x93), u'\u201C');
  // A character outside the page maps to '?'.
  EXPECT_EQ(AnsiCode(u'\u4E2D'), '?');  // not in the page
  EXPECT_FALSE(HasAnsiCode(u'\u4E2D'));
}

TEST(AnsiCodePage, WholeTextsAndSwitchingPages) {
  EXPECT_EQ(DecodeAnsi("caf\xE9 \x80"), u"caf\u00E9 \u20AC");
  EXPECT_EQ(EncodeAnsi(u"caf\u00E9 \u4E2D"), "caf\xE9 ?");
  EXPECT_FALSE(SetAnsiCodePage("no-such-page"));
  EXPECT_FALSE(SetAnsiCodePage("UTF-8"));  // not single-byte
  ASSERT_TRUE(SetAnsiCodePage("windows-1251"));
  EXPECT_EQ(AnsiCode(u'\u0416'), 0xC6);  // Cyrillic Zhe
  // The page is shared state, so it is set back to the default for later tests.
  ASSERT_TRUE(SetAnsiCodePage("windows-1252"));
  EXPECT_EQ(AnsiCode(u'\u20AC'), 128);
}

}  // namespace
}  // namespace quillet::text
