// Parse -> serialize, one row per habit of the engine that the filters rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/text/text.h"

namespace quillet::engine {
namespace {

// Parses html into a loose BODY and returns its innerHTML as UTF-8, so it can be compared against
// the byte-string expectations.
std::string BodyHtml(std::u16string_view html) {
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, html);
  return text::ToUtf8(body->innerHTML());
}

struct Case {
  const char* name;
  std::u16string_view input;
  const char* expected;  // body innerHTML, UTF-8
};

class ParseSerialize : public ::testing::TestWithParam<Case> {};

// Each case must give the expected text once, and that text parsed again must give itself, so
// writing is a fixed point.
TEST_P(ParseSerialize, WritesTheBodyBackAsTheComponentDid) {
  const Case& c = GetParam();
  const std::string once = BodyHtml(c.input);
  EXPECT_EQ(once, c.expected);
  // And the written form reads back to itself.
  EXPECT_EQ(BodyHtml(text::FromUtf8(once)), once);
}

// The expected strings show the engine's habits: upper-case known tags, a CRLF before each block
// inside a body, attribute values bare when they hold only letters, digits and a few punctuation
// characters such as '#', '-', '.' and '_', otherwise quoted, later duplicate attributes dropped,
// omitted end tags left omitted, raw-text elements written verbatim, and white space collapsed
// except in PRE, LISTING and similar elements.
const Case kCases[] = {
    // Tag names and the quoting rule.
    {"OfficeParagraph", u"<p class=\"MsoNormal\">Text</p>", "\r\n<P class=MsoNormal>Text</P>"},
    {"QuotedWhenBlank", u"<div id=\"Safe Tag\">x</div>", "\r\n<DIV id=\"Safe Tag\">x</DIV>"},
    {"UnquotedCharacterSet", u"<font color=#FF0000 face='a-b.c_d'>x</font>",
     "<FONT color=#FF0000 face=a-b.c_d>x</FONT>"},
    {"QuotedOtherwise", u"<a href=a/b.htm title='say \"hi\" &amp; go' name=\"\">x</a>",
     "<A href=\"a/b.htm\" title=\"say &quot;hi&quot; &amp; go\" name=\"\">x</A>"},
    {"ValuelessAndDuplicates", u"<td nowrap width=1 WIDTH=2 Nowrap>x</td>",
     "\r\n<TD nowrap width=1>x</TD>"},
    {"AttributeNamesAsWritten", u"<IMG SRC=\"a.gif\" Alt=x>", "<IMG SRC=a.gif Alt=x>"},
    {"LineBreakInValueIsASpace", u"<span style='a:1;\r\nb:2'>x</span>",
     "<SPAN style=\"a:1; b:2\">x</SPAN>"},
    {"LineBreakReferenceInValueKept", u"<img alt=\"a&#10;b&#9;c\tc\">",
     "<IMG alt=\"a&#10;b&#9;c c\">"},
    // Office markup.
    {"PrefixedTagsAsWritten", u"<p class=MsoNormal>a<o:p></o:p></p><v:imagedata src=x.png/>",
     "\r\n<P class=MsoNormal>a<o:p></o:p></P><v:imagedata src=\"x.png/\">"},
    {"XmlStyleEmptyElement", u"<o:p/>after", "<o:p></o:p>after"},
    {"UnknownTagUpperCase", u"<blah x=1>y</blah>", "<BLAH x=1>y</BLAH>"},
    {"ConditionalMarkup", u"<p><![if !supportLists]><span>1.</span><![endif]>Item</p>",
     "\r\n<P><![if !supportLists]><SPAN>1.</SPAN><![endif]>Item</P>"},
    {"CommentsVerbatim", u"a<!--[if gte mso 9]><xml><w:x/></xml><![endif]-->b",
     "a<!--[if gte mso 9]><xml><w:x/></xml><![endif]-->b"},
    {"ProcessingInstructionVerbatim", u"<?xml:namespace prefix = o ns=\"urn:x\" /><o:p></o:p>",
     "<?xml:namespace prefix = o ns=\"urn:x\" /><o:p></o:p>"},
    {"UnterminatedCommentIsText", u"a<!-- open <b>x", "a&lt;!-- open <B>x"},
    // Stray and missing end tags.
    {"StrayEndTag", u"a</font>b", "a</FONT>b"},
    {"StrayPrefixedEndTag", u"a</o:p>b", "a</o:p>b"},
    {"MissingEndTags", u"<p>one<p>two", "\r\n<P>one\r\n<P>two"},
    {"EndTagClosesInnerElements", u"<b><i>x</b>y", "<B><I>x</B>y"},
    {"EndTagAcrossBlock", u"<b><p>x</b>y</p>", "<B>\r\n<P>x</B>y</P>"},
    {"UnclosedAtEnd", u"<font face=Arial>x", "<FONT face=Arial>x"},
    // Implied ends.
    {"ListItems", u"<ul><li>a<li>b</ul>", "\r\n<UL>\r\n<LI>a\r\n<LI>b</UL>"},
    {"NestedListKeepsOuterItem", u"<ul><li>a<ul><li>b</ul></ul>",
     "\r\n<UL>\r\n<LI>a\r\n<UL>\r\n<LI>b</UL></UL>"},
    {"DefinitionList", u"<dl><dt>t<dd>d<dt>u</dl>", "\r\n<DL>\r\n<DT>t\r\n<DD>d\r\n<DT>u</DL>"},
    {"TableCellsAndRows", u"<table><tr><td>a<td>b<tr><th>c</table>",
     "\r\n<TABLE>\r\n<TR>\r\n<TD>a\r\n<TD>b\r\n<TR>\r\n<TH>c</TABLE>"},
    {"TableSections", u"<table><thead><tr><td>h<tbody><tr><td>b</table>",
     "\r\n<TABLE>\r\n<THEAD>\r\n<TR>\r\n<TD>h\r\n<TBODY>\r\n<TR>\r\n<TD>b</TABLE>"},
    {"ParagraphInCellKeepsTable", u"<p>x<table><tr><td><p>a<td>b</table>",
     "\r\n<P>x\r\n<TABLE>\r\n<TR>\r\n<TD>\r\n<P>a\r\n<TD>b</TABLE>"},
    {"Options", u"<select><option>a<option>b</select>",
     "<SELECT>\r\n<OPTION>a\r\n<OPTION>b</SELECT>"},
    {"BlockEndsParagraph", u"<p>a<div>b</div>", "\r\n<P>a\r\n<DIV>b</DIV>"},
    // Void elements.
    {"VoidElements", u"a<br>b<img src=x.gif><hr><input type=text>",
     "a<BR>b<IMG src=x.gif>\r\n<HR><INPUT type=text>"},
    {"StrayVoidEndTag", u"a</br>b", "a</BR>b"},
    // Raw text.
    {"ScriptVerbatim", u"<script>if (a < b && c) { x = '</p>'; }</script>",
     "<SCRIPT>if (a < b && c) { x = '</p>'; }</SCRIPT>"},
    {"StyleVerbatim", u"<style>\n<!-- p {a:b} -->\n</style>",
     "<STYLE>\n<!-- p {a:b} -->\n</STYLE>"},
    {"CommentElementVerbatim", u"<comment><b>x</b> &amp;</comment>",
     "<COMMENT><b>x</b> &amp;</COMMENT>"},
    {"TextareaVerbatim", u"<textarea>a\n  &lt;b</textarea>", "<TEXTAREA>a\n  &lt;b</TEXTAREA>"},
    {"XmpVerbatim", u"<xmp><p>\n</xmp>", "\r\n<XMP><p>\n</XMP>"},
    {"UnclosedScriptGetsItsEndTag", u"<script>var a;", "<SCRIPT>var a;</SCRIPT>"},
    {"PlaintextEndsAtItsEndTag", u"<plaintext><b></plaintext>x", "\r\n<PLAINTEXT><b></PLAINTEXT>x"},
    {"ProtectionWrapper", u"<DIV id=\"Safe Tag\">&nbsp;<COMMENT><EMBED src=a.swf></COMMENT></DIV>",
     "\r\n<DIV id=\"Safe Tag\">&nbsp;<COMMENT><EMBED src=a.swf></COMMENT></DIV>"},
    // Character references.
    {"NamedEntities", u"&amp;&lt;&gt;&quot;&copy;&eacute;&nbsp;&hellip;",
     "&amp;&lt;&gt;\"\xC2\xA9\xC3\xA9&nbsp;\xE2\x80\xA6"},
    {"NumericReferences", u"&#128;&#x20AC;&#150;&#8364;&#65;",
     "\xE2\x82\xAC\xE2\x82\xAC\xE2\x80\x93\xE2\x82\xAC"
     "A"},
    {"BadReferencesStayText", u"&bogus; & &#; &#0; a&b",
     "&amp;bogus; &amp; &amp;#; \xEF\xBF\xBD a&amp;b"},
    {"EntityWithoutSemicolon", u"&copy 2000 &nbspx", "\xC2\xA9 2000 &amp;nbspx"},
    {"EntityInAttributeBeforeEquals", u"<a href=\"?a=1&copy=2&amp;b=3\">x</a>",
     "<A href=\"?a=1&amp;copy=2&amp;b=3\">x</A>"},
    {"SupplementaryCharacter", u"&#x1F600;", "\xF0\x9F\x98\x80"},
    {"LessThanAsText", u"a < b <> c", "a &lt; b &lt;&gt; c"},
    // White space.
    {"RunsCollapse", u"a \t\r\n b", "a b"},
    {"CollapseAcrossReferences", u"a &#32; b", "a b"},
    {"DroppedBetweenBlocks", u"<p>a</p>\r\n  <p>b</p>\n", "\r\n<P>a</P>\r\n<P>b</P>"},
    {"DroppedAtBlockEdges", u"<div>\n  text\n</div>", "\r\n<DIV>text</DIV>"},
    {"KeptBetweenInlines", u"<b>a</b> <i>b</i>", "<B>a</B> <I>b</I>"},
    {"KeptInsideInline", u"<p><b>a </b>b</p>", "\r\n<P><B>a </B>b</P>"},
    {"DroppedBeforeBlockAfterText", u"text\n<table><tr><td>x</td></tr></table>",
     "text\r\n<TABLE>\r\n<TR>\r\n<TD>x</TD></TR></TABLE>"},
    {"DroppedAfterLineBreak", u"a<br>\n b", "a<BR>b"},
    {"NbspIsNotWhiteSpace", u"<p> &nbsp; </p>", "\r\n<P>&nbsp;</P>"},
    {"PreKeepsWhiteSpace", u"<pre>  a\n\n b  <b> c </b>\n</pre>",
     "\r\n<PRE>  a\n\n b  <B> c </B>\n</PRE>"},
    {"NoLineBreakAddedInsidePre", u"<pre>a<p>b</p></pre>", "\r\n<PRE>a<P>b</P></PRE>"},
    // A PRE closed by a table row keeps no line break: it would read back as its content.
    {"NoLineBreakAfterUnclosedPre", u"<table><tr><td><pre>a<tr><td>b</table>",
     "\r\n<TABLE>\r\n<TR>\r\n<TD>\r\n<PRE>a<TR>\r\n<TD>b</TABLE>"},
    {"ListingKeepsWhiteSpace", u"<listing> x  y </listing>", "\r\n<LISTING> x  y </LISTING>"},
    // Head and body tags inside a fragment are ignored.
    {"StructureTagsIgnored", u"<html><body bgcolor=red>a</body></html>b", "ab"},
    // Malformed input.
    {"UnterminatedTagIsText", u"a <b class=\"x", "a &lt;b class=\"x"},
    {"UnclosedQuoteEndsAtTagEnd", u"<a href=\"x>y</a>", "<A href=x>y</A>"},
    {"EmptyEndTag", u"a</>b", "a&lt;/&gt;b"},
    {"SlashesInTag", u"<br/><p / class=x>y</p>", "<BR>\r\n<P class=x>y</P>"},
    {"NameCannotStartWithEquals", u"<img a/=\"x\">", "<IMG a \"x\">"},
    {"SpaceBeforeBlockInClosingInline", u"<p><span>a </font>\n<p>b",
     "\r\n<P><SPAN>a </FONT>\r\n<P>b"},
};

// The third argument turns each Case's name into the instance's name, since Case itself has no
// printable name.
INSTANTIATE_TEST_SUITE_P(Habits, ParseSerialize, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Serialize, EmptyParagraphOfAnEditedBody) {
  Document doc;
  doc.setDocumentHTML(u"<html><body></body></html>");
  // An empty body made editable gets one paragraph holding a non-breaking space.
  doc.EnsureEditableBody();
  EXPECT_EQ(doc.body()->innerHTML(), u"\r\n<P>&nbsp;</P>");
}

// Line breaks are only ever added before blocks, so deleting every CR and LF joins no words.
TEST(Serialize, NoLineBreakRemovalGluesWords) {
  // What an outgoing filter does: delete every CR and LF.
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, u"<p>one\ntwo</p>\n<p>three</p>\nfour\n<b>five\r\nsix</b>");
  std::u16string html = body->innerHTML();
  std::erase(html, u'\r');
  std::erase(html, u'\n');
  // Newlines inside text are written as spaces ("one two"), and those between blocks are dropped,
  // while the one before the inline B stays as a space.
  EXPECT_EQ(html, u"<P>one two</P><P>three</P>four <B>five six</B>");
}

