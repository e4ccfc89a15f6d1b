// The view of a document as the page gets it: what shows, what is cleaned away, and the
// ids that stay with their nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"
#include "platform/ui/event_loop.h"
#include "web/view_patch.h"
#include "web/view_sanitize.h"
#include "web/view_style.h"
#include "web/view_tree.h"

namespace quillet::web {
namespace {

// Prefixes each source with a fixed address, so the JSON shows which attributes went through the
// picture callback.
std::u16string Picture(std::u16string_view source) {
  return u"/picture?n=" + std::u16string(source);
}

// Wraps the body in a document whose head holds a style sheet and a script, then builds the full
// view with that head. Fresh NodeIds for each call keep the calls independent. The JSON text is
// returned for substring checks.
std::string ViewOf(std::u16string_view body) {
  editing::EditingComponent component;
  component.DocumentHTML(
      u"<html><head><style>p{color:red}</style><script>bad()</script>"
      u"</head><body>" +
      std::u16string(body) + u"</body></html>");
  ui::ThreadLoop().DiscardPosted();
  NodeIds ids;
  const auto dom = component.DOM();
  return FullViewJson(BuildView(dom.document().head().get(), *dom.body(), ids, Picture));
}

TEST(ViewTest, NothingThatRunsReachesThePage) {
  struct Case {
    const char16_t* body;
    std::vector<std::string> kept;
    std::vector<std::string> gone;
  };
  // Each case lists substrings the view JSON must contain and substrings it must not. The checks
  // run on the whole JSON, so a gone string may appear nowhere: not in a tag, an attribute name or
  // value, or text.
  const Case kCases[] = {
      {u"<p onclick='a()' class=x>t</p>", {R"(["class","x"])"}, {"onclick", "a()"}},
      {u"<img src=x onerror='alert(1)'>", {R"(["src","/picture?n=x"])"}, {"onerror", "alert"}},
      {u"<a href='javascript:alert(1)' title=t>l</a>",
       {R"(["title","t"])"},
       {"javascript", "href"}},
      {u"<a href=' JaVa\tScRiPt:x()'>l</a>", {R"("t":"a")"}, {"href"}},
      {u"<a href='vbscript:x'>l</a><a href='data:text/html,x'>m</a>", {}, {"vbscript", "data:"}},
      {u"<a href='http://example.com/'>l</a>", {R"(["href","http://example.com/"])"}, {}},
      {u"<p>a</p><script>window.top.flag=1</script><p>b</p>",
       {R"("x":"a")", R"("x":"b")"},
       {"script", "flag"}},
      {u"<iframe src='http://evil/'></iframe><object data=x></object><embed src=y>",
       {},
       {"iframe", "object", "embed", "evil"}},
      {u"<p style='width:expression(alert(1))'>s</p><p style='color:blue'>c</p>",
       {R"(["style","color:blue"])"},
       {"expression"}},
      {u"<table background='bg.gif'><tr><td>c</td></tr></table>",
       {R"(["background","/picture?n=bg.gif"])"},
       {}},
      {u"<img src=a.png srcset='b.png 2x'>", {}, {"srcset", "b.png"}},
      {u"<!-- note --><p>x</p>", {R"("x":"x")"}, {"note"}},
      {u"<form action='javascript:x'><input type=image src=i.png></form>",
       {R"(["src","/picture?n=i.png"])"},
       {"javascript"}},
  };
  // Each case builds its own component and view through ViewOf, so nothing carries over from one
  // case to the next.
  for (const Case& c : kCases) {
    const std::string view = ViewOf(c.body);
    for (const std::string& kept : c.kept)
      EXPECT_NE(view.find(kept), std::string::npos) << kept << " in " << view;
    for (const std::string& gone : c.gone)
      EXPECT_EQ(view.find(gone), std::string::npos) << gone << " in " << view;
  }
}

// The head's style text shows up in the head array, while the head script's body appears nowhere
// in the view.
TEST(ViewTest, HeadStyleSheetsComeWithoutScripts) {
  const std::string view = ViewOf(u"<p>x</p>");
  EXPECT_NE(view.find(R"("head":["p{color:red}"])"), std::string::npos) << view;
  EXPECT_EQ(view.find("bad()"), std::string::npos);
}

// A scheme is refused even behind leading blanks or control characters, in any letter case, or
// with a tab or newline inside it. A colon after a slash or in a query is not read as a scheme,
// and an empty value is allowed.
TEST(ViewTest, LinksKeepOnlyListedSchemesReadAsBrowsersReadThem) {
  struct Case {
    std::u16string value;
    bool allowed;
  };
  const Case kCases[] = {
      {u"javascript:x", false},
      {u"  JAVASCRIPT:x", false},
      {u"java\nscript:x", false},
      {u"\x01javascript:x", false},
      {u"vbscript:x", false},
      {u"data:image/png,x", false},
      // The whole value counts, however long the blanks before the scheme.
      {std::u16string(70, u' ') + u"javascript:alert(1)", false},
      {std::u16string(200, u'\t') + u"java\tscript:x", false},
      {u"file:///etc/passwd", false},
      {u"view-source:http://a/", false},
      {u"http://a/javascript:", true},
      {u"HTTPS://a/", true},
      {u"mailto:a@b", true},
      {u"page.html", true},
      {u"../up/page.html?x=a:b", true},
      {u"#top", true},
      {u"", true},
  };
  // The index names the case, since several values are long runs of blanks or hold control
  // characters.
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(IsAllowedLink(kCases[i].value), kCases[i].allowed) << "case " << i;
}

// Pictures get numbered addresses of the server; the sources are kept to check what was
// routed.
struct RecordedPictures {
  // Sources are kept in the order the callback is called.
  std::vector<std::u16string> sources;
  // The lambda captures this, so the RecordedPictures must outlive the callback. The number is
  // sources.size() - 1 taken after the push, so the first picture is 0, the second 1.
  PictureAddress Callback() {
    return [this](std::u16string_view source) {
      sources.emplace_back(source);
      return u"/picture?s=S&n=" + text::FromUtf8(std::to_string(sources.size() - 1));
    };
  }
};

TEST(ViewTest, StylesKeepListedPropertiesWithPicturesThroughTheServer) {
  struct Case {
    const char16_t* style;
    const char16_t* kept;
    std::vector<std::u16string> routed;
  };
  // Escaped spellings of url and of a property name are still routed, while a comment inside the
  // word url drops the whole declaration. A comment inside the parentheses stays part of the
  // recorded source. Picture URLs in properties outside the list, and var and image-set, are
  // dropped, but rgb and calc survive.
  const Case kCases[] = {
      {u"color: red; width:expression(alert(1))", u"color:red", {}},
      {u"background:url(http://elsewhere/a.png) no-repeat",
       u"background:url(\"/picture?s=S&n=0\") no-repeat",
       {u"http://elsewhere/a.png"}},
      // Escapes and comments are read as the browser reads them.
      {u"background:u\\rl(http://elsewhere/b.png)",
       u"background:url(\"/picture?s=S&n=0\")",
       {u"http://elsewhere/b.png"}},
      {u"background-image:\\75 rl(http://elsewhere/c.png)",
       u"background-image:url(\"/picture?s=S&n=0\")",
       {u"http://elsewhere/c.png"}},
      {u"background:url(/**/http://elsewhere/d.png)",
       u"background:url(\"/picture?s=S&n=0\")",
       {u"/**/http://elsewhere/d.png"}},
      {u"list-style-image:URL( 'http://elsewhere/e.png' )",
       u"list-style-image:url(\"/picture?s=S&n=0\")",
       {u"http://elsewhere/e.png"}},
      {u"background:u/**/rl(http://elsewhere/f.png)", u"", {}},
      {u"b\\61 ckground:url(x\\).png)", u"background:url(\"/picture?s=S&n=0\")", {u"x).png"}},
      // url(...) outside picture properties, unlisted properties and functions.
      {u"cursor:url(http://elsewhere/c.cur);color:blue", u"color:blue", {}},
      {u"border-image:url(http://elsewhere/b.png) 30;margin:0", u"margin:0", {}},
      {u"behavior:url(x.htc);-moz-binding:url(x.xml#b);font-weight:bold", u"font-weight:bold", {}},
      {u"background:image-set('http://elsewhere/g.png' 1x)", u"", {}},
      {u"background:var(--x);--x:url(http://elsewhere/h.png)", u"", {}},
      {u"color:rgb(1, 2, 3);width:calc(100% - 2px)",
       u"color:rgb(1, 2, 3);width:calc(100% - 2px)",
       {}},
      // Broken or unclosed text takes its declaration with it.
      {u"font-family:'Times;color:red", u"", {}},
      {u"color:red;font-family:\"a\nb\";width:1px", u"color:red", {}},
      {u"color:red;width:1px/* open", u"color:red", {}},
  };
  // A new recorder for each case restarts the numbering at 0, as the expected outputs assume.
  // Comparing as UTF-8 makes failure messages readable.
  for (const Case& c : kCases) {
    RecordedPictures pictures;
    EXPECT_EQ(text::ToUtf8(CleanDeclarations(c.style, pictures.Callback())), text::ToUtf8(c.kept))
        << text::ToUtf8(c.style);
    EXPECT_EQ(pictures.sources, c.routed) << text::ToUtf8(c.style);
  }
}

TEST(ViewTest, StyleSheetsKeepStyleRulesAndMediaOnly) {
  struct Case {
    const char16_t* sheet;
    const char16_t* kept;
  };
  // Imports, even escaped ones, and font-face rules are dropped. One level of media is kept, and a
  // media block nested inside it is emptied. A rule left unclosed at the end is closed, trailing
  // text with no block is dropped, and braces inside a quoted selector do not end the selector.
  const Case kCases[] = {
      {u"@import url(http://elsewhere/s.css); p{color:red}", u"p{color:red}"},
      {u"@import 'http://elsewhere/s.css';p{color:red}", u"p{color:red}"},
      {u"@im\\70 ort 'http://elsewhere/s.css';p{color:red}", u"p{color:red}"},
      {u"<!-- p { color: red } -->", u"p{color:red}"},
      {u"@font-face{font-family:x;src:url(http://elsewhere/f.woff)} b{font-weight:bold}",
       u"b{font-weight:bold}"},
      {u"@media print { p { color: red; cursor: url(x) } }", u"@media print{p{color:red}}"},
      {u"@media screen{@media print{p{color:red}}}", u"@media screen{}"},
      {u"p{background:url(http://elsewhere/a.png)}", u"p{background:url(\"/picture?s=S&n=0\")}"},
      {u"a[title=\"{}\"] { color: red }", u"a[title=\"{}\"]{color:red}"},
      {u"p:not(.a){color:red}", u"p:not(.a){color:red}"},
      {u"p{color:red} q{color:blue", u"p{color:red}q{color:blue}"},
      {u"p{color:red} junk without a block", u"p{color:red}"},
      {u"p{color:red}\\", u"p{color:red}"},
  };
  // Only the cleaned text is checked here; which pictures were routed is not compared.
  for (const Case& c : kCases) {
    RecordedPictures pictures;
    EXPECT_EQ(text::ToUtf8(CleanStyleSheet(c.sheet, pictures.Callback())), text::ToUtf8(c.kept))
        << text::ToUtf8(c.sheet);
  }
}

// Builds with no head and a recording callback. Entity-encoded tabs and newlines in a scheme still
// drop the link; media, plugin and link elements vanish with their addresses. Picture attributes
// are routed, and address attributes on a span are simply removed.
TEST(ViewTest, NothingLoadsFromElsewhere) {
  struct Case {
    const char16_t* body;
    std::vector<std::string> kept;
    std::vector<std::string> gone;
  };
  const Case kCases[] = {
      {u"<a href='                                                                      "
       u"javascript:alert(1)'>l</a>",
       {R"("t":"a")"},
       {"javascript", "href"}},
      {u"<a href='jav&#x09;ascript:x'>l</a><a href='java&#10;script:x'>m</a>", {}, {"href"}},
      {u"<p style='background:url(http://elsewhere/a.png)'>x</p>",
       {R"(background:url(\"/picture?s=S&n=0\"))"},
       {"elsewhere"}},
      {u"<video src=http://elsewhere/v.mp4 poster=http://elsewhere/p.png></video>",
       {},
       {"video", "poster", "elsewhere"}},
      {u"<audio src=http://elsewhere/a.ogg></audio><source src=http://elsewhere/s.ogg>"
       u"<track src=http://elsewhere/t.vtt>",
       {},
       {"audio", "source", "track", "elsewhere"}},
      {u"<input type=image src=http://elsewhere/i.png>",
       {R"(["src","/picture?s=S&n=0"])"},
       {"elsewhere"}},
      {u"<p background=http://elsewhere/bg.png>x</p>",
       {R"(["background","/picture?s=S&n=0"])"},
       {"elsewhere"}},
      {u"<object data=http://elsewhere/o></object><embed src=http://elsewhere/e>"
       u"<applet code=x codebase=http://elsewhere/></applet>",
       {},
       {"object", "embed", "applet", "elsewhere"}},
      {u"<svg><image href=http://elsewhere/s.png /><image xlink:href=http://elsewhere/x.png />"
       u"</svg>",
       {},
       {"href", "elsewhere"}},
      {u"<link rel=stylesheet href=http://elsewhere/s.css><bgsound src=http://elsewhere/b.wav>",
       {},
       {"link", "bgsound", "elsewhere"}},
      {u"<p>a</p><style>@import url(http://elsewhere/s.css); p{color:red}</style>",
       {R"("x":"p{color:red}")"},
       {"import", "elsewhere"}},
      {u"<img src=a.png srcset='http://elsewhere/b.png 2x' lowsrc=http://elsewhere/c.png>",
       {R"(["src","/picture?s=S&n=0"])"},
       {"srcset", "lowsrc", "elsewhere"}},
      {u"<a href=x.html ping=http://elsewhere/p target=_top>l</a>"
       u"<form action=http://elsewhere/f><button formaction=http://elsewhere/b>b</button></form>",
       {R"(["href","x.html"])"},
       {"ping", "target", "action", "elsewhere"}},
      {u"<span src=http://elsewhere/s.png href=http://elsewhere/h>x</span>",
       {R"("t":"span")"},
       {"elsewhere"}},
      // Elements outside the list show their content in a plain span.
      {u"<o:p onclick=x() style='color:red'>word</o:p><marquee>m</marquee>",
       {R"("t":"span","a":[["style","color:red"]])", R"("x":"word")", R"("x":"m")"},
       {"o:p", "marquee", "onclick"}},
  };
  // Each case gets a new recorder and component, so picture numbering starts at 0 every time.
  for (const Case& c : kCases) {
    RecordedPictures pictures;
    editing::EditingComponent component;
    component.DocumentHTML(u"<html><body>" + std::u16string(c.body) + u"</body></html>");
    ui::ThreadLoop().DiscardPosted();
    NodeIds ids;
    const auto dom = component.DOM();
    const std::string view =
        FullViewJson(BuildView(nullptr, *dom.body(), ids, pictures.Callback()));
    for (const std::string& kept : c.kept)
      EXPECT_NE(view.find(kept), std::string::npos) << kept << " in " << view;
    for (const std::string& gone : c.gone)
      EXPECT_EQ(view.find(gone), std::string::npos) << gone << " in " << view;
  }
}

// Style sheets in the head are cleaned like those in the body: the import is dropped and the
// background picture is routed as source 0.
TEST(ViewTest, HeadStyleSheetsAreCleanedLikeTheBodys) {
  editing::EditingComponent component;
  component.DocumentHTML(
      u"<html><head><style>@import url(http://elsewhere/h.css);"
      u"body{background:url(http://elsewhere/h.png)}</style></head><body>x</body></html>");
  ui::ThreadLoop().DiscardPosted();
  RecordedPictures pictures;
  NodeIds ids;
  const auto dom = component.DOM();
  const ViewTree view =
      BuildView(dom.document().head().get(), *dom.body(), ids, pictures.Callback());
  // view.head has one entry per head style sheet, here the single style element.
  ASSERT_EQ(view.head.size(), 1u);
  EXPECT_EQ(text::ToUtf8(view.head[0]), "body{background:url(\"/picture?s=S&n=0\")}");
  EXPECT_EQ(pictures.sources, std::vector<std::u16string>{u"http://elsewhere/h.png"});
}

// Two builds of an unchanged DOM sharing one NodeIds must be equal, ids included, while sibling
// nodes get distinct ids.
TEST(ViewTest, IdsStayWithTheirNodesAcrossBuilds) {
  editing::EditingComponent component;
  component.DocumentHTML(u"<body><p>one</p><p>two</p></body>");
  ui::ThreadLoop().DiscardPosted();
  NodeIds ids;
  const auto dom = component.DOM();
  const ViewTree first = BuildView(nullptr, *dom.body(), ids, Picture);
  const ViewTree second = BuildView(nullptr, *dom.body(), ids, Picture);
  EXPECT_EQ(first, second);
  ASSERT_EQ(first.children.size(), 2u);
  EXPECT_NE(first.children[0].id, first.children[1].id);
  // NodeOf maps a view id back to its DOM node; the raw pointers are compared through get(), so
  // the second paragraph's id must lead to the body's second child.
  EXPECT_EQ(ids.NodeOf(first.children[1].id).get(), dom.body()->childNodes()[1].get());
}

}  // namespace
}  // namespace quillet::web
