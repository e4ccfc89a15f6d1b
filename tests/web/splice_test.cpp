// The splices the page applies: after any edit, applying them to the view the page had
// gives exactly the new view, and typing in a long document sends only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "platform/editing/commands.h"
#include "platform/editing/editing_component.h"
#include "platform/editing/position.h"
#include "platform/ui/event_loop.h"
#include "web/view_patch.h"
#include "web/view_tree.h"

namespace quillet::web {
namespace {

std::u16string NoPicture(std::u16string_view source) {
  return std::u16string(source);
}

// The component's document and the view the page holds of it.
class ViewFixture {
 public:
  explicit ViewFixture(std::u16string_view html) {
    component_.DocumentHTML(html);
    ui::ThreadLoop().DiscardPosted();
    page_ = Build();
  }

  editing::EditingComponent& Component() { return component_; }

  ViewTree Build() {
    const auto dom = component_.DOM();
    return BuildView(nullptr, *dom.body(), ids_, NoPicture);
  }

  // Builds the new view, diffs it against the last, applies the splices to the page's copy
  // and answers the splices.
  std::vector<Splice> Update() {
    ViewTree now = Build();
    const ViewTree old = page_;
    auto splices =
        Diff(old, now, [this](const ViewNode& node) { return ids_.Renew(*node.source); });
    EXPECT_TRUE(Apply(page_, splices));
    EXPECT_EQ(page_, now);
    return splices;
  }

 private:
  editing::EditingComponent component_;
  NodeIds ids_;
  ViewTree page_;
};

void CollectIds(const std::vector<ViewNode>& nodes, std::unordered_set<NodeId>& ids, bool& unique) {
  for (const ViewNode& node : nodes) {
    unique = ids.insert(node.id).second && unique;
    CollectIds(node.children, ids, unique);
  }
}

// The text nodes of the body, for picking random places.
std::vector<engine::NodePtr> TextNodes(const engine::Element& root) {
  std::vector<engine::NodePtr> out;
  for (const engine::NodePtr& child : root.childNodes()) {
    if (child->isText()) out.push_back(child);
    if (const engine::Element* element = child->asElement()) {
      auto below = TextNodes(*element);
      out.insert(out.end(), below.begin(), below.end());
    }
  }
  return out;
}

TEST(SpliceTest, RandomEditsArePatchedExactly) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    ViewFixture fixture(
        u"<body><p>alpha <b>beta</b> gamma</p><ul><li>one</li><li>two <i>three</i></li></ul>"
        u"<table><tr><td>c1</td><td>c2</td></tr></table><p>delta epsilon</p></body>");
    auto& component = fixture.Component();
    for (int step = 0; step < 60; ++step) {
      const auto texts = TextNodes(*component.DOM().body());
      if (!texts.empty()) {
        const engine::NodePtr& a = texts[random() % texts.size()];
        const engine::NodePtr& b = texts[random() % texts.size()];
        const std::size_t offA = random() % (a->asText()->data().size() + 1);
        const std::size_t offB = random() % (b->asText()->data().size() + 1);
        editing::Boundary start{a, offA};
        editing::Boundary end{b, offB};
        if (editing::CompareBoundaries(start, end) > 0) std::swap(start, end);
        if (random() % 3 == 0) end = start;
        component.SelectRange(start, end);
      }
      switch (random() % 8) {
        case 0:
        case 1:
          component.TypeText(u"word ");
          break;
        case 2:
          component.PressEnter();
          break;
        case 3:
          component.PressBackspace();
          break;
        case 4:
          component.PressDelete();
          break;
        case 5:
          if (component.QueryStatus(editing::DECMD_BOLD) >= 3)
            component.ExecCommand(editing::DECMD_BOLD);
          break;
        case 6:
          if (component.QueryStatus(editing::DECMD_UNDO) >= 3)
            component.ExecCommand(editing::DECMD_UNDO);
          break;
        default:
          if (component.QueryStatus(editing::DECMD_ORDERLIST) >= 3)
            component.ExecCommand(editing::DECMD_ORDERLIST);
          break;
      }
      ui::ThreadLoop().DiscardPosted();
      fixture.Update();
      if (::testing::Test::HasFailure()) return;
    }
    std::unordered_set<NodeId> ids;
    bool unique = true;
    CollectIds(fixture.Build().children, ids, unique);
    EXPECT_TRUE(unique);
  }
}

TEST(SpliceTest, ChangedRunsAreSplicedAndKeptEndsCompared) {
  const auto node = [](NodeId id, std::u16string text) {
    ViewNode n;
    n.id = id;
    n.text = std::move(text);
    return n;
  };
  ViewNode p;
  p.id = 10;
  p.tag = u"p";
  p.children = {node(1, u"a"), node(2, u"b"), node(3, u"c")};
  ViewTree old;
  old.children = {p};
  ViewTree now = old;
  now.children[0].children = {node(1, u"a"), node(4, u"x"), node(3, u"c!")};
  const auto splices = Diff(old, now, nullptr);
  ASSERT_EQ(splices.size(), 2u);
  EXPECT_EQ(splices[0], (Splice{10, 1, 1, {node(4, u"x")}}));
  EXPECT_EQ(splices[1], (Splice{10, 2, 1, {node(3, u"c!")}}));
  ViewTree page = old;
  ASSERT_TRUE(Apply(page, splices));
  EXPECT_EQ(page, now);
  EXPECT_FALSE(Apply(page, {Splice{99, 0, 0, {}}}));
  EXPECT_FALSE(Apply(page, {Splice{10, 2, 5, {}}}));
}

TEST(SpliceTest, TypingInALongDocumentSendsOneParagraphQuickly) {
  std::u16string html = u"<body>";
  for (int i = 0; i < 1000; ++i) {
    html += u"<p>Paragraph number " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
            u" with <b>some bold</b> text and more words to make it about a hundred.</p>";
  }
  html += u"</body>";
  ASSERT_GT(html.size(), 90000u);
  ViewFixture fixture(html);
  auto& component = fixture.Component();
  const auto body = component.DOM().body();
  const engine::NodePtr paragraph = body->childNodes()[500];
  const engine::NodePtr text = paragraph->asElement()->childNodes()[0];
  component.SelectRange({text, 3}, {text, 3});

  std::vector<double> times;
  for (int key = 0; key < 15; ++key) {
    component.TypeText(u"k");
    ui::ThreadLoop().DiscardPosted();
    const auto started = std::chrono::steady_clock::now();
    const auto splices = fixture.Update();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
    ASSERT_EQ(splices.size(), 1u);
    EXPECT_LT(SpliceJson(splices).size(), 500u) << SpliceJson(splices);
  }
  std::sort(times.begin(), times.end());
  std::printf("view update per key on a %zu KB document: median %.2f ms, worst %.2f ms\n",
              html.size() / 1024, times[times.size() / 2], times.back());
  // Generous for debug and sanitizer builds; a release build takes a few milliseconds.
  EXPECT_LT(times[times.size() / 2], 250.0);
}

}  // namespace
}  // namespace quillet::web
