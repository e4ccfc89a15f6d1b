// The thorough office clean-up: Word's lists as real lists, and no office styles,
// classes, conditional blocks or office elements left.
#include <gtest/gtest.h>

#include "html/element_access.h"
#include "html/office_lists.h"
#include "html/office_markup.h"
#include "html/office_thorough.h"
#include "html/output_pipeline.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"
#include "support/rewrite_cases.h"

namespace quillet::html {
namespace {

using testing::RewriteCase;

// Runs pass on a body holding each case's input and expects the body's HTML to read as the
// case's result.
template <class Pass>
void ExpectPass(std::span<const RewriteCase> cases, Pass&& pass) {
  testing::ExpectRewrites(cases, [&](std::u16string& html) {
    engine::Document doc;
    doc.setDocumentHTML(u"<HTML><BODY>" + html + u"</BODY></HTML>");
    pass(*doc.body());
    html = GetInnerHtml(*doc.body());
  });
}

TEST(ReadListMarker, KindTypeAndStart) {
  struct Case {
    std::u16string marker;
    bool ordered;
    char16_t type;
    long start;
  };
  const Case cases[] = {
      {u"\u00B7", false, u'1', 1},  // Symbol font bullet
      {u"\uF0B7", false, u'1', 1},  // the same, as a private-use character
      {u"o", false, u'1', 1},       // Courier New circle: a letter without a full stop
      {u"v", false, u'1', 1},       // Wingdings diamond
      {u"\u00A7", false, u'1', 1},  // Wingdings square
      {u"ab", false, u'1', 1},
      {u"a", true, u'a', 1},  // a bare letter that no bullet font draws
      {u"C", true, u'A', 3},
      {u"-", false, u'1', 1},
      {u"", false, u'1', 1},
      {u"1.", true, u'1', 1},
      {u"3.\u00A0\u00A0", true, u'1', 3},
      {u"10)", true, u'1', 10},
      {u"2.1.4.", true, u'1', 4},
      {u"a.", true, u'a', 1},
      {u"c)", true, u'a', 3},
      {u"(b)", true, u'a', 2},
      {u"A.", true, u'A', 1},
      {u"x.", true, u'a', 24},
      {u"bb.", true, u'a', 28},
      {u"i.", true, u'i', 1},
      {u"iv.", true, u'i', 4},
      {u"xii.", true, u'i', 12},
      {u"ii.", true, u'i', 2},
      {u"I.", true, u'I', 1},
      {u"IX)", true, u'I', 9},
  };
  for (const Case& c : cases) {
    const ListMarker m = ReadListMarker(c.marker);
    EXPECT_EQ(m.ordered, c.ordered) << text::ToUtf8(c.marker);
    if (!c.ordered) continue;
    EXPECT_EQ(m.type, c.type) << text::ToUtf8(c.marker);
    EXPECT_EQ(m.start, c.start) << text::ToUtf8(c.marker);
  }
}

TEST(ReadListMarker, LettersReadAsTheLevelWasNumberedBefore) {
  struct Case {
    std::u16string marker;
    char16_t expected;
    char16_t type;
    long start;
  };
  const Case cases[] = {
      {u"v.", u'i', u'i', 5},   {u"v.", u'a', u'a', 22},  {u"i.", u'a', u'a', 9},
      {u"ii.", u'a', u'a', 35}, {u"C.", u'I', u'I', 100}, {u"v.", u'1', u'a', 22},
  };
  for (const Case& c : cases) {
    const ListMarker m = ReadListMarker(c.marker, c.expected);
    EXPECT_TRUE(m.ordered) << text::ToUtf8(c.marker);
    EXPECT_EQ(m.type, c.type) << text::ToUtf8(c.marker);
    EXPECT_EQ(m.start, c.start) << text::ToUtf8(c.marker);
  }
}

TEST(ClassifyConditional, Forms) {
  const std::pair<std::u16string_view, Conditional> cases[] = {
      {u"<![if !supportLists]>", Conditional::Start},
      {u"<![IF !vml]>", Conditional::Start},
      {u"<![endif]>", Conditional::End},
      {u"<!--[if !supportLists]-->", Conditional::Start},
      {u"<!--[endif]-->", Conditional::End},
      {u"<!--[if !mso]><!-->", Conditional::Start},
      {u"<!--<![endif]-->", Conditional::End},
      {u"<!--[if gte mso 9]><xml><w:WordDocument/></xml><![endif]-->", Conditional::Hidden},
      {u"<!--[if gte vml 1]><v:shape><v:imagedata src=a.png/></v:shape><![endif]-->",
       Conditional::Hidden},
      {u"<!-- note -->", Conditional::None},
      {u"<!--StartFragment-->", Conditional::None},
      {u"<!DOCTYPE html>", Conditional::None},
  };
  for (const auto& [markup, expected] : cases) {
    EXPECT_EQ(ClassifyConditional(markup), expected) << text::ToUtf8(markup);
  }
}

TEST(OfficeStyleDeclarations, RemovedOthersKept) {
  const RewriteCase cases[] = {
      {u"mso-list:l0 level1 lfo1;color:red", u"color:red"},
      {u"color:red; MSO-BIDI-font-size:10pt ;font-size:8pt", u"color:red;font-size:8pt"},
      {u"mso-ansi-language:EN-GB", u""},
      // A ";" inside quotes or brackets does not end a declaration.
      {u"font-family:\"a;b\";mso-x:1;background:url(a;b.png)",
       u"font-family:\"a;b\";background:url(a;b.png)"},
      {u"color:red", u"color:red"},
  };
  testing::ExpectRewrites(
      cases, [](std::u16string& style) { RemoveStyleDeclarations(style, IsOfficeStyleProperty); });
  std::u16string sheet =
      u"<!-- @font-face {font-family:X;mso-font-charset:0;}\r\np.MsoNormal "
      u"{mso-style-parent:\"\";margin:0in} @media print {p {mso-x:1;color:red}} -->";
  EXPECT_EQ(RemoveOfficeDeclarationsFromSheet(sheet), 3u);
  EXPECT_EQ(sheet,
            u"<!-- @font-face {font-family:X}\r\np.MsoNormal {margin:0in} @media print {p "
            u"{color:red}} -->");
  EXPECT_EQ(StyleDeclarationValue(u"margin:0; MSO-LIST: Ignore", u"mso-list"), u"Ignore");
}

// List paragraphs as Word 2000 and 2003 write them (the marker in a "supportLists"
// conditional block), as Word 2010 and 2013 give them to browsers (the block as
// comments, or only the span marked mso-list:Ignore).
constexpr std::u16string_view kSpacer =
    u"<SPAN style=\"font:7.0pt 'Times New Roman'\">&nbsp;&nbsp; </SPAN>";

std::u16string Item2000(std::u16string_view list, std::u16string_view marker,
                        std::u16string_view text) {
  return u"<P class=MsoNormal style=\"margin-left:.5in;text-indent:-.25in;mso-list:" +
         std::u16string(list) +
         u";tab-stops:list .5in\"><![if !supportLists]><SPAN style=\"font-family:Symbol\">" +
         std::u16string(marker) + std::u16string(kSpacer) + u"</SPAN><![endif]>" +
         std::u16string(text) + u"</P>";
}

std::u16string Item2013(std::u16string_view list, std::u16string_view marker,
                        std::u16string_view text) {
  return u"<P class=MsoListParagraphCxSpFirst style=\"text-indent:-18pt;mso-list:" +
         std::u16string(list) + u"\"><SPAN lang=EN-US><SPAN style=\"mso-list:Ignore\">" +
         std::u16string(marker) + std::u16string(kSpacer) + u"</SPAN></SPAN><SPAN lang=EN-US>" +
         std::u16string(text) + u"</SPAN></P>";
}

std::u16string Item2010(std::u16string_view list, std::u16string_view marker,
                        std::u16string_view text) {
  return u"<P style=\"mso-list:" + std::u16string(list) +
         u"\"><!--[if !supportLists]--><SPAN><SPAN style=\"mso-list:Ignore\">" +
         std::u16string(marker) + std::u16string(kSpacer) + u"</SPAN></SPAN><!--[endif]-->" +
         std::u16string(text) + u"</P>";
}

TEST(ConvertOfficeLists, Table) {
  const std::u16string li2000 = u"<LI class=MsoNormal style=\"mso-list:l0 level1 lfo1\">";
  const RewriteCase cases[] = {
      // Word 2000: bullets, the marker block and the indentation go.
      {Item2000(u"l0 level1 lfo1", u"\u00B7", u"One") +
           Item2000(u"l0 level1 lfo1", u"\u00B7", u"Two"),
       u"<UL>" + li2000 + u"One</LI>" + li2000 + u"Two</LI></UL>"},
      // Word 2013: numbers from the mso-list:Ignore span; the span around it stays empty.
      {Item2013(u"l1 level1 lfo2", u"1.", u"A") + Item2013(u"l1 level1 lfo2", u"2.", u"B"),
       u"<OL type=1><LI class=MsoListParagraphCxSpFirst style=\"mso-list:l1 level1 lfo2\"><SPAN "
       u"lang=EN-US></SPAN><SPAN lang=EN-US>A</SPAN></LI><LI class=MsoListParagraphCxSpFirst "
       u"style=\"mso-list:l1 level1 lfo2\"><SPAN lang=EN-US></SPAN><SPAN "
       u"lang=EN-US>B</SPAN></LI></OL>"},
      // Word 2010 through a browser: the block as comments; the list starts at 3.
      {Item2010(u"l0 level1 lfo1", u"3.", u"C"),
       u"<OL type=1 start=3><LI style=\"mso-list:l0 level1 lfo1\">C</LI></OL>"},
      // Three levels: numbers, letters, Roman numerals, nested in the item above.
      {Item2010(u"l0 level1 lfo1", u"1.", u"a") + Item2010(u"l0 level2 lfo1", u"a.", u"b") +
           Item2010(u"l0 level3 lfo1", u"i.", u"c") + Item2010(u"l0 level2 lfo1", u"b.", u"d") +
           Item2010(u"l0 level1 lfo1", u"2.", u"e"),
       u"<OL type=1><LI style=\"mso-list:l0 level1 lfo1\">a<OL type=a><LI style=\"mso-list:l0 "
       u"level2 lfo1\">b<OL type=i><LI style=\"mso-list:l0 level3 lfo1\">c</LI></OL></LI><LI "
       u"style=\"mso-list:l0 level2 lfo1\">d</LI></OL></LI><LI style=\"mso-list:l0 level1 "
       u"lfo1\">e</LI></OL>"},
      // A paragraph between items ends the list; the next one starts where its marker says.
      {Item2010(u"l0 level1 lfo1", u"1.", u"a") + u"<P>x</P>" +
           Item2010(u"l0 level1 lfo1", u"2.", u"b"),
       u"<OL type=1><LI style=\"mso-list:l0 level1 lfo1\">a</LI></OL><P>x</P><OL type=1 "
       u"start=2><LI style=\"mso-list:l0 level1 lfo1\">b</LI></OL>"},
      // A list resumed after a paragraph keeps its numbering kind: "v." is Roman there.
      {Item2010(u"l5 level1 lfo1", u"iv.", u"a") + u"<P>x</P>" +
           Item2010(u"l5 level1 lfo1", u"v.", u"b"),
       u"<OL type=i start=4><LI style=\"mso-list:l5 level1 lfo1\">a</LI></OL><P>x</P><OL "
       u"type=i start=5><LI style=\"mso-list:l5 level1 lfo1\">b</LI></OL>"},
      // Two lists one after the other: another list id starts another list.
      {Item2010(u"l0 level1 lfo1", u"\u00B7", u"a") + Item2010(u"l1 level1 lfo2", u"A.", u"b") +
           Item2010(u"l1 level1 lfo2", u"B.", u"c"),
       u"<UL><LI style=\"mso-list:l0 level1 lfo1\">a</LI></UL><OL type=A><LI "
       u"style=\"mso-list:l1 level1 lfo2\">b</LI><LI style=\"mso-list:l1 level1 "
       u"lfo2\">c</LI></OL>"},
      // Upper-case Roman numerals, from IV on.
      {Item2010(u"l3 level1 lfo4", u"IV.", u"a"),
       u"<OL type=I start=4><LI style=\"mso-list:l3 level1 lfo4\">a</LI></OL>"},
      // A list from its paragraph style (Word 2000's MsoListBullet): the marker tells.
      {u"<P class=MsoListBullet><![if !supportLists]>\u00B7<![endif]>a</P>"
       u"<P class=MsoListBullet><![if !supportLists]>\u00B7<![endif]>b</P><P>c</P>",
       u"<UL><LI class=MsoListBullet>a</LI><LI class=MsoListBullet>b</LI></UL><P>c</P>"},
      // Not list items: mso-list Ignore or none, a heading, an item of a real list.
      {u"<P style=\"mso-list:none\">a</P>", u"<P style=\"mso-list:none\">a</P>"},
      {u"<H1 style=\"mso-list:l0 level1 lfo1\">1. a</H1>",
       u"<H1 style=\"mso-list:l0 level1 lfo1\">1. a</H1>"},
      {u"<OL><LI style=\"mso-list:l0 level1 lfo1\">a</LI></OL>",
       u"<OL><LI style=\"mso-list:l0 level1 lfo1\">a</LI></OL>"},
      // Items inside a table cell become a list there.
      {u"<TABLE><TBODY><TR><TD>" + Item2010(u"l0 level1 lfo1", u"1.", u"a") +
           u"</TD></TR></TBODY></TABLE>",
       u"<TABLE><TBODY><TR><TD><OL type=1><LI style=\"mso-list:l0 level1 "
       u"lfo1\">a</LI></OL></TD></TR></TBODY></TABLE>"},
  };
  ExpectPass(cases, [](engine::Element& body) { ConvertOfficeLists(body); });
}

// The lists of the body as "ol:a@3[li li=6 li{ul[li]}]": kind, type other than 1, start
// other than 1, each item (with its value, "hidden" when not shown) and the lists in it.
std::u16string Skeleton(const engine::Element& e) {
  std::u16string out;
  for (const auto& node : e.childNodes()) {
    const engine::Element* child = node->asElement();
    if (child == nullptr) continue;
    if (child->tagId() != engine::TagId::UL && child->tagId() != engine::TagId::OL) {
      out += Skeleton(*child);
      continue;
    }
    if (!out.empty()) out += u' ';
    const bool ordered = child->tagId() == engine::TagId::OL;
    out += ordered ? u"ol" : u"ul";
    if (ordered && child->getAttribute(u"type").value_or(u"1") != u"1") {
      out += u":" + *child->getAttribute(u"type");
    }
    if (const auto start = child->getAttribute(u"start"); start && *start != u"1") {
      out += u"@" + *start;
    }
    out += u'[';
    bool first = true;
    for (const auto& itemNode : child->childNodes()) {
      const engine::Element* item = itemNode->asElement();
      if (item == nullptr) continue;
      if (!first) out += u' ';
      first = false;
      const auto style = item->getAttribute(u"style");
      const bool hidden = style && StyleDeclarationValue(*style, u"display") == u"none";
      out += hidden ? u"hidden" : u"li";
      if (const auto value = item->getAttribute(u"value")) out += u"=" + *value;
      const std::u16string inner = Skeleton(*item);
      if (!inner.empty()) out += u"{" + inner + u"}";
    }
    out += u']';
  }
  return out;
}

// Word's lists as the person saw them, from fragments of the kinds browsers give: the
// level nests, the marker (or the document's list definition) tells the kind, type and
// number, and the list id tells which items belong together.
TEST(ConvertOfficeLists, ListsAsThePersonSawThem) {
  const auto item = [](std::u16string_view list, std::u16string_view marker,
                       std::u16string_view text) { return Item2010(list, marker, text); };
  const std::u16string hidden3 =
      u"<P style=\"DISPLAY: none; mso-list: l0 level1 lfo1\"><SPAN style=\"mso-list: "
      u"Ignore\">3.</SPAN></P>";
  // IE 11 and Edge write Word's items as real lists, each item a list paragraph without
  // its marker, with white-space FONT elements between the blocks.
  const std::u16string edgeItem =
      u"<LI style=\"font-weight: normal\"><P style=\"margin-top: 0in; mso-list: l0 level1 "
      u"lfo1\">x</P></LI>";
  const std::u16string ie11 =
      u"<OL style=\"list-style-type: decimal\"><LI><P style=\"mso-list: l0 level1 "
      u"lfo1\">a</P></LI><FONT>\n\n</FONT><OL style=\"list-style-type: lower-alpha\"><LI><P "
      u"style=\"mso-list: l0 level2 lfo1\">b</P></LI></OL></OL><FONT>\n</FONT>"
      u"<OL style=\"list-style-type: decimal\"><OL style=\"list-style-type: lower-alpha\">"
      u"<LI><P style=\"mso-list: l0 level2 lfo1\">c</P></LI></OL><LI><P style=\"mso-list: l0 "
      u"level1 lfo1\">d</P></LI></OL>";
  // Firefox and Chrome: simple items as the browser's LI, the others as paragraphs.
  const std::u16string chrome =
      u"<OL start=1 type=1><LI style=\"mso-list:l0 level1 lfo1\">One</LI></OL>" +
      item(u"l0 level2 lfo1", u"1.1", u"Two") + item(u"l0 level3 lfo1", u"1.1.1", u"Three") +
      u"<OL start=2 type=1><LI style=\"mso-list:l0 level1 lfo1\">Four</LI></OL>";
  const std::pair<std::u16string, std::u16string_view> cases[] = {
      {u"<OL>" + edgeItem + edgeItem + edgeItem + u"</OL>", u"ol[li li li]"},
      {ie11, u"ol[li{ol:a[li li]} li]"},
      {chrome, u"ol[li{ol[li{ol[li]}]} li]"},
      // Numbering that goes on after a paragraph, and that skips hidden items.
      {item(u"l0 level1 lfo1", u"1.", u"a") + item(u"l0 level1 lfo1", u"2.", u"b") + u"<P>x</P>" +
           item(u"l0 level1 lfo1", u"3.", u"c"),
       u"ol[li li] ol@3[li]"},
      {item(u"l0 level1 lfo1", u"1.", u"a") + hidden3 + item(u"l0 level1 lfo1", u"4.", u"d"),
       u"ol[li hidden li=4]"},
      {item(u"l0 level1 lfo1", u"1.", u"a") + item(u"l0 level1 lfo1", u"4.", u"d"), u"ol[li li=4]"},
      // Numbers of several levels and of several digits, Roman numerals.
      {item(u"l0 level1 lfo1", u"1.", u"a") + item(u"l0 level2 lfo1", u"1.1.", u"b") +
           item(u"l0 level2 lfo1", u"1.2.", u"c") + item(u"l0 level3 lfo1", u"1.2.1.", u"d") +
           item(u"l0 level1 lfo1", u"2.", u"e"),
       u"ol[li{ol[li li{ol[li]}]} li]"},
      {item(u"l0 level1 lfo1", u"10.", u"a") + item(u"l0 level1 lfo1", u"11.", u"b"),
       u"ol@10[li li]"},
      {item(u"l0 level1 lfo1", u"iv.", u"a") + item(u"l0 level1 lfo1", u"v.", u"b") +
           item(u"l0 level2 lfo1", u"a)", u"c"),
       u"ol:i@4[li li{ol:a[li]}]"},
      // The list definitions decide letters that read either way, and bullets.
      {u"<STYLE>@list l0:level1\n{mso-level-number-format:alpha-lower;}\n@list l1:level1 "
       u"{mso-level-number-format:bullet; mso-level-text:1;}</STYLE>" +
           item(u"l0 level1 lfo1", u"i.", u"a") + item(u"l1 level1 lfo2", u"1.", u"b"),
       u"ol:a@9[li] ul[li]"},
      // Lists next to paragraphs: white space between items keeps one list, a paragraph
      // ends it; another list one level deeper nests in the item before it.
      {item(u"l0 level1 lfo1", u"\u00B7", u"a") + u"<FONT> </FONT>" +
           item(u"l0 level1 lfo1", u"\u00B7", u"b") + u"<P>&nbsp;</P>" +
           item(u"l0 level1 lfo1", u"\u00B7", u"c"),
       u"ul[li li] ul[li]"},
      {item(u"l1 level1 lfo1", u"\u00B7", u"a") + item(u"l0 level2 lfo2", u"1.", u"b") +
           item(u"l1 level1 lfo1", u"\u00B7", u"c") + item(u"l2 level1 lfo3", u"1.", u"d"),
       u"ul[li{ol[li]} li] ol[li]"},
      // Headings and preformatted blocks with a marker are items too.
      {u"<H1 style=\"mso-list:l0 level1 lfo1\"><SPAN style=\"mso-list:Ignore\">1.</SPAN>a</H1>"
       u"<H1 style=\"mso-list:l0 level1 lfo1\"><SPAN style=\"mso-list:Ignore\">2.</SPAN>b</H1>",
       u"ol[li li]"},
  };
  for (const auto& [input, expected] : cases) {
    engine::Document doc;
    doc.setDocumentHTML(u"<HTML><BODY>" + input + u"</BODY></HTML>");
    ConvertOfficeLists(*doc.body());
    EXPECT_EQ(text::ToUtf8(Skeleton(*doc.body())), text::ToUtf8(expected)) << text::ToUtf8(input);
  }
}

// The browser's list around Word's paragraph keeps its own attributes; the item takes the
// paragraph's content and style without the indentation, and a heading goes into its item.
TEST(ConvertOfficeLists, ItemsKeepTheirContent) {
  const RewriteCase cases[] = {
      {u"<UL style=\"list-style-type: disc\"><LI style=\"color: red; font-size: 9pt\"><P "
       u"style=\"font-size: 11pt; margin-left: 1in; mso-list: l0 level1 lfo1\">a "
       u"<B>b</B></P></LI></UL>",
       u"<UL style=\"list-style-type: disc\"><LI style=\"color: red;font-size: 11pt;mso-list: "
       u"l0 level1 lfo1\">a <B>b</B></LI></UL>"},
      {u"<H2 style=\"margin-left:.5in;mso-list:l0 level1 lfo1\"><SPAN "
       u"style=\"mso-list:Ignore\">1.</SPAN>Title</H2>",
       u"<OL type=1><LI><H2 style=\"mso-list:l0 level1 lfo1\">Title</H2></LI></OL>"},
  };
  ExpectPass(cases, [](engine::Element& body) { ConvertOfficeLists(body); });
}

TEST(RemoveOfficeLeftovers, Table) {
  const RewriteCase cases[] = {
      // Styles lose their office declarations; an empty style goes.
      {u"<P style=\"mso-margin-top-alt:auto;color:red;MSO-bidi-font-size:9pt\">a</P>",
       u"<P style=\"color:red\">a</P>"},
      {u"<P style=\"mso-list:l0 level1 lfo1\">a</P>", u"<P>a</P>"},
      // Classes lose the office names; an empty class goes. lang goes.
      {u"<P class=\"MsoNormal note msoIns\">a</P>", u"<P class=note>a</P>"},
      {u"<P class=MsoNormal lang=EN-GB>a</P>", u"<P>a</P>"},
      {u"<P o:spid=\"_x0000_s1\"><IMG src=\"a.gif\" v:shapes=\"Picture_x0020_1\" "
       u"xml:lang=en></P>",
       u"<P><IMG src=a.gif xml:lang=en></P>"},
      // Conditional blocks: bounds go, content for other browsers stays.
      {u"<P><![if !vml]><IMG src=\"a.gif\"><![endif]></P>", u"<P><IMG src=a.gif></P>"},
      {u"<P>a<!--[if !supportLists]-->b<!--[endif]-->c</P>", u"<P>abc</P>"},
      {u"<P>a<!--[if !mso]><!-->b<!--<![endif]-->c</P>", u"<P>abc</P>"},
      // A hidden block goes with what it holds.
      {u"<P>a<!--[if gte mso 9]><xml><w:WordDocument>x</w:WordDocument></xml><![endif]-->b</P>",
       u"<P>ab</P>"},
      // A picture in a hidden block stays only when no "!vml" block stands in for it.
      {u"<P><!--[if gte vml 1]><IMG src=\"big.png\"><![endif]--><![if !vml]><IMG "
       u"src=\"small.gif\"><![endif]></P>",
       u"<P><IMG src=small.gif></P>"},
      {u"<P><!--[if gte vml 1]><IMG src=\"big.png\" alt=\"b\"><![endif]--></P>",
       u"<P><IMG src=big.png alt=b></P>"},
      {u"<P><!--[if gte vml 1]><v:shape><v:imagedata src=\"p.png\" "
       u"o:title=\"Pic\"/></v:shape><![endif]-->x</P>",
       u"<P><IMG src=p.png alt=Pic>x</P>"},
      // Other comments stay.
      {u"<!--StartFragment--><P>a<!-- note --></P>", u"<!--StartFragment--><P>a<!-- note --></P>"},
      // Office elements give way to their content; v:imagedata becomes an IMG.
      {u"<P>in <st1:place w:st=\"on\"><st1:city w:st=\"on\">Paris</st1:city></st1:place> "
       u"now<o:p></o:p></P>",
       u"<P>in Paris now</P>"},
      {u"<P><w:Sdt><B>b</B></w:Sdt></P>", u"<P><B>b</B></P>"},
      {u"<P><v:shape><v:imagedata src=\"x.png\" o:title=\"t\"></v:imagedata></v:shape></P>",
       u"<P><IMG src=x.png alt=t></P>"},
      // SPAN and FONT: bare ones give way to their content, empty ones go.
      {u"<P><SPAN lang=EN-US>a</SPAN><FONT>b</FONT><SPAN style=\"mso-x:1\">c</SPAN></P>",
       u"<P>abc</P>"},
      {u"<P>a<SPAN style=\"color:red\"></SPAN><FONT size=2></FONT><SPAN id=k></SPAN></P>",
       u"<P>a<SPAN id=k></SPAN></P>"},
      // Ordinary formatting, links, pictures and tables with their spans stay.
      {u"<P><SPAN style=\"color:red;mso-ansi-language:EN\">a</SPAN><B>b</B><I>i</I><U>u</U>"
       u"<SUB>2</SUB><SUP>3</SUP><FONT color=blue size=2>f</FONT><A "
       u"href=\"x.html\">l</A><IMG src=\"p.gif\" width=10></P>",
       u"<P><SPAN style=\"color:red\">a</SPAN><B>b</B><I>i</I><U>u</U><SUB>2</SUB><SUP>3</SUP>"
       u"<FONT color=blue size=2>f</FONT><A href=x.html>l</A><IMG src=p.gif width=10></P>"},
      {u"<TABLE class=MsoTableGrid><TBODY><TR><TD colspan=2 rowspan=3 "
       u"style=\"mso-border-alt:solid;width:10pt\">x</TD></TR></TBODY></TABLE>",
       u"<TABLE><TBODY><TR><TD colspan=2 rowspan=3 "
       u"style=\"width:10pt\">x</TD></TR></TBODY></TABLE>"},
      // The style sheet of a STYLE element loses its office declarations.
      {u"<STYLE>p.MsoNormal {mso-style-parent:\"\";margin:0in}</STYLE><P>a</P>",
       u"<STYLE>p.MsoNormal {margin:0in}</STYLE><P>a</P>"},
  };
  ExpectPass(cases, [](engine::Element& body) { RemoveOfficeLeftovers(body); });
}

// Office elements nested deep, each with text of its own, give way to their content in
// order (each node moves once, straight to the element that keeps it).
TEST(RemoveOfficeLeftovers, DeepOfficeElementsGiveWayInOrder) {
  std::u16string html = u"<P>";
  std::u16string expected = u"<P>";
  // Two levels a step, within the passes' depth.
  for (std::size_t i = 0; i < kMaxPassDepth / 2 - 10; ++i) {
    const char16_t letter = static_cast<char16_t>(u'a' + i % 26);
    html += u"<st1:x><SPAN>";
    html += letter;
    expected += letter;
  }
  html += u"</P>";
  expected += u"</P>";
  const RewriteCase cases[] = {{html, expected}};
  ExpectPass(cases, [](engine::Element& body) { RemoveOfficeLeftovers(body); });
}

std::u16string Clean(std::u16string_view body, OfficeCleanup office) {
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  OutgoingOptions options;
  options.office = office;
  std::u16string face;
  return PrepareOutgoingHtml(*doc.body(), options, face, u"", {}, nullptr);
}

TEST(ThoroughCleanup, RunsAroundTheStandardOne) {
  const std::u16string word = Item2013(u"l0 level1 lfo1", u"\u00B7", u"One") +
                              Item2013(u"l0 level1 lfo1", u"\u00B7", u"Two") +
                              u"<P class=MsoNormal><SPAN style=\"mso-bidi-font-size:9pt\">"
                              u"<st1:city>Rome</st1:city></SPAN><o:p></o:p></P>";
  // The standard clean-up keeps the paragraphs, their markers and the office markup.
  const std::u16string standard = Clean(word, OfficeCleanup::Standard);
  EXPECT_NE(standard.find(u"mso-list"), std::u16string::npos) << text::ToUtf8(standard);
  EXPECT_NE(standard.find(u"\u00B7"), std::u16string::npos);
  EXPECT_EQ(standard.find(u"<UL>"), std::u16string::npos);
  EXPECT_EQ(Clean(u"<P>a</P>", OfficeCleanup::Standard),
            Clean(u"<P>a</P>", OfficeCleanup::Thorough));
  EXPECT_EQ(Clean(word, OfficeCleanup::Thorough), u"<UL><LI>One</LI><LI>Two</LI></UL><P>Rome</P>");
}

TEST(ThoroughCleanup, Named) {
  EXPECT_EQ(OfficeCleanupNamed(u"thorough"), OfficeCleanup::Thorough);
  EXPECT_EQ(OfficeCleanupNamed(u"THOROUGH"), OfficeCleanup::Thorough);
  EXPECT_EQ(OfficeCleanupNamed(u"standard"), OfficeCleanup::Standard);
  EXPECT_EQ(OfficeCleanupNamed(u""), OfficeCleanup::Standard);
  EXPECT_EQ(OfficeCleanupNamed(u"yes"), OfficeCleanup::Standard);
}

}  // namespace
}  // namespace quillet::html
