// The splices the page applies: after any edit, applying them to the view the page had
// gives exactly the new view, and typing in a long document sends only what changed.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "platform/editing/commands.h"
#include "platform/editing/editing_component.h"
#include "platform/editing/position.h"
#include "platform/ui/event_loop.h"
#include "web/view_patch.h"
#include "web/view_reconcile.h"
#include "web/view_tree.h"

namespace quillet::web {
namespace {

// The calling thread's processor time: on a busy machine, what the work itself took.
double ThreadMilliseconds() {
  // CLOCK_THREAD_CPUTIME_ID counts only this thread's processor time, so time spent waiting behind
  // other processes is left out; the seconds and nanoseconds are both turned into milliseconds
  // before they are added.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Passes picture sources through unchanged, so a view holds them as written and two builds of the
// same document compare equal.
std::u16string NoPicture(std::u16string_view source) {
  return std::u16string(source);
}

// The component's document, the server's view of it and the page's copy.
class ViewFixture {
 public:
  // The load can post tasks to the thread's loop, and they are dropped here before the first
  // build. The page's copy starts as an exact copy of the view, which is what Update's first
  // equality check relies on.
  explicit ViewFixture(std::u16string_view html) {
    component_.DocumentHTML(html);
    ui::ThreadLoop().DiscardPosted();
    view_ = Build();
    page_ = view_;
  }

  editing::EditingComponent& Component() { return component_; }

  // Shares ids_ with the reconciled view, so nodes that did not change keep their ids and the
  // comparison with a fresh build in Update can succeed.
  ViewTree Build() {
    const auto dom = component_.DOM();
    return BuildView(nullptr, *dom.body(), ids_, NoPicture);
  }
  const ViewTree& View() const { return view_; }
  double reconcileMs = 0;  // the processor time the last update took on the server's side

  // Brings the view up to date and applies the splices to the page's copy: the copy must
  // be the view, and the view what a fresh build gives. Answers the splices.
  std::vector<Splice> Update() {
    // Only Reconcile is timed; Apply and the tree comparisons after it are not counted in
    // reconcileMs.
    const double started = ThreadMilliseconds();
    auto splices = Reconcile(view_, *component_.DOM().body(), ids_, NoPicture);
    reconcileMs = ThreadMilliseconds() - started;
    // Apply answers false when a splice does not fit the page's copy. EXPECT records the failure
    // but still lets the splices be returned to the caller.
    EXPECT_TRUE(Apply(page_, splices));
    EXPECT_EQ(page_, view_);
    // A fresh build with the same ids must equal the reconciled view, ids included, so reconciling
    // leaves exactly what a full rebuild would.
    EXPECT_EQ(view_, Build());
    return splices;
  }

 private:
  editing::EditingComponent component_;
  NodeIds ids_;
  ViewTree view_;
  ViewTree page_;
};

// Walks every node depth first. The insert sits left of &&, so it runs even after a duplicate has
// been seen; once unique is false, it stays false.
void CollectIds(const std::vector<ViewNode>& nodes, std::unordered_set<NodeId>& ids, bool& unique) {
  for (const ViewNode& node : nodes) {
    unique = ids.insert(node.id).second && unique;
    CollectIds(node.children, ids, unique);
  }
}

// The text nodes of the body with their lengths, for picking random places.
std::vector<std::pair<engine::NodePtr, std::size_t>> TextNodes(const engine::Element& root) {
  // Depth first in document order; lengths are data().size(), in UTF-16 code units, which matches
  // the offsets the boundaries below use.
  std::vector<std::pair<engine::NodePtr, std::size_t>> out;
  for (const engine::NodePtr& child : root.childNodes()) {
    if (const engine::Text* text = child->asText()) out.emplace_back(child, text->data().size());
    if (const engine::Element* element = child->asElement()) {
      auto below = TextNodes(*element);
      out.insert(out.end(), below.begin(), below.end());
    }
  }
  return out;
}

// The first text node whose text is what.
engine::NodePtr TextNode(const engine::Element& root, std::u16string_view what) {
  // Answers null when no text node matches, and every caller asserts against that.
  for (const auto& [node, length] : TextNodes(root)) {
    const engine::Text* text = node->asText();
    if (text != nullptr && text->data() == what) return node;
  }
  return nullptr;
}

TEST(SpliceTest, RandomEditsArePatchedExactly) {
  // Fixed seeds make each run repeatable, and SCOPED_TRACE names the seed in any failure.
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
        // Offsets run from 0 to the length inclusive, so a boundary can also sit at the very end
        // of a text.
        const auto& [a, lengthA] = texts[random() % texts.size()];
        const auto& [b, lengthB] = texts[random() % texts.size()];
        editing::Boundary start{a, random() % (lengthA + 1)};
        editing::Boundary end{b, random() % (lengthB + 1)};
        // Ordering keeps start before end; then one step in three collapses the range to a caret.
        if (editing::CompareBoundaries(start, end) > 0) std::swap(start, end);
        if (random() % 3 == 0) end = start;
        component.SelectRange(start, end);
      }
      // Eight outcomes with typing on two of them, so typing comes up about a quarter of the time
      // and each other action about an eighth.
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
          // A command runs only when its status is at least 3. Otherwise the step changes nothing
          // but the selection, which must still reconcile to no mismatch.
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
      // Drops the tasks the edit posted to the thread's loop before the view is reconciled.
      ui::ThreadLoop().DiscardPosted();
      fixture.Update();
      // Stops at the first failure: later steps would start from a diverged page copy and pile up
      // follow-on errors.
      if (::testing::Test::HasFailure()) return;
    }
    std::unordered_set<NodeId> ids;
    bool unique = true;
    // After all steps, a fresh build with the shared ids must not give any two nodes the same id.
    CollectIds(fixture.Build().children, ids, unique);
    EXPECT_TRUE(unique);
  }
}

