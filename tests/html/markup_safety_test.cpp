// Text that stands for markup (escaped tags, scripts and comments in attribute values and in
// text) goes through the whole road, in and out, in every output mode, and comes back as
// the same elements with the same attributes: no pass acts inside a value, and no address
// is joined to the program's own folder where it does not stand as an address.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/filter_html.h"
#include "html/output_pipeline.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

// The base of an application window: the program's folder.
constexpr std::u16string_view kProgramFolder = u"file:///opt/quillet/lib/";

// One element as a reader sees it: its name and its attributes, sorted.
struct ElementView {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  auto operator<=>(const ElementView&) const = default;
};

void Collect(const engine::Element& parent, std::vector<ElementView>& out) {
  for (const auto& node : parent.childNodes()) {
    if (node->isText()) continue;
    const auto& e = static_cast<const engine::Element&>(*node);
    if (e.isMarkup() || e.isStrayEndTag()) continue;
    ElementView view{text::ToLower(e.TagName()), {}};
    for (const auto& a : e.attributes())
      view.attributes.emplace_back(text::ToLower(a.name), a.value);
    std::ranges::sort(view.attributes);
    out.push_back(std::move(view));
    Collect(e, out);
  }
}

// The body's elements in document order, as the engine reads html.
std::vector<ElementView> Elements(std::u16string_view html) {
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(html) + u"</BODY></HTML>");
  std::vector<ElementView> out;
  Collect(*doc.body(), out);
  return out;
}

// The control's road: the incoming filter, the editing surface's document, the outgoing
// pipeline, with the program's folder as the base both ways.
std::u16string RoundTrip(std::u16string html, std::u16string_view mode) {
  FilterIncomingHtml(html, kProgramFolder);
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY>" + html + u"</BODY></HTML>");
  OutgoingOptions options;
  options.mode = std::u16string(mode);
  std::u16string face;
  return PrepareOutgoingHtml(*doc.body(), options, face, kProgramFolder, {}, nullptr);
}

std::size_t Scripts(const std::vector<ElementView>& elements) {
  return std::ranges::count(elements, std::u16string(u"script"), &ElementView::name);
}

TEST(MarkupInValues, StaysTextThroughEveryMode) {
  const std::u16string_view cases[] = {
      u"<P title=\"&lt;DIV id=&quot;x&quot;&gt;&lt;script&gt;top.pwned=1&lt;/script&gt;\">"
      u"Title</P>",
      u"<IMG alt=\"a &quot;q&quot; &lt;b&gt;\" src=\"x.gif\">",
      u"<IMG alt='it&#39;s &gt; <script>x</script>' src=x.gif title=\"<IMG src=y.gif>\">",
      u"<P title='&lt;!-- c --&gt;' class=\"a&gt;b\">c &lt;!-- d --&gt;</P>",
      u"<P title=\"<!-- <script>x</script> -->\">t</P>",
      u"<A href=\"x.html?a=1&amp;b=&lt;script&gt;\">l</A>",
      u"<A href='&quot;&gt;&lt;script&gt;x&lt;/script&gt;' title=\"a'b\">l</A>",
      u"<P style=\"font-family: &quot;&lt;/style&gt;&quot;\">s</P>",
      u"<P style='color: red; background: url(\"&lt;x&gt;\")'>s</P>",
      u"<P title=\"&lt;DIV id=&quot;Safe Tag&quot;&gt;&amp;nbsp;&lt;COMMENT&gt;\">x</P>"
      u"<P title=\"&lt;/COMMENT&gt;&lt;/DIV&gt;\">y</P>",
      u"<P title=\"&lt;FONT face=x&gt;&lt;/P&gt;&lt;P&gt;&lt;/P&gt;\">a</P>",
      u"<P>&lt;script&gt;alert(1)&lt;/script&gt; &lt;img src=x onerror=y&gt; &amp;lt;</P>",
      u"<DIV title=\"&lt;o:p&gt;&lt;/o:p&gt; class=MsoNormal\">d</DIV>",
      u"<P title=\"a > b\" lang=en>t<IMG src=\"p q.gif\" alt=\"&lt;TD background=t.gif&gt;\"></P>",
  };
  for (const std::u16string_view mode : {u"minimal", u"clean-html", u"xhtml"}) {
    for (const std::u16string_view input : cases) {
      const std::u16string output = RoundTrip(std::u16string(input), mode);
      const auto expected = Elements(input);
      const auto written = Elements(output);
      const std::string context =
          text::ToUtf8(mode) + ": " + text::ToUtf8(input) + "\n-> " + text::ToUtf8(output);
      EXPECT_EQ(written, expected) << context;
      EXPECT_EQ(Scripts(written), Scripts(expected)) << context;
      EXPECT_EQ(output.find(u"file:"), std::u16string::npos) << context;
    }
  }
}

// Tags written inside raw text or a comment are text: no address there is rebased, so the
// document never receives the program's folder.
TEST(MarkupInValues, AddressesOnlyWhereTheyStand) {
  const std::u16string_view cases[] = {
      u"<TEXTAREA><IMG src=x.gif></TEXTAREA>",
      u"<!-- <IMG src=\"x.gif\"> --><P>a</P>",
      u"<P title=\"<IMG src=x.gif>\">t</P>",
      u"<IMG alt=\"a>b\"\nsrc=\"x.gif\">",
  };
  for (const std::u16string_view mode : {u"minimal", u"clean-html", u"xhtml"}) {
    for (const std::u16string_view input : cases) {
      const std::u16string output = RoundTrip(std::u16string(input), mode);
      EXPECT_EQ(output.find(u"file:"), std::u16string::npos)
          << text::ToUtf8(mode) << ": " << text::ToUtf8(input) << "\n-> " << text::ToUtf8(output);
    }
  }
}

// The picture's address is joined to the base on the way in, where it stands as an address.
TEST(MarkupInValues, PictureAddressIsRebasedInTheTag) {
  std::u16string html = u"<IMG alt=\"a &gt; <b>\" src=\"x.gif\">";
  FilterIncomingHtml(html, kProgramFolder);
  EXPECT_EQ(html, u"<IMG alt=\"a &gt; <b>\" src=\"file:///opt/quillet/lib/x.gif\">");
}

}  // namespace
}  // namespace quillet::html
