// The object model members the editor's helpers and passes call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace quillet::engine {
namespace {

// Parses html as a fragment into a fresh, parentless BODY and returns that BODY.
ElementPtr Body(std::u16string_view html) {
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, html);
  return body;
}

// Each row parses one element and checks its TagName and typeName: comments are named "!",
// prefixed names keep the case they were written in, and other unknown names are upper-cased.
TEST(ObjectModel, TagNamesAndTypeNames) {
  struct Row {
    std::u16string_view html;
    std::u16string_view tagName;
    std::string_view typeName;
  };
  const Row rows[] = {
      {u"<a href=x>a</a>", u"A", "HTMLAnchorElement"},
      {u"<table></table>", u"TABLE", "HTMLTableElement"},
      {u"<td>x</td>", u"TD", "HTMLTableCellElement"},
      {u"<th>x</th>", u"TH", "HTMLTableCellElement"},
      {u"<tr></tr>", u"TR", "HTMLTableRowElement"},
      {u"<img src=x>", u"IMG", "HTMLImageElement"},
      {u"<p>x</p>", u"P", "HTMLParagraphElement"},
      {u"<font>x</font>", u"FONT", "HTMLFontElement"},
      {u"<span>x</span>", u"SPAN", "HTMLSpanElement"},
      {u"<div>x</div>", u"DIV", "HTMLDivElement"},
      {u"<!-- c -->", u"!", "HTMLCommentElement"},
      {u"<o:p></o:p>", u"o:p", "HTMLUnknownElement"},
      {u"<custom></custom>", u"CUSTOM", "HTMLUnknownElement"},
  };
  for (const Row& r : rows) {
    // Children() skips text, so item(0) is the first element, and for the comment row the comment
    // itself counts as that element.
    const auto e = Body(r.html)->Children().item(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TagName(), r.tagName);
    EXPECT_EQ(e->typeName(), r.typeName);
  }
  // BODY gets its own check because start and end tags for document structure are ignored inside a
  // fragment.
  EXPECT_EQ(CreateElement(TagId::BODY)->typeName(), "HTMLBodyElement");
}

// Most elements are known tags without a written name: they carry no room for one (a
// document of many small elements is held several times over while it is cleaned).
// Unknown names and markup text are kept apart, also when set again or emptied.
TEST(ObjectModel, OnlyNamedElementsHoldText) {
  // This caps the in-memory size of an Element on this build, so fields added to it must fit
  // within 104 bytes.
  EXPECT_LE(sizeof(Element), 104u);
  // The trailing </i> closes nothing and becomes a stray end-tag element, whose name starts with a
  // slash.
  const auto body = Body(u"<b>x</b><o:p>y</o:p><!-- c --></i>");
  std::vector<std::u16string> names;
  std::vector<std::u16string> markup;
  for (const auto& node : body->childNodes()) {
    if (const Element* e = node->asElement()) {
      names.emplace_back(e->TagName());
      markup.push_back(e->markup());
    }
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"B", u"o:p", u"!", u"/I"}));
  // Only the comment keeps markup text, while the known tag, the prefixed tag and the stray end
  // tag all read empty.
  EXPECT_EQ(markup, (std::vector<std::u16string>{u"", u"", u"<!-- c -->", u""}));
  const auto comment = body->Children().item(2);
  ASSERT_TRUE(comment);
  // setMarkup replaces the comment's verbatim text, which innerHTML then writes unchanged.
  comment->setMarkup(u"<!-- d -->");
  EXPECT_EQ(body->innerHTML(), u"<B>x</B><o:p>y</o:p><!-- d --></I>");
  // An emptied markup reads back empty rather than falling back to an earlier value.
  comment->setMarkup(u"");
  EXPECT_EQ(comment->markup(), u"");
}

TEST(ObjectModel, ChildrenParentAndAll) {
  // The body has three element children (P, the comment, DIV), and All() walks depth-first in
  // document order: P, B, I, comment, DIV.
  const auto body = Body(u"<p>a<b>b<i>c</i></b></p>text<!--x--><div></div>");
  const auto children = body->Children();
  ASSERT_EQ(children.length(), 3u);
  // An index past the end returns nullptr.
  EXPECT_EQ(children.item(3), nullptr);
  const auto p = children.item(0);
  EXPECT_EQ(p->parentElement(), body);
  // The body was created loose, so it has no parent element.
  EXPECT_EQ(body->parentElement(), nullptr);
  const auto all = body->All();
  ASSERT_EQ(all.length(), 5u);
  EXPECT_EQ(all.item(1)->TagName(), u"B");
  EXPECT_EQ(all.item(2)->TagName(), u"I");
  EXPECT_EQ(all.item(2)->parentElement()->parentElement(), p);
  EXPECT_EQ(all.item(3)->TagName(), u"!");
}