// The body is written into a string of its whole size at once: grown by doubling, a long
// body would be held twice over while it moves and leave up to half of it unused.
TEST(Serialize, InnerHtmlTakesTheRoomItNeeds) {
  // Two hundred copies of mixed content (quoted attribute, entity, BR, PRE, comment) make a body
  // long enough for its size to matter.
  auto body = CreateElement(TagId::BODY);
  std::u16string html;
  for (int i = 0; i < 200; ++i)
    html += u"<p class=\"a b\">x &amp; y<br>z</p><pre>\n q</pre><!-- c -->";
  ParseFragmentInto(*body, html);
  const std::u16string written = body->innerHTML();
  EXPECT_TRUE(written.starts_with(u"\r\n<P class=\"a b\">x &amp; y<BR>z</P>\r\n<PRE>"));
  // Capacity equal to size shows the string was allocated once at its exact final length.
  EXPECT_EQ(written.capacity(), written.size());
}

// Measured and written in pieces, the body is what innerHTML gives, whatever the sizes
// of its parts around the pieces' length.
TEST(Serialize, InnerHtmlMeasuredAndWrittenInPieces) {
  // Lengths 4090 through 4097 lie on both sides of 4096, and 0 and 10000 cover an empty part and
  // one spanning several pieces.
  for (const std::size_t length : {0u, 1u, 4090u, 4096u, 4097u, 10000u}) {
    auto body = CreateElement(TagId::BODY);
    // Each '<' in the run is text and is written as the four characters &lt;, while the comment's
    // run of 'c' is copied verbatim, so the written size differs from the input size.
    ParseFragmentInto(*body, u"<p title=\"&amp;\">" + std::u16string(length, u'<') + u"</p><!--" +
                                 std::u16string(length, u'c') + u"-->x");
    const std::u16string whole = body->innerHTML();
    std::u16string pieces;
    // WriteInnerHtml hands over the body in non-empty pieces that, joined, must equal innerHTML,
    // and InnerHtmlSize must give that length without writing.
    WriteInnerHtml(*body, [&](std::u16string_view piece) {
      EXPECT_FALSE(piece.empty());
      pieces.append(piece);
    });
    EXPECT_EQ(pieces, whole) << length;
    EXPECT_EQ(InnerHtmlSize(*body), whole.size()) << length;
  }
}

