#include "html/filter_html.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text/text.h"
#include "support/rewrite_cases.h"

namespace quillet::html {
namespace {

using testing::ExpectRewrites;
using testing::RewriteCase;

TEST(RebaseUrls, AbsoluteModeJoinsRelativeAddressesOnly) {
  const RewriteCase cases[] = {
      {u"<IMG src=a.gif>", u"<IMG src=\"http://h/a.gif\">"},
      {u"<img src=\"/x/a.gif\" alt=1>", u"<img src=\"http://h/x/a.gif\" alt=1>"},
      {u"<IMG src=\"http://o/a.gif\">", u"<IMG src=\"http://o/a.gif\">"},
      {u"<IMG src=img\\a.gif>", u"<IMG src=\"http://h/img/a.gif\">"},
      {u"<IMG>a.gif", u"<IMG>a.gif"},  // a tag without attributes never matches
      {u"<TD background=b.gif>x</TD><TABLE background='t.gif'>",
       u"<TD background=\"http://h/b.gif\">x</TD><TABLE background=\"http://h/t.gif\">"},
      {u"<IMG src=a><p><IMG alt=x src='b'><IMG src=http://o/c><IMG src=d>",
       u"<IMG src=\"http://h/a\"><p><IMG alt=x src=\"http://h/b\"><IMG src=http://o/c>"
       u"<IMG src=\"http://h/d\">"},
  };
  ExpectRewrites(cases,
                 [](std::u16string& html) { RebaseUrls(UrlMode::Absolute, html, u"http://h"); });
}

TEST(RebaseUrls, RelativeModeRemovesTheBase) {
  std::u16string html = u"<IMG src=\"HTTP://H/img/a.gif\"><IMG src=\"http://other/b.gif\">";
  RebaseUrls(UrlMode::Relative, html, u"http://h");
  EXPECT_EQ(html, u"<IMG src=\"/img/a.gif\"><IMG src=\"http://other/b.gif\">");
}

TEST(FilterIncomingHtml, EmptyBaseLeavesUrlsAlone) {
  std::u16string html = u"<IMG src=a.gif>";
  FilterIncomingHtml(html, u"");
  EXPECT_EQ(html, u"<IMG src=a.gif>");
}

// The white space before a removed attribute stays, as the engine's own serializer tolerates.
TEST(RemoveAttribute, RemovesWholeAttributesOnly) {
  const RewriteCase cases[] = {
      {u"<P id=a>x</P>", u"<P >x</P>"},
      {u"<P ID=\"a b\" class=c>x</P>", u"<P  class=c>x</P>"},
      {u"<P class=c id='a'>", u"<P class=c >"},
      {u"<P>the id is here</P>", u"<P>the id is here</P>"},
      {u"<INPUT valid=1>", u"<INPUT valid=1>"},
      // A longer name, a name inside a value and a valueless attribute followed by others.
      {u"<P idx=1 title=\"my id\">", u"<P idx=1 title=\"my id\">"},
      {u"<TD id nowrap class=x>", u"<TD  nowrap class=x>"},
      {u"<P id = 7 class=x>", u"<P  class=x>"},
      // The name inside a quoted value is part of the value.
      {u"<IMG alt=\"a id=5\" src=x>", u"<IMG alt=\"a id=5\" src=x>"},
      {u"<IMG title='b id=7 c' id=3 src=x>", u"<IMG title='b id=7 c'  src=x>"},
      {u"<IMG alt=\"x > id=1\" id=2>t", u"<IMG alt=\"x > id=1\" >t"},
      {u"<IMG id=\"a\"id=b>", u"<IMG >"},
      // A value without its closing quote runs to the tag's end.
      {u"<P title=\"a id=1>x <B id=2>", u"<P title=\"a id=1>x <B >"},
      // Comments and the content of raw-text elements are not tags.
      {u"<!-- <P id=1> --><P id=2>", u"<!-- <P id=1> --><P >"},
      {u"<!-- <P id=1><P id=2>", u"<!-- <P ><P >"},  // without its end, "<!--" is text
      {u"<SCRIPT id=s>document.write('<P id=1>')</SCRIPT><P id=2>",
       u"<SCRIPT >document.write('<P id=1>')</SCRIPT><P >"},
      {u"<IMG id=5/>", u"<IMG />"},
  };
  ExpectRewrites(cases, [](std::u16string& html) { RemoveAttribute(html, u"id"); });
}

TEST(RemoveAttribute, StopsWhereNoTagEndFollows) {
  std::u16string html = u"<P id=1>text <B id=2";
  RemoveAttribute(html, u"id");
  EXPECT_EQ(html, u"<P >text <B id=2");
}

TEST(EncodeSpecialCharacters, Table) {
  const RewriteCase cases[] = {
      {u"a|b", u"a&#124;b"},
      {u"\u20AC 5", u"&#128; 5"},
      {u"\u201Cq\u201D \u2122", u"&#147;q&#148; &#153;"},
      {u"<P>a\r\nb\nc</P>", u"<P>abc</P>"},
      {u"\u00E9\u4E2D", u"\u00E9\u4E2D"},  // outside 128-159 or not in the page: unchanged
      // Preformatted text keeps its line breaks as references.
      {u"<PRE>one\r\ntwo\nthree</PRE>\r\n<P>x</P>", u"<PRE>one&#10;two&#10;three</PRE><P>x</P>"},
      {u"<TEXTAREA rows=2>a\r\nb</TEXTAREA>a\r\nb", u"<TEXTAREA rows=2>a&#10;b</TEXTAREA>ab"},
      {u"<PREFIX>a\nb</PREFIX>", u"<PREFIX>ab</PREFIX>"},
  };
  ExpectRewrites(cases, [](std::u16string& html) { EncodeSpecialCharacters(html); });
}

// For XML the same characters are written by their Unicode values.
TEST(EncodeSpecialCharacters, UnicodeValuesForXml) {
  const RewriteCase cases[] = {
      {u"a|b \u20AC 5", u"a&#124;b &#8364; 5"},
      {u"\u201Cq\u201D \u2122 \u0178", u"&#8220;q&#8221; &#8482; &#376;"},
      {u"<pre>a\nb</pre>\u00E9", u"<pre>a&#10;b</pre>\u00E9"},
  };
  ExpectRewrites(cases, [](std::u16string& html) {
    EncodeSpecialCharacters(html, CharacterReferences::Unicode);
  });
}

TEST(NamedEntitiesToNumeric, ExactNamesOnly) {
  const RewriteCase cases[] = {
      {u"&euro;&EURO;&Dagger;&dagger;&trade;&Yuml;&amp;",
       u"&#128;&EURO;&#135;&#134;&#153;&#159;&amp;"},
      {u"&&euro;&bull;x&hellip", u"&&#128;&#149;x&hellip"},  // adjacent; the last unended
      {u"a&euro b&ndash;", u"a&euro b&#150;"},
      {u"x&hellip;y&tilde;z&euro;", u"x&#133;y&#152;z&#128;"},  // shorter numbers, then equal
      {u"no entities", u"no entities"},
  };
  ExpectRewrites(cases, [](std::u16string& html) { NamedEntitiesToNumeric(html); });
}

TEST(ApplyDefaultFontFace, ReplacesFacesNotOffered) {
  const std::vector<std::u16string> fonts = {u"Arial, Helvetica", u"Verdana"};
  std::u16string face;
  std::u16string html =
      u"<FONT face=Arial>a</FONT><FONT face=\"Comic Sans\">b</FONT><FONT size=2>c</FONT>";
  ApplyDefaultFontFace(html, face, fonts);
  EXPECT_EQ(face, u"Arial, Helvetica");
  EXPECT_EQ(html,
            u"<FONT face=Arial>a</FONT><FONT face=\"Arial, Helvetica\">b</FONT>"
            u"<FONT size=2>c</FONT>");
}

TEST(RemoveRedundantTags, Table) {
  const RewriteCase cases[] = {
      {u"<B>a</B><B>b</B>", u"<B>ab</B>"},
      {u"x<U><U></U></U>y", u"xy"},  // the outer pair goes in the second pass
      {u"<I></I><LI></LI>z", u"z"},
      {u"<FONT size=2>a</FONT><FONT size=2>b</FONT>", u"<FONT size=2>ab</FONT>"},
      {u"<FONT size=2>a</FONT><FONT size=3>b</FONT>",
       u"<FONT size=2>a</FONT><FONT size=3>b</FONT>"},
      {u"<SPAN class=x></SPAN>t", u"t"},
      {u"<FONT a=1>x</FONT><FONT a=1>y</FONT><FONT a=1>z</FONT>", u"<FONT a=1>xyz</FONT>"},
      {u"<FONT size=2><FONT size=2>a</FONT></FONT>", u"<FONT size=2><FONT size=2>a</FONT></FONT>"},
      {u"<SPAN>open only", u"<SPAN>open only"},
      // An empty element deleted inside the previous element moves that element's end:
      // the next element, 20 characters further on, is not taken as adjacent to it.
      {u"<FONT a=1><FONT size=2></FONT>x</FONT>twenty characters...<FONT a=1>z</FONT>",
       u"<FONT a=1>x</FONT>twenty characters...<FONT a=1>z</FONT>"},
      {u"<SPAN a><SPAN b></SPAN>x</SPAN><SPAN a>y</SPAN>", u"<SPAN a>xy</SPAN>"},
      // A join that found nothing runs again once a later step has changed the text.
      {u"<FONT a=1>x</FONT><SPAN></SPAN><FONT a=1>y</FONT>", u"<FONT a=1>xy</FONT>"},
      {u"<FONT a=1>x</FONT><SPAN><B></B></SPAN><FONT a=1>y</FONT>", u"<FONT a=1>xy</FONT>"},
      {u"<B>x</B><SPAN><I></I></SPAN><B>y</B><FONT></FONT>", u"<B>xy</B>"},
      // Elements left empty when their only content goes, level by level; a parent with
      // other content stays, and the walk goes on inside it.
      {u"x<SPAN a><SPAN b><SPAN c></SPAN></SPAN></SPAN>y", u"xy"},
      {u"<SPAN a><SPAN b><SPAN c></SPAN></SPAN>t</SPAN>", u"<SPAN a>t</SPAN>"},
      {u"<SPAN a>t<SPAN b><SPAN c></SPAN></SPAN></SPAN>", u"<SPAN a>t</SPAN>"},
      {u"<SPAN a><SPAN b><SPAN c></SPAN></SPAN><SPAN a></SPAN>u</SPAN>", u"<SPAN a>u</SPAN>"},
      {u"<SPAN a><SPAN b></SPAN></SPAN><SPAN a>y</SPAN>", u"<SPAN a>y</SPAN>"},
      {u"<SPAN a>x</SPAN><SPAN b><SPAN c></SPAN></SPAN><SPAN a>y</SPAN>", u"<SPAN a>xy</SPAN>"},
      {u"<SPAN a>x</SPAN><SPAN a><SPAN b></SPAN></SPAN>y", u"<SPAN a>x</SPAN>y"},
      {u"<SPAN a><SPAN b>x</SPAN></SPAN><SPAN c></SPAN><SPAN a>y</SPAN>",
       u"<SPAN a><SPAN b>x</SPAN></SPAN><SPAN a>y</SPAN>"},  // adjacent only to the inner
      {u"<FONT a=1><FONT b=2><FONT c=3></FONT></FONT></FONT><B>b</B><B>c</B>", u"<B>bc</B>"},
      // End tags are matched as the per-element search matches them: by name ignoring case,
      // nested tags counted, a "<SPAN" inside a tag's own quotes not.
      {u"<SPAN a><span b>x</Span></SPAN><SPAN a>y</span>",
       u"<SPAN a><span b>x</Span></SPAN><SPAN a>y</span>"},
      {u"<SPAN a>x</SPAN ><SPAN a><SPAN b>y</SPAN>", u"<SPAN a>x</SPAN ><SPAN a><SPAN b>y</SPAN>"},
      {u"<SPAN t='<SPAN u>'></SPAN><SPAN v></SPAN>w", u"<SPAN t='<SPAN u>'></SPAN>w"},
      {u"<SPAN t=\"<SPAN \">x</SPAN></SPAN>y<SPAN></SPAN>", u"<SPAN t=\"<SPAN \">x</SPAN></SPAN>y"},
  };
  ExpectRewrites(cases, [](std::u16string& html) { RemoveRedundantTags(html); });
}

TEST(MoveStyleToAttributes, Table) {
  const RewriteCase cases[] = {
      {u"<IMG style=\"WIDTH: 100px; HEIGHT: 12.5pt\" src=a>",
       u"<IMG style=\"WIDTH: 100px; HEIGHT: 12.5pt\" src=a width=\"100\" height=\"12.5\">"},
      {u"<IMG width=5 style=\"width:100px\">", u"<IMG width=5 style=\"width:100px\">"},
      {u"<IMG style=\"width:auto\">", u"<IMG style=\"width:auto\">"},
      // BACKGROUND comes first and wins over BACKGROUND-COLOR.
      {u"<TD style=\"background-color:red;background:blue\">",
       u"<TD style=\"background-color:red;background:blue\" bgcolor=\"blue\">"},
      {u"<TR style=\"background-color:#FF0000\">",
       u"<TR style=\"background-color:#FF0000\" bgcolor=\"#FF0000\">"},
  };
  ExpectRewrites(cases, [](std::u16string& html) { MoveStyleToAttributes(html); });
}

TEST(RemoveOfficeMarkup, Table) {
  const RewriteCase cases[] = {
      {u"<P class=MsoNormal>a<o:p></o:p></P>", u"<P>a</P>"},
      {u"<TABLE class=MsoNormalTable><P class=MsoNormal>", u"<TABLE class=MsoNormalTable><P>"},
      {u"<P class=MsoNormalIndent>", u"<P class=MsoNormalIndent>"},
      {u"<v:imagedata src=a.gif o:title=\"t\"/>", u"<IMG src=a.gif alt=\"t\"/>"},
      {u"<?xml:namespace prefix = o /><v:shape id=s><o:p>x</o:p></v:shape>", u"x"},
      {u"a<![if\r\r!supportEmptyParas]>&nbsp;<![endif]>b", u"a&nbsp;b"},
      {u"<![if !supportEmptyParas]><![endif]>", u"&nbsp;"},
  };
  ExpectRewrites(cases, [](std::u16string& html) { RemoveOfficeMarkup(html); });
}

// A long document is not held twice: everything the clean-up removes goes where the text
// stands.
TEST(RemoveOfficeMarkup, KeepsTheTextsBuffer) {
  std::u16string html;
  for (int i = 0; i < 200; ++i)
    html += u"<P class=MsoNormal>a<o:p></o:p></P><v:shape><?xml x>";
  const char16_t* buffer = html.data();
  RemoveOfficeMarkup(html);
  EXPECT_EQ(html.substr(0, 16), u"<P>a</P><P>a</P>");
  EXPECT_EQ(html.size(), 200u * 8);
  EXPECT_EQ(html.data(), buffer);
}

// A quoted value is part of its tag, ">" or not.
TEST(PrepareHtmlForElement, LeavesTagsWhole) {
  const RewriteCase cases[] = {
      {u"<IMG alt=\"a > b\">", u"<IMG alt=\"a > b\">"},
      {u" <IMG alt='a > b' title=\"c > d\"> x", u"&nbsp;<IMG alt='a > b' title=\"c > d\">&nbsp;x"},
      {u"<P title=\"a>b </P>", u"<P title=\"a>b&nbsp;</P>"},  // no closing quote
  };
  ExpectRewrites(cases, [](std::u16string& html) { PrepareHtmlForElement(html); });
}

// The spaces and the protected content are written where the text stands when it has the
// room: a long body is not held twice.
TEST(PrepareHtmlForElement, GrowsTheTextWhereItStands) {
  std::u16string html;
  html.reserve(4096);
  for (int i = 0; i < 20; ++i)
    html += u"<P> a <B>b</B><SCRIPT>s</SCRIPT>c<EMBED src=e></P>";
  const char16_t* buffer = html.data();
  PrepareHtmlForElement(html);
  const std::u16string one =
      u"<P>&nbsp;a&nbsp;<B>b</B><DIV id=\"Safe Tag\">&nbsp;<COMMENT><SCRIPT>s</SCRIPT>"
      u"</COMMENT></DIV>c<DIV id=\"Safe Tag\">&nbsp;<COMMENT><EMBED src=e></COMMENT></DIV></P>";
  std::u16string all;
  for (int i = 0; i < 20; ++i)
    all += one;
  EXPECT_EQ(html, all);
  EXPECT_EQ(html.data(), buffer);
}

TEST(PrepareHtmlForElement, KeepsEdgeSpacesAndProtects) {
  std::u16string html = u" a <B>b</B> ";
  PrepareHtmlForElement(html);
  EXPECT_EQ(html, u"&nbsp;a&nbsp;<B>b</B>&nbsp;");
  std::u16string stale = u"<DIV id=\"Safe Tag\">&nbsp;<COMMENT>x</COMMENT></DIV>";
  PrepareHtmlForElement(stale);
  EXPECT_EQ(stale, u"x");
  std::u16string empty;
  PrepareHtmlForElement(empty);
  EXPECT_EQ(empty, u"");
}

}  // namespace
}  // namespace quillet::html