TEST(ObjectModel, InnerHtmlSetReplacesContent) {
  const auto body = Body(u"<p>old</p>");
  const auto p = body->Children().item(0);
  EXPECT_EQ(p->setInnerHTML(u"new <b>bold</b>"), EditStatus::Ok);
  // Inside the body the paragraph is written with a leading CRLF because it is a block.
  EXPECT_EQ(body->innerHTML(), u"\r\n<P>new <B>bold</B></P>");
  // A leading space in a block is dropped; the helpers send "&nbsp;" to keep it.
  p->setInnerHTML(u" x ");
  // The trailing space is dropped as well, leaving only the x.
  EXPECT_EQ(p->innerHTML(), u"x");
  p->setInnerHTML(u"&nbsp;x&nbsp;");
  EXPECT_EQ(p->innerHTML(), u"&nbsp;x&nbsp;");
}

TEST(ObjectModel, WritesKeepTheHabitsOfWhereTheyLand) {
  const auto body = Body(u"<pre><b>x</b><i>y</i></pre><script>old()</script>");
  const auto pre = body->Children().item(0);
  // The B lies inside PRE, so its new content keeps both leading spaces, the newline and the
  // trailing space.
  pre->Children().item(0)->setInnerHTML(u"  a\n b ");
  // The replacement's trailing newline survives for the same reason and ends up just before
  // </PRE>.
  pre->Children().item(1)->setOuterHTML(u"<u> c </u>\n");
  EXPECT_EQ(pre->outerHTML(), u"<PRE><B>  a\n b </B><U> c </U>\n</PRE>");
  const auto script = body->Children().item(1);
  // Script content is raw text, so the '<' is neither read as a tag nor escaped when written.
  EXPECT_EQ(script->setInnerHTML(u"if (a < b) x();"), EditStatus::Ok);
  EXPECT_EQ(script->outerHTML(), u"<SCRIPT>if (a < b) x();</SCRIPT>");
}

// setOuterHTML returns a status, read through ok(), and the nodes that took the element's place,
// in order.
TEST(ObjectModel, OuterHtmlSetReturnsTheReplacement) {
  const auto body = Body(u"a<span id=s>b</span>c");
  const auto span = body->Children().item(0);
  const auto result = span->setOuterHTML(u"<font color=red>b</font><br>");
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.nodes.size(), 2u);
  EXPECT_EQ(result.nodes[0]->outerHTML(), u"<FONT color=red>b</FONT>");
  EXPECT_EQ(result.nodes[0]->parentElement(), body);
  // indexInParent counts text nodes: "a" is 0, FONT is 1 and BR is 2.
  EXPECT_EQ(result.nodes[1]->indexInParent(), 2u);
  EXPECT_EQ(body->innerHTML(), u"a<FONT color=red>b</FONT><BR>c");
  EXPECT_TRUE(span->detached());
  EXPECT_EQ(span->outerHTML(), u"<SPAN id=s>b</SPAN>");  // the old element still reads

  // Unwrapping: an element replaced by its own content.
  const auto font = std::static_pointer_cast<Element>(result.nodes[0]);
  // Writing an element's own innerHTML as its outerHTML swaps the element for its content, here
  // the text "b".
  const auto unwrapped = font->setOuterHTML(font->innerHTML());
  ASSERT_TRUE(unwrapped.ok());
  EXPECT_EQ(body->innerHTML(), u"ab<BR>c");
  // After unwrapping, BR is the only element child left.
  EXPECT_EQ(body->Children().length(), 1u);
}

