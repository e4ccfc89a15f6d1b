/*
 * Checks PlainTextAsHtml against a table of plain texts and the HTML each should become. Single
 * line breaks of any style become BR, runs of blank or whitespace-only lines split paragraphs,
 * markup characters are escaped, and the second of two spaces becomes non-breaking.
 */
#include "html/plain_text_html.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"

namespace quillet::html {
namespace {

TEST(PlainTextAsHtml, BlankLinesMakeParagraphsAndLineBreaksMakeBr) {
  struct Case {
    std::u16string_view text;
    std::u16string_view html;
  };
  const Case cases[] = {
      {u"one line", u"one line"},
      {u"a\nb", u"a<BR>b"},
      {u"a\r\nb\rc", u"a<BR>b<BR>c"},
      {u"a\r\n\r\nb", u"<P>a</P><P>b</P>"},
      {u"a\r\rb", u"<P>a</P><P>b</P>"},
      {u"\n\na\nb\n \t\n\n\nc\n\n", u"<P>a<BR>b</P><P>c</P>"},
      {u"<b>x</b> & y", u"&lt;b&gt;x&lt;/b&gt; &amp; y"},
      {u"a  b", u"a \u00A0b"},
      {u"\n  \n", u""},
  };
  for (const Case& c : cases) {
    std::u16string expected(c.html);
    // The serializer's way of writing a non-breaking space.
    for (std::size_t at; (at = expected.find(u'\u00A0')) != std::u16string::npos;)
      expected.replace(at, 1, u"&nbsp;");
    // The input is printed as UTF-8 on failure so the failing row can be told apart.
    EXPECT_EQ(PlainTextAsHtml(c.text), expected) << text::ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace quillet::html