TEST(Serialize, OuterHtmlOfEachKindOfNode) {
  auto body = CreateElement(TagId::BODY);
  // The </span> closes nothing and becomes a stray end tag, and <o:p> is left open at the end.
  ParseFragmentInto(*body, u"<p>a<br>b</p><!-- c -->x</span><o:p>y");
  const auto children = body->Children();
  ASSERT_EQ(children.length(), 4u);
  EXPECT_EQ(children.item(0)->outerHTML(), u"<P>a<BR>b</P>");  // no line break in front
  EXPECT_EQ(children.item(1)->outerHTML(), u"<!-- c -->");
  // A comment element has no content of its own, since its text is its markup.
  EXPECT_EQ(children.item(1)->innerHTML(), u"");
  EXPECT_EQ(children.item(2)->outerHTML(), u"</SPAN>");
  EXPECT_EQ(children.item(2)->TagName(), u"/SPAN");
  EXPECT_EQ(children.item(3)->outerHTML(), u"<o:p>y");
  // endTagOmitted is why no </o:p> is written after the y.
  EXPECT_TRUE(children.item(3)->endTagOmitted());
}

TEST(Serialize, TextChildrenAreNotInChildren) {
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, u"a<b>b</b>c<!--d-->e");
  // childNodes holds five nodes (text, B, text, comment, text), and Children() keeps only the two
  // elements, the comment among them.
  EXPECT_EQ(body->childNodes().size(), 5u);
  ASSERT_EQ(body->Children().length(), 2u);
  EXPECT_EQ(body->Children().item(0)->TagName(), u"B");
  EXPECT_EQ(body->Children().item(1)->TagName(), u"!");
}