TEST(ObjectModel, RefusedWritesLeaveTheElementUnchanged) {
  const auto body = Body(
      u"<table id=t><thead><tr><th>h</th></tr></thead><tbody><tr><td>a</td></tr></tbody>"
      u"<tfoot><tr><td>f</td></tr></tfoot></table>");
  const auto table = body->Children().item(0);
  const std::u16string before = body->innerHTML();
  const auto all = body->All();
  // Table parts split into three groups: TABLE can be replaced but not refilled, cells can be
  // refilled but not replaced, and sections and rows can be neither.
  for (const auto& e : all) {
    const std::u16string_view tag = e->TagName();
    const bool innerRefused =
        tag == u"TABLE" || tag == u"THEAD" || tag == u"TBODY" || tag == u"TFOOT" || tag == u"TR";
    const bool outerRefused = tag == u"THEAD" || tag == u"TBODY" || tag == u"TFOOT" ||
                              tag == u"TR" || tag == u"TD" || tag == u"TH";
    if (innerRefused) {
      // Streaming tag.size() adds the tag's length to the failure message.
      EXPECT_EQ(e->setInnerHTML(u"<tr><td>x</td></tr>"), EditStatus::Refused) << tag.size();
      EXPECT_EQ(e->setInnerText(u"x"), EditStatus::Refused);
    }
    if (outerRefused) {
      EXPECT_EQ(e->setOuterHTML(u"<td>x</td>").status, EditStatus::Refused);
    }
  }
  // After every refused attempt the body serializes exactly as before.
  EXPECT_EQ(body->innerHTML(), before);

  // A cell's content and a whole table may be written.
  EXPECT_EQ(table->rows().item(1)->cells().item(0)->setInnerHTML(u"new"), EditStatus::Ok);
  EXPECT_TRUE(table->setOuterHTML(u"<p>gone</p>").ok());
  EXPECT_EQ(body->innerHTML(), u"\r\n<P>gone</P>");

  // Other refusals: no parent, document structure, void elements.
  const auto loose = CreateElement(u"div");
  // A parentless element reports Detached for an outer write.
  EXPECT_EQ(loose->setOuterHTML(u"x").status, EditStatus::Detached);
  // This BODY is also parentless, yet it reports Refused, so the document-structure refusal is
  // reported instead of Detached.
  EXPECT_EQ(body->setOuterHTML(u"x").status, EditStatus::Refused);
  // BR is a void element, so it cannot take content.
  EXPECT_EQ(CreateElement(u"br")->setInnerHTML(u"x"), EditStatus::Refused);
}

TEST(ObjectModel, InnerText) {
  const auto body = Body(u"<p>one<br>two</p><p>three <b>four</b></p>five<script>no</script>");
  // Each BR and each paragraph boundary reads as CRLF, and the script's text is left out of the
  // body's text.
  EXPECT_EQ(body->innerText(), u"one\r\ntwo\r\nthree four\r\nfive");
  EXPECT_EQ(body->Children().item(2)->innerText(), u"no");  // a SCRIPT's own text

  const auto div = Body(u"<div>x</div>")->Children().item(0);
  // The source mixes tags, an entity, a CRLF pair, a lone CR and a lone LF.
  const std::u16string source = u"<P>a &amp; b</P>\r\n\r\nline\rend\n";
  EXPECT_EQ(div->setInnerText(source), EditStatus::Ok);
  // setInnerText escapes <, > and &, and turns each of the four line breaks, whatever its form,
  // into one BR.
  EXPECT_EQ(div->innerHTML(), u"&lt;P&gt;a &amp;amp; b&lt;/P&gt;<BR><BR>line<BR>end<BR>");
  // Each BR reads back as CRLF, so the lone CR and LF return as CRLF while the escaped characters
  // return as the literal source.
  EXPECT_EQ(div->innerText(), u"<P>a &amp; b</P>\r\n\r\nline\r\nend\r\n");
  // The four children are the BR elements, since text nodes are not counted.
  EXPECT_EQ(div->Children().length(), 4u);
}

TEST(ObjectModel, Attributes) {
  const auto e = Body(u"<td Class=a NOWRAP id=x name=n>y</td>")->Children().item(0);
  // By default names compare ignoring case, and kMatchCase compares them exactly as written.
  EXPECT_EQ(e->getAttribute(u"class"), u"a");
  EXPECT_EQ(e->getAttribute(u"class", kMatchCase), std::nullopt);
  EXPECT_EQ(e->getAttribute(u"Class", kMatchCase), u"a");
  EXPECT_EQ(e->getAttribute(u"nowrap"), u"");  // valueless reads as empty
  EXPECT_EQ(e->getAttribute(u"missing"), std::nullopt);
  EXPECT_EQ(e->id(), u"x");
  EXPECT_EQ(e->name(), u"n");

  e->setAttribute(u"CLASS", u"b c");  // keeps the written name and its place
  e->setAttribute(u"width", u"50%");
  EXPECT_TRUE(e->removeAttribute(u"name"));
  EXPECT_FALSE(e->removeAttribute(u"NAME", kMatchCase));
  // An empty value is later written as NOWRAP="", unlike the valueless form parsed earlier.
  e->setAttribute(u"nowrap", u"");
  // Class keeps its spelling and place, name is gone and width is appended, while values holding a
  // space or % are quoted and x stays bare.
  EXPECT_EQ(e->outerHTML(), u"<TD Class=\"b c\" NOWRAP=\"\" id=x width=\"50%\">y</TD>");
}

