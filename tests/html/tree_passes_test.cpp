#include "html/tree_passes.h"

#include <gtest/gtest.h>

#include "html/element_access.h"
#include "html/filter_html.h"
#include "html/output_pipeline.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"
#include "support/corpus.h"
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
      // Sibling FONTs with nothing to say give way to their content in place, in order,
      // beside the ones that stay; an empty one stays.
      {u"<P>a<FONT>b<B>c</B></FONT>d<FONT "
       u"face=A>e</FONT>f<FONT>g<FONT>h</FONT></FONT><FONT></FONT></P>",
       u"<P>ab<B>c</B>d<FONT face=A>e</FONT>fgh<FONT></FONT></P>"},
      {u"<LI><P>x</P></LI><FONT>\n</FONT><LI><P>y</P></LI><FONT>\n</FONT>",
       u"<LI><P>x</P></LI> <LI><P>y</P></LI> "},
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
      // Sibling SPANs, unwrapped and retagged, keep their places and their order; a
      // retagged SPAN holds its own rewritten content.
      {u"<P>a<SPAN class=x>b</SPAN>c<SPAN style=\"color:red\">d<SPAN class=y>e</SPAN></SPAN>f"
       u"<SPAN class=z>g</SPAN><SPAN style=\"color:blue\">h</SPAN></P>",
       u"<P>abc<FONT color=red>de</FONT>fg<FONT color=blue>h</FONT></P>"},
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
      // A "<" inside a tag read as a tag: each rewrite would add an end tag, for ever.
      {u"<FONT size=2><FONT a<font>x</FOTN></FONT>",
       u"<FONT size=2><FONT a<font>x</FONT></FOTN></FONT>"},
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

// The xhtml mode as the control runs it (active content protected on the way in): every
// result reads as XML.
std::u16string Xhtml(std::u16string html) {
  FilterIncomingHtml(html, u"");
  Body body(html);
  OutgoingOptions options;
  options.mode = u"xhtml";
  std::u16string face;
  return PrepareOutgoingHtml(body.element(), options, face, u"", {}, nullptr);
}

TEST(PrepareOutgoingHtml, XhtmlIsWellFormedXml) {
  const std::u16string loneSurrogate(1, char16_t{0xD800});
  const PassCase cases[] = {
      // Characters XML forbids, written or referenced, go; a surrogate pair stays.
      {u"<P>a\u0011b&#1;c&#xFFFE;d\uFFFF&#65535;e</P>", u"<p>abcde</p>"},
      {u"<P>a" + loneSurrogate + u"b\U0001F600</P>", u"<p>ab\U0001F600</p>"},
      {u"<P title=\"x\u0002y&#31;z\">t</P>", u"<p title=\"xyz\">t</p>"},
      // Attributes and elements whose names are not XML names: the attribute goes, the
      // element's content stands in its place.
      {u"<P 1a=x title=t>a</P>", u"<p title=\"t\">a</p>"},
      {u"<P x\"y=2 title=t>a</P>", u"<p title=\"t\">a</p>"},
      {u"<P>a<B\"C>b</B\"C>c</P>", u"<p>abc</p>"},
      // Scripts arrive protected, yet are written as CDATA like styles.
      {u"<SCRIPT>if (a<b && c) x=1;</SCRIPT>", u"<script><![CDATA[if (a<b && c) x=1;]]></script>"},
      {u"<P>x</P><SCRIPT type=\"text/javascript\">s=\"]]>\";</SCRIPT>",
       u"<p>x</p><script type=\"text/javascript\"><![CDATA[s=\"]]]]><![CDATA[>\";]]></script>"},
      {u"<EMBED src=m.swf><APPLET code=A><PARAM name=p value=1></APPLET>",
       u"<embed src=\"m.swf\" /><applet code=\"A\"><param name=\"p\" value=\"1\" id=\"p\" />"
       u"</applet>"},
      // Other raw text is text: TEXTAREA's references read as the browser reads them, XMP
      // and COMMENT as written.
      {u"<TEXTAREA><P>t</TEXTAREA>", u"<textarea>&lt;P&gt;t</textarea>"},
      {u"<TEXTAREA>a &amp; b &lt;c&gt; &#1;</TEXTAREA>",
       u"<textarea>a &amp; b &lt;c&gt; </textarea>"},
      {u"<XMP>a &amp; <b></XMP>", u"<xmp>a &amp;amp; &lt;b&gt;</xmp>"},
      {u"<COMMENT>a<b</COMMENT>", u"<comment>a&lt;b</comment>"},
      // An id is made from a name only when it is an XML name that no other id takes.
      {u"<A name=n>1</A><A name=n>2</A><A name=\"a b\">3</A><A name=m>4</A><P id=m>x</P>",
       u"<a name=\"n\" id=\"n\">1</a><a name=\"n\">2</a><a name=\"a b\">3</a><a name=\"m\">4</a>"
       u"<p id=\"m\">x</p>"},
  };
  for (const auto& c : cases) {
    const std::u16string out = Xhtml(c.input);
    EXPECT_EQ(out, c.expected) << U8(c.input);
    EXPECT_EQ(testing::XmlProblem(out), "") << U8(c.input);
  }
}