struct OmittedEndCase {
  std::u16string_view input;
  // at indexes the body's childNodes, text included.
  std::size_t at;        // where the new node goes among the body's children
  const char16_t* node;  // text, or a tag name in angle brackets
  const char* expected;
};

// An end tag left out in the source is written back wherever leaving it out would make
// what follows part of the element on reload; where the next start tag ends the element
// anyway, it stays out.
TEST(Serialize, OmittedEndTagWrittenWhereWhatFollowsWouldGoInside) {
  // HR ends the open P on reload, so its end tag stays out, but text or an inline B inserted right
  // after the P would be pulled inside it, so </P> is written; a DIV start ends a P anyway, so
  // there it stays out.
  const OmittedEndCase cases[] = {
      {u"<P>b<HR><P>d</P>", 1, u"Z", "\r\n<P>b</P>Z\r\n<HR>\r\n<P>d</P>"},
      {u"<P>b<HR><P>d</P>", 1, u"<B>", "\r\n<P>b</P><B></B>\r\n<HR>\r\n<P>d</P>"},
      {u"<P>b<HR><P>d</P>", 1, u"<DIV>", "\r\n<P>b\r\n<DIV></DIV>\r\n<HR>\r\n<P>d</P>"},
  };
  for (const OmittedEndCase& c : cases) {
    auto body = CreateElement(TagId::BODY);
    ParseFragmentInto(*body, c.input);
    std::u16string_view node = c.node;
    if (node.front() == u'<') {
      // substr(1, size - 2) strips the angle brackets, so "<DIV>" becomes "DIV".
      body->insertChildAt(c.at, CreateElement(node.substr(1, node.size() - 2)));
    } else {
      body->insertChildAt(c.at, CreateText(std::u16string(node)));
    }
    // The result must match the expectation and also parse back to itself.
    const std::string once = text::ToUtf8(body->innerHTML());
    EXPECT_EQ(once, c.expected) << text::ToUtf8(c.input);
    EXPECT_EQ(BodyHtml(text::FromUtf8(once)), once);
  }
}