TEST(ObjectModel, StyleReadsAndWritesTheStyleAttribute) {
  const auto body = Body(u"<span style='FONT-SIZE: 10pt; font-family: \"A; B\", serif'>x</span>");
  // style() reads the style attribute: property names match ignoring case, and the semicolon
  // inside the quoted family name does not split the declaration.
  auto style = body->Children().item(0)->style();
  EXPECT_EQ(style.fontSize(), u"10pt");
  EXPECT_EQ(style.fontFamily(), u"\"A; B\", serif");
  style.setFontFamily(u"monospace");
  style.setBackgroundColor(u"#FFFF00");
  style.setWidth(u"10px");
  style.setHeight(u"5px");
  // Existing declarations keep their spelling and order with new values put in place, and new
  // properties are appended.
  EXPECT_EQ(style.cssText(),
            u"FONT-SIZE: 10pt; font-family: monospace; background-color: #FFFF00; width: 10px; "
            u"height: 5px");
  // Setting each property to an empty value removes it, and once none is left the style attribute
  // itself goes.
  for (auto prop : {u"font-size", u"font-family", u"background-color", u"width", u"height"}) {
    style.setProperty(prop, u"");
  }
  EXPECT_FALSE(body->Children().item(0)->hasAttribute(u"style"));
}

TEST(ObjectModel, DocumentCollections) {
  Document doc;
  doc.setDocumentHTML(
      u"<body><a name=top></a><span id=ovMisspelled>x</span><a href=y>y</a>"
      u"<span id=ovMisspelled>z</span><a name=end>e</a><p id=one>p</p></body>");
  // anchors() holds the A elements with a name, so the A that has only href is left out.
  const auto anchors = doc.anchors();
  ASSERT_EQ(anchors.length(), 2u);
  EXPECT_EQ(anchors.item(0)->name(), u"top");
  EXPECT_EQ(anchors.item(1)->name(), u"end");

  const auto all = doc.all();
  EXPECT_EQ(all.length(), 9u);  // HTML, HEAD, BODY and six in the body
  // namedItems matches id as well as name, so the two SPANs that share an id both count.
  EXPECT_EQ(all.namedItems(u"ovMisspelled").length(), 2u);
  EXPECT_EQ(all.namedItems(u"one").length(), 1u);
  // namedItem ignores case ("ONE" finds id=one), finds name attributes too, and returns nullptr
  // when nothing matches.
  EXPECT_EQ(all.namedItem(u"ONE")->TagName(), u"P");
  EXPECT_EQ(all.namedItem(u"none"), nullptr);
  EXPECT_EQ(all.namedItem(u"top")->TagName(), u"A");

  // These map to BODY's bgcolor and text attributes, and an empty value removes the attribute.
  doc.setBgColor(u"#FFFFFF");
  doc.setFgColor(u"#000000");
  // 35 is the length of the expected opening tag, and the colours stay unquoted because '#' and
  // hex digits need no quotes.
  EXPECT_EQ(doc.body()->outerHTML().substr(0, 35), u"<BODY bgcolor=#FFFFFF text=#000000>");
  doc.setFgColor(u"");
  EXPECT_FALSE(doc.body()->hasAttribute(u"text"));
  // title() returns the raw text, while the head's serialization escapes the '<'.
  doc.setTitle(u"a < b");
  EXPECT_EQ(doc.title(), u"a < b");
  EXPECT_EQ(doc.head()->innerHTML(), u"\r\n<TITLE>a &lt; b</TITLE>");
}

TEST(ObjectModel, SiblingsAndIndexesFollowEdits) {
  const auto body = Body(u"a<b>b</b>c");
  const auto b = body->Children().item(0);
  // Text nodes count: "a" is at index 0 and B at 1.
  EXPECT_EQ(b->indexInParent(), 1u);
  EXPECT_EQ(b->previousSibling()->outerHTML(), u"a");
  EXPECT_EQ(b->nextSibling()->outerHTML(), u"c");
  // insertChildAt indexes childNodes, text included, so inserting at 0 shifts B to 2.
  body->insertChildAt(0, CreateElement(u"hr"));
  EXPECT_EQ(b->indexInParent(), 2u);
  // The two removals at index 0 take out the HR and then "a".
  body->removeChildAt(0);
  body->removeChildAt(0);
  EXPECT_EQ(b->indexInParent(), 0u);
  EXPECT_EQ(b->previousSibling(), nullptr);
  // insertBefore takes the reference child as a raw pointer.
  body->insertBefore(CreateText(u"z"), b.get());
  EXPECT_EQ(body->innerHTML(), u"z<B>b</B>c");
}

}  // namespace
}  // namespace quillet::engine
