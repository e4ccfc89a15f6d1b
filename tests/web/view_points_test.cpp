// Portable places name the same spot in a view whatever its ids and wherever the spelling
// marks stand: a place taken in one view resolves in another view of the same document.
#include "web/view_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::web {
namespace {

NodeId nextId = 100;

ViewNode Text(std::u16string text) {
  ViewNode node;
  node.id = ++nextId;
  node.text = std::move(text);
  return node;
}

ViewNode Element(std::u16string tag, std::vector<ViewNode> children,
                 ViewAttributes attributes = {}) {
  ViewNode node;
  node.id = ++nextId;
  node.tag = std::move(tag);
  node.attributes = std::move(attributes);
  node.children = std::move(children);
  return node;
}

ViewNode Mark(std::u16string word) {
  return Element(u"span", {Text(std::move(word))},
                 {{u"id", u"ovMisspelled"}, {u"class", u"ovMisspelled"}});
}

// <p>one <b>two</b> thre wrod</p><p>x</p>, with the misspelled words marked or not.
ViewTree Document(bool marked) {
  ViewTree view;
  std::vector<ViewNode> first{Text(u"one "), Element(u"b", {Text(u"two")})};
  if (marked) {
    first.push_back(Text(u" "));
    first.push_back(Mark(u"thre"));
    first.push_back(Text(u" "));
    first.push_back(Mark(u"wrod"));
  } else {
    first.push_back(Text(u" thre wrod"));
  }
  view.children.push_back(Element(u"p", std::move(first)));
  view.children.push_back(Element(u"p", {Text(u"x")}));
  return view;
}

// The text of the node a resolved place names, and the offset in it.
std::pair<std::u16string, std::size_t> TextAt(const ViewTree& view,
                                              const std::pair<NodeId, std::size_t>& point) {
  std::vector<const ViewNode*> pending;
  for (const ViewNode& node : view.children)
    pending.push_back(&node);
  while (!pending.empty()) {
    const ViewNode* node = pending.back();
    pending.pop_back();
    if (node->id == point.first) return {node->IsText() ? node->text : node->tag, point.second};
    for (const ViewNode& child : node->children)
      pending.push_back(&child);
  }
  return {u"?", point.second};
}

TEST(ViewPointsTest, APlaceResolvesToTheSameSpotWithOrWithoutSpellingMarks) {
  const ViewTree plain = Document(false);
  const ViewTree marked = Document(true);
  const NodeId paragraph = plain.children[0].id;
  const NodeId bold = plain.children[0].children[1].id;
  const NodeId tail = plain.children[0].children[2].id;  // " thre wrod"
  struct Case {
    const char* name;
    NodeId id;
    std::size_t offset;
    std::u16string markedText;  // the node the place names in the marked view
    std::size_t markedOffset;
  };
  const Case cases[] = {
      {"inside the bold", plain.children[0].children[1].children[0].id, 2, u"two", 2},
      {"start of a misspelled word", tail, 1, u" ", 1},
      {"inside a misspelled word", tail, 3, u"thre", 2},
      {"inside the second word", tail, 8, u"wrod", 2},
      {"after the bold, as a child index", paragraph, 2, u" ", 0},
      {"before the bold", paragraph, 1, u"one ", 4},
      {"the paragraph's end", paragraph, 3, u"wrod", 4},
  };
  static_cast<void>(bold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto portable = PortableOf(plain, c.id, c.offset);
    ASSERT_TRUE(portable);
    const auto there = ResolvePortable(marked, *portable);
    ASSERT_TRUE(there);
    const auto [text, offset] = TextAt(marked, *there);
    EXPECT_EQ(text, c.markedText);
    EXPECT_EQ(offset, c.markedOffset);
    // And back: the marked view's place names the plain view's spot.
    const auto back = PortableOf(marked, there->first, there->second);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, portable->path);
    EXPECT_EQ(back->offset, portable->offset);
  }
}

TEST(ViewPointsTest, PlacesThatLeadNowhereAreRefused) {
  const ViewTree view = Document(false);
  EXPECT_FALSE(ResolvePortable(view, PortablePoint{{5}, 0}));
  EXPECT_FALSE(ResolvePortable(view, PortablePoint{{0, 0, 0}, 0}));
  EXPECT_FALSE(PortableOf(view, 99999, 0));
  // An offset past the end stops at the element's end.
  const auto end = ResolvePortable(view, PortablePoint{{1}, 40});
  ASSERT_TRUE(end);
  EXPECT_EQ(end->first, view.children[1].id);
  EXPECT_EQ(end->second, 1u);
  for (const char* text : {R"({"path":[-1],"offset":0})", R"({"path":"0","offset":0})",
                           R"({"path":[0],"offset":-2})", R"([1,2])"}) {
    const auto value = json::Parse(text);
    ASSERT_TRUE(value);
    EXPECT_FALSE(PortablePointOf(*value)) << text;
  }
}

TEST(ViewPointsTest, ABlockPlaceCountsCharactersWhateverFormattingWrapsThem) {
  // <p>lis<b> floor</b>Second</p>: the page showed " floor" as plain text and counted
  // 3 + 6 characters before "Second"; the server wrapped it in bold.
  ViewTree view;
  view.children.push_back(Element(
      u"p", {Text(u"lis"), Element(u"b", {Text(u" floor")}), Text(u"Second"), Mark(u"wrod")}));
  view.children.push_back(Element(u"p", {Text(u"x")}));
  const ViewNode& p = view.children[0];
  struct Case {
    std::vector<std::size_t> path;
    std::size_t chars;
    NodeId id;
    std::size_t offset;
  };
  const Case cases[] = {
      {{0}, 9, p.children[1].children[0].id, 6},   // where two texts meet: the first's end
      {{0}, 11, p.children[2].id, 2},              // inside "Second"
      {{0}, 17, p.children[3].children[0].id, 2},  // inside a spelling mark's word
      {{0, 0}, 2, p.children[1].children[0].id, 2},
      {{0}, 99, p.id, 4},  // past the end: the element's end
      {{1}, 1, view.children[1].children[0].id, 1},
  };
  for (const Case& c : cases) {
    const auto found = ResolveBlockPoint(view, BlockPoint{c.path, c.chars});
    ASSERT_TRUE(found) << c.chars;
    EXPECT_EQ(found->first, c.id) << c.chars;
    EXPECT_EQ(found->second, c.offset) << c.chars;
  }
  EXPECT_FALSE(ResolveBlockPoint(view, BlockPoint{{2}, 0}));
  const auto value = json::Parse(R"({"path":[0],"chars":-1})");
  ASSERT_TRUE(value);
  EXPECT_FALSE(BlockPointOf(*value));
}

}  // namespace
}  // namespace quillet::web