struct WriteCase {
  std::u16string_view body;
  TagId target;  // the first element of this tag is written to
  // When true the write goes through setOuterHTML, otherwise through setInnerHTML.
  bool outer;
  std::u16string_view html;
  bool refused;
};

// innerHTML and outerHTML writes that would make a tree a reload does not give back are
// refused and leave the element as it was.
TEST(Serialize, WritesThatWouldNotReadBackAreRefused) {
  // A list or table written into a P, or a row written into a list or cell, would land elsewhere
  // on reload and is refused; tags inside script, comments or attribute values do not count, and a
  // table left open at the end of a DIV's content is accepted.
  const WriteCase cases[] = {
      {u"<P>x</P>", TagId::P, false, u"<UL><LI>a</UL>", true},
      {u"<P>x</P>", TagId::P, false, u"<TABLE><TR><TD>a</TD></TR></TABLE>", true},
      {u"<UL><LI>x</UL>", TagId::UL, false, u"<TR><TD>r</TD></TR>", true},
      {u"<TABLE><TR><TD>x</TD></TR></TABLE>", TagId::TD, false, u"<TR><TD>r</TD></TR>", true},
      {u"<P>x<B>y</B></P>", TagId::B, true, u"<UL><LI>a</UL>", true},
      {u"<P>x</P>", TagId::P, false, u"<B>ok</B>", false},
      {u"<TABLE><TR><TD>x</TD></TR></TABLE>", TagId::TD, false,
       u"<TABLE><TR><TD>n</TD></TR></TABLE>", false},
      {u"<DIV>x</DIV>", TagId::DIV, false, u"<TABLE><TR><TD>a</TD></TR></TABLE><TD>b", true},
      {u"<DIV>x</DIV>", TagId::DIV, false, u"<B><TABLE><TR><TD>a</B><TR>b", true},
      {u"<DIV>x</DIV>", TagId::DIV, false, u"<SCRIPT><TR></SCRIPT><!-- <TD> -->y", false},
      {u"<DIV>x</DIV>", TagId::DIV, false, u"<SPAN title='<TR>'>z</SPAN><TABLE><TR>", false},
  };
  for (const WriteCase& c : cases) {
    auto body = CreateElement(TagId::BODY);
    ParseFragmentInto(*body, c.body);
    ElementPtr target;
    // An explicit stack gives a depth-first, preorder search, and pushing children in reverse
    // makes the leftmost child pop first.
    std::vector<ElementPtr> stack{body};
    while (!stack.empty() && !target) {
      ElementPtr e = stack.back();
      stack.pop_back();
      if (e->tagId() == c.target) target = e;
      // Only elements are pushed, and the cast is needed because childNodes holds NodePtr.
      for (auto it = e->childNodes().rbegin(); it != e->childNodes().rend(); ++it)
        if ((*it)->isElement()) stack.push_back(std::static_pointer_cast<Element>(*it));
    }
    ASSERT_TRUE(target);
    const std::u16string before = body->innerHTML();
    const EditStatus status =
        c.outer ? target->setOuterHTML(c.html).status : target->setInnerHTML(c.html);
    // Only Refused counts as a refusal, and any other status counts as accepted.
    EXPECT_EQ(status == EditStatus::Refused, c.refused) << text::ToUtf8(c.html);
    if (c.refused) {
      // A refused write must leave the serialization exactly as it was.
      EXPECT_EQ(body->innerHTML(), before);
    }
    const std::string once = text::ToUtf8(body->innerHTML());
    // Refused or not, the body must still parse back to itself.
    EXPECT_EQ(BodyHtml(text::FromUtf8(once)), once) << text::ToUtf8(c.html);
  }
}

