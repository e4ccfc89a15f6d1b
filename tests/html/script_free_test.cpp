// Script-free values: what a host that shows stored documents to other people gets. Active
// elements go whole, handlers and script addresses go from the elements that carry them,
// inert markup and pictures stay exactly as they were.
#include "html/script_free.h"

#include <gtest/gtest.h>

#include "html/element_access.h"
#include "html/protect_content.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"
#include "support/rewrite_cases.h"

namespace quillet::html {
namespace {

// The body holding html after RemoveScripting, read back.
std::u16string ScriptFree(std::u16string_view html) {
  // A document built on each call, so no case sees another's tree.
  engine::Document doc;
  // The fragment is placed in a full HTML and BODY skeleton so the engine parses it as body
  // content; what comes back is the engine's reserialisation of the body, not the input text.
  doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(html) + u"</BODY></HTML>");
  RemoveScripting(*doc.body());
  return GetInnerHtml(*doc.body());
}

// Each case's input is run through ScriptFree and compared with its expected text by
// ExpectRewrites.
void ExpectScriptFree(std::span<const testing::RewriteCase> cases) {
  testing::ExpectRewrites(cases, [](std::u16string& html) { html = ScriptFree(html); });
}

TEST(RemoveScripting, ActiveElementsGoWithTheirContent) {
  // Each active element type listed here is removed together with everything inside it, so the
  // text on either side is joined within the paragraph.
  const testing::RewriteCase cases[] = {
      {u"<P>a<SCRIPT>alert(1)</SCRIPT>b</P>", u"<P>ab</P>"},
      {u"<P>a<script type=text/javascript src=x.js></script>b</P>", u"<P>ab</P>"},
      {u"<P>a<NOSCRIPT><B>n</B></NOSCRIPT>b</P>", u"<P>ab</P>"},
      {u"<P>a<IFRAME src=\"http://evil.example/\">f</IFRAME>b</P>", u"<P>ab</P>"},
      {u"<P>a<OBJECT data=x.swf><PARAM name=m value=1></OBJECT>b</P>", u"<P>ab</P>"},
      {u"<P>a<EMBED src=x.swf>b</P>", u"<P>ab</P>"},
      {u"<P>a<APPLET code=X.class></APPLET>b</P>", u"<P>ab</P>"},
      {u"<P>a<META http-equiv=refresh content=\"0;url=javascript:alert(1)\">b</P>", u"<P>ab</P>"},
      {u"<P>a<LINK rel=stylesheet href=http://evil.example/x.css>b</P>", u"<P>ab</P>"},
      {u"<P>a<BASE href=http://evil.example/>b</P>", u"<P>ab</P>"},
      // Deep inside other markup, and in any case.
      {u"<DIV><TABLE><TR><TD><ScRiPt>x()</sCrIpT>cell</TD></TR></TABLE></DIV>",
       u"<DIV><TABLE><TR><TD>cell</TD></TR></TABLE></DIV>"},
  };
  ExpectScriptFree(cases);
}

// The editing surface keeps scripts, applets and embeds as protected raw text that the
// outgoing pipeline writes back as it came: script-free values leave them out too (the
// wrapper inside a paragraph reads back with the engine's stray end tag).
TEST(RemoveScripting, ProtectedScriptsGoWithTheirWrappers) {
  // A script already inside a COMMENT leaves the paragraph whole: the COMMENT and all it holds go.
  const testing::RewriteCase cases[] = {
      {u"<P>before<SCRIPT>alert(1)</SCRIPT>after</P>", u"<P>before</P>after</P>"},
      {u"<P>a<EMBED src=x.swf>b</P>", u"<P>a</P>b</P>"},
      {u"<P>a<APPLET code=X.class></APPLET>b</P>", u"<P>a</P>b</P>"},
      {u"<P>a<COMMENT><SCRIPT>alert(1)</SCRIPT></COMMENT>b</P>", u"<P>ab</P>"},
  };
  // Protect, then remove scripting from the tree, then strip editor markers, so each expectation
  // covers what a protected document becomes after all three steps.
  testing::ExpectRewrites(cases, [](std::u16string& html) {
    ProtectSpecialContent(html);
    html = ScriptFree(html);
    StripEditorMarkers(html);
  });
}

TEST(RemoveScripting, HandlersAndScriptAddressesGoFromTheirElements) {
  // Handler attributes are matched in any case. Script addresses are caught despite leading spaces
  // and entity-encoded tabs, newlines or control characters inside the scheme, for javascript,
  // vbscript and data schemes on href, src, action and background. Style attributes lose CSS
  // expressions, including spaced, uppercased and backslash-escaped forms, as well as script URLs,
  // behavior and -moz-binding. Only the offending attribute goes; the element and its other
  // attributes stay.
  const testing::RewriteCase cases[] = {
      {u"<P onclick=\"alert(1)\" class=k>t</P>", u"<P class=k>t</P>"},
      {u"<IMG src=a.gif ONERROR=alert(1) onLoad=x()>", u"<IMG src=a.gif>"},
      {u"<B onmouseover=x()>b</B>", u"<B>b</B>"},
      {u"<A href=\"javascript:alert(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"JaVaScRiPt:alert(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\" javascript:alert(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"java&#9;script:alert(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"java&#10;script:alert(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"&#1;javascript:alert(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"vbscript:msgbox(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"VBScript:msgbox(1)\">l</A>", u"<A>l</A>"},
      {u"<A href=\"data:text/html,<script>alert(1)</script>\">l</A>", u"<A>l</A>"},
      {u"<A href=\"DATA:text/html;base64,PHNjcmlwdD4=\">l</A>", u"<A>l</A>"},
      {u"<IMG src=\"data:image/svg+xml,<svg onload=alert(1)>\">", u"<IMG>"},
      {u"<FORM action=\"javascript:x()\"><INPUT type=submit></FORM>",
       u"<FORM><INPUT type=submit></FORM>"},
      {u"<TABLE background=\"javascript:x()\"><TR><TD>c</TD></TR></TABLE>",
       u"<TABLE><TR><TD>c</TD></TR></TABLE>"},
      {u"<P style=\"width: expression(alert(1))\">s</P>", u"<P>s</P>"},
      {u"<P style=\"width: EXPRESSION (alert(1))\">s</P>", u"<P>s</P>"},
      {u"<P style=\"width: ex\\pression(alert(1))\">s</P>", u"<P>s</P>"},
      {u"<P style=\"background: url(javascript:alert(1))\">s</P>", u"<P>s</P>"},
      {u"<P style=\"behavior: url(x.htc)\">s</P>", u"<P>s</P>"},
      {u"<P style=\"-moz-binding: url(x.xml#b)\">s</P>", u"<P>s</P>"},
  };
  ExpectScriptFree(cases);
}

TEST(RemoveScripting, InertMarkupAndPicturesStayAsTheyWere) {
  // Lookalikes that are not scripting: javascript inside a query, a file named javascript.html,
  // handler and scheme names as attribute values, escaped script text as content, and an image
  // data address.
  const std::u16string_view kept[] = {
      u"<P class=k style=\"COLOR: red\">plain <B>bold</B> <I>it</I></P>",
      u"<A href=\"http://example.com/page?x=javascript:1\">l</A>",
      u"<A href=\"javascript.html\">l</A>",
      u"<A href=\"mailto:someone@example.com\">m</A>",
      u"<IMG src=\"data:image/png;base64,iVBORw0KGgo=\">",
      u"<IMG alt=onclick src=\"pic.gif\" title=\"javascript:x\">",
      u"<TABLE border=1><TBODY><TR><TD>c</TD></TR></TBODY></TABLE>",
      u"<P>text that says &lt;script&gt;alert(1)&lt;/script&gt; and onclick=</P>",
  };
  for (const std::u16string_view html : kept) {
    engine::Document doc;
    doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(html) + u"</BODY></HTML>");
    // The baseline is the engine's own reserialisation before the pass, not the literal, so parser
    // normalisation is not counted as a change.
    const std::u16string before = GetInnerHtml(*doc.body());
    RemoveScripting(*doc.body());
    EXPECT_EQ(GetInnerHtml(*doc.body()), before) << text::ToUtf8(html);
  }
}

TEST(RemoveScripting, ScriptAddressesAsABrowserReadsThem) {
  struct Case {
    std::u16string_view address;
    bool script;
  };
  // IsScriptAddress is tested on raw strings. Whitespace and control characters before or inside
  // the scheme are ignored and scheme names match in any case. The data addresses here count as
  // script except the PNG and GIF ones. A scheme name appearing later in a path, a file name or a
  // fragment does not count, and an empty address is not a script.
  const Case cases[] = {
      {u"javascript:alert(1)", true},
      {u"  JAVASCRIPT:x", true},
      {u"java\tscript:x", true},
      {u"java\nscript:x", true},
      {u"\x01javascript:x", true},
      {u"vbscript:x", true},
      {u"livescript:x", true},
      {u"data:text/html,<b>", true},
      {u"data:image/svg+xml,<svg>", true},
      {u"data:application/javascript,x", true},
      {u"data:image/png;base64,AAAA", false},
      {u"DATA:IMAGE/GIF;base64,AAAA", false},
      {u"http://example.com/javascript:x", false},
      {u"javascript.html", false},
      {u"#javascript:x", false},
      {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsScriptAddress(c.address), c.script) << text::ToUtf8(c.address);
}

// A document nested far deeper than a thread's stack would allow recursion for.
TEST(RemoveScripting, ADeeplyNestedDocumentIsWalkedWithoutRecursion) {
  // Builds the nesting through the engine API instead of parsing, each DIV carrying an onclick, so
  // the document reaches this depth.
  constexpr int kDepth = 100'000;
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY></BODY></HTML>");
  engine::Element* parent = doc.body().get();
  for (int i = 0; i < kDepth; ++i) {
    engine::ElementPtr child = engine::CreateElement(u"div");
    child->setAttribute(u"onclick", u"x()");
    // The pointer is taken before the move, since child may no longer hold the element once
    // appendChild has it.
    engine::Element* next = child.get();
    parent->appendChild(std::move(child));
    parent = next;
  }
  // The script is the only child of the deepest DIV, and the title on that DIV lets the walk
  // confirm it reached the bottom once the script has gone.
  parent->appendChild(engine::CreateElement(u"script"));
  parent->setAttribute(u"title", u"deepest");
  RemoveScripting(*doc.body());
  int depth = 0;
  const engine::Element* at = doc.body().get();
  bool handlers = false;
  // Follows first children down; with the script removed the deepest DIV has no children, so the
  // loop stops after exactly kDepth steps.
  while (!at->childNodes().empty()) {
    at = at->childNodes().front()->asElement();
    // asElement gives null for a node that is not an element, and every node on this path must be
    // one.
    ASSERT_NE(at, nullptr);
    handlers = handlers || at->hasAttribute(u"onclick");
    ++depth;
  }
  EXPECT_EQ(depth, kDepth) << "the innermost script is gone, every div stays";
  EXPECT_FALSE(handlers);
  // An attribute that is not a handler survives on the deepest DIV.
  EXPECT_EQ(at->getAttribute(u"title"), u"deepest");
}

}  // namespace
}  // namespace quillet::html
