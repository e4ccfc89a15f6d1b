#include "html/tree_passes.h"

#include <gtest/gtest.h>

#include "html/element_access.h"
#include "html/output_pipeline.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"
#include "support/rewrite_cases.h"

namespace quillet::html {
namespace {

std::string U8(std::u16string_view s) {
  return text::ToUtf8(s);
}

// A document whose body holds html, read back without the engine's block line breaks.
class Body {
 public:
  explicit Body(std::u16string_view html) {
    doc_.setDocumentHTML(u"<HTML><BODY>" + std::u16string(html) + u"</BODY></HTML>");
  }
  engine::Element& element() { return *doc_.body(); }
  std::u16string html() { return GetInnerHtml(*doc_.body()); }

 private:
  engine::Document doc_;
};

using PassCase = testing::RewriteCase;

// Runs pass on a body holding the text and reads the body back into it.
template <class Pass>
void ExpectPass(std::span<const PassCase> cases, Pass&& pass) {
  testing::ExpectRewrites(cases, [&](std::u16string& html) {
    Body body(html);
    pass(body.element());
    html = body.html();
  });
}

TEST(ReduceFontAttributes, Table) {
  const PassCase cases[] = {
      // A repeated face is dropped and the FONT left with nothing is unwrapped.
      {u"<FONT face=Arial>x<FONT face=Arial>y</FONT></FONT>", u"<FONT face=Arial>xy</FONT>"},
      // A different face stays, and its children see it.
      {u"<FONT face=Verdana>x<FONT face=Arial>y<FONT face=Arial>z</FONT></FONT></FONT>",
       u"<FONT face=Verdana>x<FONT face=Arial>yz</FONT></FONT>"},
      // A link drops the inherited colour for its content.
      {u"<FONT color=red><A href=x><FONT color=red>l</FONT></A></FONT>",
       u"<FONT color=red><A href=x><FONT color=red>l</FONT></A></FONT>"},
      // A FONT whose only content is another FONT is merged into it.
      {u"<FONT size=2><FONT face=Arial>t</FONT></FONT>", u"<FONT face=Arial size=2>t</FONT>"},
      // Other attributes keep a FONT alive.
      {u"<FONT face=A>x<FONT face=A class=k>y</FONT></FONT>",
       u"<FONT face=A>x<FONT class=k>y</FONT></FONT>"},
      {u"<FONT face=A></FONT>", u"<FONT></FONT>"},
  };
  ExpectPass(cases,
             [](engine::Element& e) { ReduceFontAttributes(e, CAttributeCollection(), false); });
}

TEST(SpansToFont, Table) {
  const PassCase cases[] = {
      {u"<SPAN style=\"FONT-SIZE: 12pt\">a</SPAN>", u"<FONT size=3>a</FONT>"},
      {u"<SPAN style=\"font-size:10.5pt;color:red\">a</SPAN>", u"<FONT size=2 color=red>a</FONT>"},
      {u"<SPAN style=\"font-family:Arial\">a<SPAN class=x>b</SPAN></SPAN>",
       u"<FONT face=Arial>ab</FONT>"},
      {u"<SPAN class=x></SPAN>t", u"<SPAN class=x></SPAN>t"},
      {u"<SPAN style=\"font-size:12px\">a</SPAN>", u"<FONT size=12>a</FONT>"},
  };
  ExpectPass(cases, [](engine::Element& e) { SpansToFont(e); });
}

TEST(PointsToFontSize, Thresholds) {
  const std::pair<int, int> cases[] = {{9, 1},  {10, 2}, {11, 2}, {12, 3}, {13, 3}, {14, 4},
                                       {16, 4}, {17, 5}, {21, 5}, {22, 6}, {30, 6}, {31, 7}};
  for (const auto& [points, size] : cases)
    EXPECT_EQ(PointsToFontSize(points), size) << points;
}

// Formatting is pushed down where end tags stand inside it (what misnested markup leaves);
// well-nested content stays as it is.
TEST(PushInlineFormatting, PushesFormattingPastEndTags) {
  const PassCase cases[] = {
      {u"<B>x</I>y</B>", u"<B>x</B></I><B>y</B>"},
      {u"<FONT face=A>x</U><A href=h>l</A>y</FONT>",
       u"<FONT face=A>x</FONT></U><FONT face=A><A href=h>l</A></FONT><FONT face=A>y</FONT>"},
      {u"<B><P>one</P><P>two</P></B>", u"<B><P>one</P><P>two</P></B>"},
      {u"<B>plain</B>", u"<B>plain</B>"},
      {u"<B>x<I>y<U>z</B>w", u"<B>x<I>y<U>z</B>w"},
      {u"<PRE><B>a\r\n<I>b\r</I>\nc</B></PRE>", u"<PRE><B>a<I>b\r</I>\nc</B></PRE>"},
  };
  ExpectPass(cases, [](engine::Element& e) { PushInlineFormatting(e); });
}

TEST(CloseOpenElements, Table) {
  const PassCase cases[] = {
      {u"<UL><LI>one<LI>two</UL>", u"<UL><LI>one</LI><LI>two</LI></UL>"},
      {u"<P>a<BR>b", u"<P>a<BR>b</P>"},
      {u"<P><P>x</P>", u"<P>&nbsp;</P><P>x</P>"},
      {u"x</B>y", u"xy"},                                              // a stray end tag goes
      {u"<META name=a><EMBED src=x>", u"<META name=a><EMBED src=x>"},  // void in the engine
      {u"<TABLE><TR><TD>a<TD>b</TABLE>", u"<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>"},
      {u"<DIV><UL><LI>deep</UL></DIV>", u"<DIV><UL><LI>deep</LI></UL></DIV>"},
      // Unclosed elements keep their content as it stands: spaces, comments, line breaks.
      {u"<P><B> x <I>y <!-- c --> z<U></U> t", u"<P><B> x <I>y <!-- c --> z<U></U> t</I></B></P>"},
      {u"<PRE><B>a\r\n b<I>\r\nc</PRE>", u"<PRE><B>a b<I>c</I></B></PRE>"},
      {u"<TABLE><TR><TD><B>x<TD></TABLE>",
       u"<TABLE><TR><TD><B>x</B></TD><TD>&nbsp;</TD></TR></TABLE>"},
  };
  ExpectPass(cases, [](engine::Element& e) { CloseOpenElements(e, 0); });
}

TEST(WriteXhtml, Table) {
  const PassCase cases[] = {
      {u"<P>a<BR>b</P>", u"<p>a<br />b</p>"},
      {u"<TD NOWRAP>x</TD>", u"<td nowrap=\"nowrap\">x</td>"},
      {u"<A name=top>t</A>", u"<a name=\"top\" id=\"top\">t</a>"},
      {u"<A name=top id=x>t</A>", u"<a name=\"top\" id=\"x\">t</a>"},
      {u"<P></P>", u"<p>&nbsp;</p>"},
      {u"<SCRIPT><!-- go(); //--></SCRIPT>", u"<script><![CDATA[ go(); ]]></script>"},
      {u"<!-- note --><IMG src=\"a b.gif\">", u"<!-- note --><img src=\"a b.gif\" />"},
      {u"<![if !supportLists]>1.<![endif]> <o:p>x</o:p>",
       u"<!--[if !supportLists]-->1.<!--[endif]-->&nbsp;x"},
      {u"<A href=\"a.asp?x=1&amp;y=&quot;2&quot;\" v:shapes=s1>t</A>",
       u"<a href=\"a.asp?x=1&amp;y=&quot;2&quot;\">t</a>"},
  };
  testing::ExpectRewrites(cases, [](std::u16string& html) {
    Body body(html);
    html.clear();
    WriteXhtml(body.element(), html);
  });
}

TEST(WrapCData, Forms) {
  const PassCase cases[] = {
      {u"<![CDATA[x]]>", u"<![CDATA[x]]>"},
      {u"<!-- a -->", u"<![CDATA[ a ]]>"},
      {u"<!-- a //-->", u"<![CDATA[ a ]]>"},
      {u"a < b", u"<![CDATA[a < b]]>"},
  };
  testing::ExpectRewrites(cases, WrapCData);
}

TEST(PrepareOutgoingHtml, Modes) {
  const std::u16string input =
      u"<P class=MsoNormal><SPAN style=\"font-size:12pt\">Caf\u00E9 |<o:p></o:p></SPAN></P>"
      u"<UL><LI>one<LI>two</UL>";
  struct ModeCase {
    std::u16string mode;
    std::u16string expected;
  };
  const ModeCase cases[] = {
      {u"minimal",
       u"<P class=MsoNormal><SPAN style=\"font-size:12pt\">Caf\u00E9 &#124;<o:p></o:p></SPAN>"
       u"</P><UL><LI>one<LI>two</UL>"},
      {u"clean-html", u"<P><FONT size=3>Caf\u00E9 &#124;</FONT></P><UL><LI>one<LI>two</UL>"},
      {u"xhtml",
       u"<p><font size=\"3\">Caf\u00E9 &#124;</font></p><ul><li>one</li><li>two</li></ul>"},
  };
  for (const auto& c : cases) {
    Body body(input);
    OutgoingOptions options;
    options.mode = c.mode;
    options.removeEndTags = {u"LI", u""};
    std::u16string face;
    EXPECT_EQ(PrepareOutgoingHtml(body.element(), options, face, u"", {}, nullptr), c.expected)
        << U8(c.mode);
  }
}

}  // namespace
}  // namespace quillet::html