// The shape of a fragment holds, in order, the elements that a full parse puts in the
// base itself (markup and stray end tags aside), each without content, and no text: table
// parts that land in the base after a table has been closed by its own or another end tag,
// and none of the tags inside comments, raw text or attribute values.
TEST(ParseFragment, ShapeHoldsTheElementsThatLandInTheBase) {
  // The fragments put table parts after closed tables, hide tags in script, style, comments,
  // textarea, xmp and attribute values, and mix in prefixed, void and stray tags.
  const std::u16string_view fragments[] = {
      u"<table><tr><td>a</td></tr></table><tr><td>b",
      u"<div><table><tr><td>x</div><td>y",
      u"<script><tr></script><td>z<style><th></style>",
      u"<!-- <td> --><p>a<p>b<ul><li>c</ul><![if x]><tbody>",
      u"<o:p></o:p><x:y>q</x:y>t<br><hr></b><tbody><th>h",
      u"<textarea><tr></textarea><pre> a</pre><table><caption>c</caption><tr><td>d</table><td>",
      u"<p>a<table><tr><td><p>b</td></tr></table>c</p><thead>",
      u"<div title='a>b'><tr>in</div><tr>out<td title=\"<tr>\">x",
      u"<b><i>x</b></i><font><tr>y</font><xmp><td></xmp>",
  };
  // Each fragment is tried under five bases, since where table parts land depends on the element
  // they are parsed into.
  for (const TagId base : {TagId::BODY, TagId::P, TagId::TD, TagId::PRE, TagId::LI}) {
    for (const std::u16string_view html : fragments) {
      const auto full = CreateElement(base);
      ParseFragmentInto(*full, html, nullptr);
      std::vector<std::u16string> expected;
      for (const NodePtr& n : full->childNodes()) {
        const Element* e = n->asElement();
        // The expected list is the full parse's element children, leaving out markup and stray end
        // tags; text is never included.
        if (e != nullptr && !e->isMarkup() && !e->isStrayEndTag())
          expected.emplace_back(e->TagName());
      }
      const auto shape = CreateElement(base);
      // The shape parse must give the same tag names in the same order, each element empty and
      // without attributes.
      ParseFragmentShapeInto(*shape, html, nullptr);
      std::vector<std::u16string> got;
      for (const NodePtr& n : shape->childNodes()) {
        const Element* e = n->asElement();
        ASSERT_NE(e, nullptr) << text::ToUtf8(html);
        EXPECT_TRUE(e->childNodes().empty()) << text::ToUtf8(html);
        EXPECT_TRUE(e->attributes().empty()) << text::ToUtf8(html);
        got.emplace_back(e->TagName());
      }
      // The base's tag id is printed as an integer to name it in the failure message.
      EXPECT_EQ(got, expected) << text::ToUtf8(html) << " in " << static_cast<int>(base);
    }
  }
}

