/*
 * Exercises the wrapping of SCRIPT, EMBED and APPLET markup in a DIV and COMMENT wrapper, and its
 * reversal. The tests check that wrapping is idempotent and exactly undone by
 * UnprotectSpecialContent. They also check that it applies to each element separately, ends at a
 * script's first end tag and is skipped when there is no end tag. Finally, StripEditorMarkers must
 * drop the wrapper along with design-time attributes and marker text.
 */
#include "html/protect_content.h"

#include <gtest/gtest.h>

namespace quillet::html {
namespace {

TEST(ProtectSpecialContent, WrapsActiveContentOnce) {
  const std::u16string input =
      u"<P>a</P><SCRIPT>if (a<b) x();</SCRIPT><EMBED src=m.swf><APPLET code=x>p</APPLET>";
  const std::u16string expected =
      u"<P>a</P><DIV id=\"Safe Tag\">&nbsp;<COMMENT><SCRIPT>if (a<b) x();</SCRIPT>"
      u"</COMMENT></DIV><DIV id=\"Safe Tag\">&nbsp;<COMMENT><EMBED src=m.swf></COMMENT></DIV>"
      u"<DIV id=\"Safe Tag\">&nbsp;<COMMENT><APPLET code=x>p</APPLET></COMMENT></DIV>";
  std::u16string html = input;
  ProtectSpecialContent(html);
  EXPECT_EQ(html, expected);
  // A second pass over markup that is already wrapped must change nothing.
  ProtectSpecialContent(html);
  EXPECT_EQ(html, expected);
  UnprotectSpecialContent(html);
  EXPECT_EQ(html, input);
}

TEST(ProtectSpecialContent, WrapsEachOfMany) {
  std::u16string html = u"<SCRIPT>a</SCRIPT>x<SCRIPT>b</SCRIPT><EMBED a><EMBED b>";
  ProtectSpecialContent(html);
  // Building the expectation from the exported opener and closer keeps this test independent of
  // their exact text.
  const std::u16string_view open = kProtectOpener;
  const std::u16string_view close = kProtectCloser;
  std::u16string expected;
  for (std::u16string_view piece : std::initializer_list<std::u16string_view>{
           open, u"<SCRIPT>a</SCRIPT>", close, u"x", open, u"<SCRIPT>b</SCRIPT>", close, open,
           u"<EMBED a>", close, open, u"<EMBED b>", close}) {
    expected += piece;
  }
  EXPECT_EQ(html, expected);
}

// A script's content is raw text, as the engine reads it: the first end tag closes it,
// and a "<SCRIPT" inside is part of it.
TEST(ProtectSpecialContent, ScriptEndsAtItsFirstEndTag) {
  std::u16string html = u"<SCRIPT>x();<SCRIPT type=a>y</SCRIPT>";
  ProtectSpecialContent(html);
  EXPECT_EQ(html, std::u16string(kProtectOpener) + u"<SCRIPT>x();<SCRIPT type=a>y</SCRIPT>" +
                      std::u16string(kProtectCloser));
}

TEST(ProtectSpecialContent, ScriptWithoutEndTagStaysUnwrapped) {
  std::u16string html = u"<P>a<SCRIPT>x();";
  ProtectSpecialContent(html);
  // An unterminated script is left as it stands rather than wrapped up to the end of the text.
  EXPECT_EQ(html, u"<P>a<SCRIPT>x();");
}

TEST(StripEditorMarkers, RemovesDesignTimeMarkup) {
  std::u16string html =
      u"<A href=\"a.htm\" DESIGNTIMEURL=\"a.htm\">x</A>"
      u"TRIEDITCOMMENT-1TRIEDITPRECOMMENT-<DIV id=\"Safe Tag\">&nbsp;<COMMENT><EMBED>"
      u"</COMMENT></DIV>";
  StripEditorMarkers(html);
  // The design-time URL attribute goes but the space before it stays; the marker text and the
  // wrapper go, leaving the EMBED itself.
  EXPECT_EQ(html, u"<A href=\"a.htm\" >x</A><EMBED>");
}

}  // namespace
}  // namespace quillet::html