TEST(SpliceTest, OnlyTheChangedTextIsSentAndItComesWithANewId) {
  ViewFixture fixture(u"<body><p>one <b>two</b> three</p><p>four</p></body>");
  auto& component = fixture.Component();
  // children[0] is the first paragraph, its children[1] the b element, and that element's only
  // child the text "two". Its id is recorded before the edit.
  const ViewNode& two = fixture.View().children[0].children[1].children[0];
  const NodeId oldId = two.id;
  const engine::NodePtr text = TextNode(*component.DOM().body(), u"two");
  ASSERT_NE(text, nullptr);
  // A caret at offset 3 is the end of "two", so typing "!" makes it "two!".
  component.SelectRange({text, 3}, {text, 3});
  component.TypeText(u"!");
  ui::ThreadLoop().DiscardPosted();
  const auto splices = fixture.Update();
  // Only the b element's single text child changes, so there is one splice under b: start 0,
  // remove 1, insert one text node. Because the text changed, that node gets a fresh id.
  ASSERT_EQ(splices.size(), 1u);
  EXPECT_EQ(splices[0].parent, fixture.View().children[0].children[1].id);
  EXPECT_EQ(splices[0].start, 0u);
  EXPECT_EQ(splices[0].remove, 1u);
  ASSERT_EQ(splices[0].insert.size(), 1u);
  EXPECT_EQ(splices[0].insert[0].text, u"two!");
  EXPECT_NE(splices[0].insert[0].id, oldId);
  // Reconciling again with no edit in between must produce no splices.
  EXPECT_TRUE(fixture.Update().empty()) << "nothing changed, nothing sent";
}

TEST(SpliceTest, SplicesThatDoNotFitAreRefused) {
  // The page holds one paragraph with id 10 directly under the body.
  ViewTree page;
  ViewNode p;
  p.id = 10;
  p.tag = u"p";
  page.children = {p};
  // Parent 99 does not exist, start 1 lies past the paragraph's zero children, and removing 2
  // exceeds the body's single child. Inserting at 1, the end of the body's children, fits.
  EXPECT_FALSE(Apply(page, {Splice{99, 0, 0, {}}}));
  EXPECT_FALSE(Apply(page, {Splice{10, 1, 0, {}}}));
  EXPECT_FALSE(Apply(page, {Splice{kBodyId, 0, 2, {}}}));
  EXPECT_TRUE(Apply(page, {Splice{kBodyId, 1, 0, {p}}}));
  EXPECT_EQ(page.children.size(), 2u);
}

TEST(SpliceTest, TypingInALongDocumentSendsOneParagraphQuickly) {
  // Builds 1000 paragraphs of about a hundred characters each. The assertion below makes sure the
  // document really exceeds 90000 UTF-16 units.
  std::u16string html = u"<body>";
  for (int i = 0; i < 1000; ++i) {
    const std::string number = std::to_string(i);
    html += u"<p>Paragraph number " + std::u16string(number.begin(), number.end()) +
            u" with <b>some bold</b> text and more words to make it about a hundred.</p>";
  }
  html += u"</body>";
  ASSERT_GT(html.size(), 90000u);
  ViewFixture fixture(html);
  auto& component = fixture.Component();
  // Paragraph 500's first text node is the part before its bold, so the caret at offset 3 sits in
  // the middle of the document.
  const engine::NodePtr text = TextNode(*component.DOM().body(), u"Paragraph number 500 with ");
  ASSERT_NE(text, nullptr);
  component.SelectRange({text, 3}, {text, 3});

  std::vector<double> times;
  // Each of the 15 keys must yield one splice whose JSON stays under 500 bytes, so only the edited
  // paragraph's text is sent and not the document.
  for (int key = 0; key < 15; ++key) {
    component.TypeText(u"k");
    ui::ThreadLoop().DiscardPosted();
    const auto splices = fixture.Update();
    times.push_back(fixture.reconcileMs);
    ASSERT_EQ(splices.size(), 1u);
    EXPECT_LT(SpliceJson(splices).size(), 500u) << SpliceJson(splices);
  }
  // After sorting, times[7] of the 15 is the median and back() the worst.
  std::sort(times.begin(), times.end());
  std::printf(
      "view update per key on a %zu KB document: median %.2f ms, worst %.2f ms (processor time)\n",
      html.size() / 1024, times[times.size() / 2], times.back());
  // Well under 10 ms, also in debug and sanitizer builds (a release build takes about a
  // tenth of a millisecond).
  EXPECT_LT(times[times.size() / 2], 10.0);
}

}  // namespace
}  // namespace quillet::web