// Each element holds a list of just its attributes, whatever their number, and one tag's
// attributes never reach the next.
TEST(ParseDocument, ElementsHoldListsOfTheirOwnSize) {
  // The two paragraphs have 3 and 5 attributes, BR has none, HR has one, and the SPAN gets a
  // hundred generated names.
  std::u16string html = u"<p a=1 b=2 c=3>x</p><p d=4 e=5 f=6 g=7 h=8>y</p><br><hr i=9><span";
  for (int i = 0; i < 100; ++i) {
    const std::string name = " a" + std::to_string(i);
    // The ASCII name is widened one char at a time into the UTF-16 string.
    html.append(name.begin(), name.end());
  }
  html += u"><i z>";
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, html);
  std::vector<std::size_t> sizes;
  for (const auto& e : body->All()) {
    sizes.push_back(e->attributes().size());
    // Capacity equal to size shows each list was allocated at its exact size, and the sizes show
    // no tag took another's attributes.
    EXPECT_EQ(e->attributes().capacity(), e->attributes().size()) << e->TagName().size();
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 5, 0, 1, 100, 1}));
}

TEST(ParseDocument, HeadBodyAndWhatLiesOutside) {
  Document doc;
  doc.setDocumentHTML(
      u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<html xmlns:o=\"urn:o\">"
      u"<head><title>T &amp; U</title><meta name=a content=b>\n<!--[if gte mso 9]>x<![endif]-->"
      u"<style>p {}</style></head>\n<body bgcolor=white text=black>"
      u"<p>in</p></body></html>\nafter");
  // The prelude holds what precedes HTML, here the single doctype, and the newline after it is not
  // kept.
  EXPECT_EQ(doc.prelude().size(), 1u);
  EXPECT_EQ(doc.title(), u"T & U");
  // The head holds TITLE, META, the conditional comment and STYLE.
  EXPECT_EQ(doc.head()->Children().length(), 4u);
  EXPECT_EQ(doc.bgColor(), u"white");
  EXPECT_EQ(doc.fgColor(), u"black");
  // Text after </html> still ends up in the body.
  EXPECT_EQ(doc.body()->innerHTML(), u"\r\n<P>in</P>after");
  // HEAD and BODY get a leading CRLF while HTML directly follows the doctype, and every end tag is
  // written out.
  EXPECT_EQ(doc.documentHTML(),
            u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><HTML xmlns:o=\"urn:o\">\r\n"
            u"<HEAD>\r\n<TITLE>T &amp; U</TITLE>\r\n<META name=a content=b>"
            u"<!--[if gte mso 9]>x<![endif]-->\r\n<STYLE>p {}</STYLE></HEAD>\r\n"
            u"<BODY bgcolor=white text=black>\r\n<P>in</P>after</BODY></HTML>");
}