// Nesting deeper than the passes go is written as its text.
TEST(WriteXhtml, DeeperThanThePassesGoStaysXml) {
  std::u16string html;
  for (std::size_t i = 0; i < kMaxPassDepth + 2; ++i)
    html += u"<DIV>";
  html += u"a<BR>b&amp;c";
  for (std::size_t i = 0; i < kMaxPassDepth + 2; ++i)
    html += u"</DIV>";
  Body body(html);
  std::u16string out;
  WriteXhtml(body.element(), out);
  EXPECT_EQ(testing::XmlProblem(out), "");
  EXPECT_NE(out.find(u"a b&amp;c"), std::u16string::npos);
}

TEST(WrapCData, Forms) {
  const PassCase cases[] = {
      {u"<![CDATA[x]]>", u"<![CDATA[x]]>"},
      {u"<!-- a -->", u"<![CDATA[ a ]]>"},
      {u"<!-- a //-->", u"<![CDATA[ a ]]>"},
      {u"a < b", u"<![CDATA[a < b]]>"},
      // A "]]>" inside is split between two sections, so the first does not end early.
      {u"s=\"]]>\";", u"<![CDATA[s=\"]]]]><![CDATA[>\";]]>"},
      {u"<![CDATA[a]]>b]]>", u"<![CDATA[<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>"},
      {u"<!-- a]]>b -->", u"<![CDATA[ a]]]]><![CDATA[>b ]]>"},
  };
  testing::ExpectRewrites(cases, WrapCData);
}

TEST(PrepareOutgoingHtml, Modes) {
  const std::u16string input =
      u"<P class=MsoNormal><SPAN style=\"font-size:12pt\">Caf\u00E9 | \u20AC\u201C<o:p></o:p>"
      u"</SPAN></P><UL><LI>one<LI>two</UL>";
  struct ModeCase {
    std::u16string mode;
    std::u16string expected;
  };
  const ModeCase cases[] = {
      // The HTML modes write the characters at 128-159 of the code page by their codes
      // there, as the browsers read them; XML needs their Unicode values.
      {u"minimal",
       u"<P class=MsoNormal><SPAN style=\"font-size:12pt\">Caf\u00E9 &#124; &#128;&#147;"
       u"<o:p></o:p></SPAN></P><UL><LI>one<LI>two</UL>"},
      {u"clean-html",
       u"<P><FONT size=3>Caf\u00E9 &#124; &#128;&#147;</FONT></P><UL><LI>one<LI>two</UL>"},
      {u"xhtml",
       u"<p><font size=\"3\">Caf\u00E9 &#124; &#8364;&#8220;</font></p>"
       u"<ul><li>one</li><li>two</li></ul>"},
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
