// The view of a document as the page gets it: what shows, what is cleaned away, and the
// ids that stay with their nodes.
#include <gtest/gtest.h>

#include <string>

#include "platform/editing/editing_component.h"
#include "platform/ui/event_loop.h"
#include "web/view_patch.h"
#include "web/view_sanitize.h"
#include "web/view_tree.h"

namespace quillet::web {
namespace {

std::u16string Picture(std::u16string_view source) {
  return u"/picture?n=" + std::u16string(source);
}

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
  for (const Case& c : kCases) {
    const std::string view = ViewOf(c.body);
    for (const std::string& kept : c.kept)
      EXPECT_NE(view.find(kept), std::string::npos) << kept << " in " << view;
    for (const std::string& gone : c.gone)
      EXPECT_EQ(view.find(gone), std::string::npos) << gone << " in " << view;
  }
}

TEST(ViewTest, HeadStyleSheetsComeWithoutScripts) {
  const std::string view = ViewOf(u"<p>x</p>");
  EXPECT_NE(view.find(R"("head":["p{color:red}"])"), std::string::npos) << view;
  EXPECT_EQ(view.find("bad()"), std::string::npos);
}

TEST(ViewTest, ScriptAddressesAreRecognizedAsBrowsersReadThem) {
  struct Case {
    const char16_t* value;
    bool script;
  };
  const Case kCases[] = {
      {u"javascript:x", true},          {u"  JAVASCRIPT:x", true}, {u"java\nscript:x", true},
      {u"\x01javascript:x", true},      {u"vbscript:x", true},     {u"data:image/png,x", true},
      {u"http://a/javascript:", false}, {u"page.html", false},     {u"#top", false},
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(IsScriptAddress(kCases[i].value), kCases[i].script) << "case " << i;
}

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
  EXPECT_EQ(ids.NodeOf(first.children[1].id).get(), dom.body()->childNodes()[1].get());
}

}  // namespace
}  // namespace quillet::web