TEST(ParseDocument, OfficeSampleDocument) {
  // QUILLET_SOURCE_DIR comes from the build, and the file is read as raw bytes that
  // DecodeHtmlBytes turns into UTF-16.
  std::ifstream in(std::string(QUILLET_SOURCE_DIR) + "/samples/office-sample.html",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Document doc;
  doc.setDocumentHTML(DecodeHtmlBytes(bytes.str()));
  EXPECT_EQ(doc.title(), u"Quarterly note");
  EXPECT_EQ(doc.documentElement()->getAttribute(u"xmlns:o"),
            u"urn:schemas-microsoft-com:office:office");
  EXPECT_EQ(doc.body()->getAttribute(u"style"), u"tab-interval:36.0pt");
  const std::string body = text::ToUtf8(doc.body()->innerHTML());
  const std::string opening =
      "\r\n<DIV class=Section1>\r\n<P class=MsoNormal><B><SPAN "
      "style=\"font-size:14.0pt;font-family:Arial\">Quarterly note<o:p></o:p></SPAN></B></P>";
  // The body must begin with the first section's heading paragraph.
  EXPECT_EQ(body.substr(0, opening.size()), opening);
  EXPECT_NE(body.find("12&nbsp;% to \xE2\x82\xAC"
                      "1,200 in the <I>third</I> quarter"),
            std::string::npos);
  EXPECT_NE(body.find("\r\n<UL style=\"margin-top:0cm\" type=disc>\r\n<LI class=MsoNormal "
                      "style=\"mso-list:l0 level1 lfo1\"><SPAN style=\"font-size:10.5pt\">North"),
            std::string::npos);
  // The line break inside PRE stays a bare LF rather than CRLF.
  EXPECT_NE(body.find("\r\n<PRE>line one\nline two</PRE></DIV>"), std::string::npos);
  // Head: the conditional comment and the style sheet, verbatim.
  const auto head = doc.head()->Children();
  // The head holds five elements, the fourth a conditional comment, while the fifth is the style
  // sheet whose raw text starts with a newline and "<!--".
  ASSERT_EQ(head.length(), 5u);
  EXPECT_EQ(head.item(3)->TagName(), u"!");
  EXPECT_EQ(head.item(4)->innerHTML().substr(0, 7), u"\n<!--\np");
}

TEST(ParseDocument, FragmentWithoutStructureGoesIntoBody) {
  Document doc;
  // With no HTML tag, the HEAD and BODY tags still go to the document's head and body.
  doc.setDocumentHTML(u"<HEAD><STYLE>s</STYLE></HEAD><BODY>a<p>b</BODY>");
  EXPECT_EQ(doc.head()->innerHTML(), u"\r\n<STYLE>s</STYLE>");
  EXPECT_EQ(doc.body()->innerHTML(), u"a\r\n<P>b");

  // Plain content with no structure tags leaves the head empty and goes entirely into the body.
  doc.setDocumentHTML(u"just text <b>bold</b>");
  EXPECT_EQ(doc.head()->childNodes().size(), 0u);
  EXPECT_EQ(doc.body()->innerHTML(), u"just text <B>bold</B>");

  // Empty input still yields the HTML, HEAD and BODY skeleton.
  doc.setDocumentHTML(u"");
  EXPECT_EQ(doc.documentHTML(), u"<HTML>\r\n<HEAD></HEAD>\r\n<BODY></BODY></HTML>");

  doc.setDocumentHTML(u"text first<!-- then a comment -->");
  // Text came first, so nothing goes into the prelude and the comment stays in the body.
  EXPECT_TRUE(doc.prelude().empty());
  EXPECT_EQ(doc.body()->innerHTML(), u"text first<!-- then a comment -->");
}

TEST(ParseDocument, BodyContentStartsTheBody) {
  Document doc;
  doc.setDocumentHTML(u"<title>t</title><p>x</p><title>late</title><body class=c>y");
  EXPECT_EQ(doc.title(), u"t");
  // Once the P has started the body, the second TITLE is an ordinary body element, and title()
  // returns the first.
  EXPECT_EQ(doc.body()->innerHTML(), u"\r\n<P>x</P><TITLE>late</TITLE>y");
  EXPECT_EQ(doc.body()->getAttribute(u"class"), u"c");  // a late BODY tag still counts
}

}  // namespace
}  // namespace quillet::engine
