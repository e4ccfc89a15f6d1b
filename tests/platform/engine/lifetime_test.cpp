// References held by callers outlive the document's hold on a node; deep trees are
// parsed, written and destroyed without recursion.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"

namespace quillet::engine {
namespace {

// Replacing the body's content takes p out of the tree, but the held pointers keep p and its
// subtree alive and readable.
TEST(Lifetime, ReferenceSurvivesContentReplacement) {
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, u"<p id=a>one <b>two</b></p>");
  const auto p = body->Children().item(0);
  const auto b = p->Children().item(0);
  body->setInnerHTML(u"<p>other</p>");
  EXPECT_TRUE(p->detached());
  EXPECT_EQ(p->parentElement(), nullptr);
  EXPECT_EQ(b->parentElement(), p);  // the detached subtree keeps its shape
  EXPECT_EQ(p->outerHTML(), u"<P id=a>one <B>two</B></P>");
  // An outer write replaces the element inside its parent, so with no parent it reports Detached,
  // while writing p's own content still succeeds.
  EXPECT_EQ(p->setOuterHTML(u"x").status, EditStatus::Detached);
  EXPECT_EQ(p->setInnerHTML(u"still editable"), EditStatus::Ok);
  // b still has p as its parent, yet it reports detached because its ancestor p is out of the
  // tree.
  EXPECT_TRUE(b->detached());
}

// The Document is destroyed at the end of the inner scope while kept and keptChild still hold the
// DIV and the I.
TEST(Lifetime, ReferenceSurvivesTheDocument) {
  ElementPtr kept;
  ElementPtr keptChild;
  {
    Document doc;
    doc.setDocumentHTML(u"<body><div><span>x</span><i>y</i></div></body>");
    kept = doc.body()->Children().item(0);
    keptChild = kept->Children().item(1);
  }
  EXPECT_TRUE(kept->detached());
  EXPECT_EQ(kept->innerHTML(), u"<SPAN>x</SPAN><I>y</I>");
  EXPECT_EQ(keptChild->parentElement(), kept);
  // Dropping the last reference to the DIV destroys it, leaving keptChild alone but still
  // readable.
  kept.reset();
  EXPECT_TRUE(keptChild->detached());  // its parent is gone
  EXPECT_EQ(keptChild->outerHTML(), u"<I>y</I>");
}

TEST(Lifetime, MovingANodeDetachesItFromItsOldParent) {
  auto a = CreateElement(u"div");
  auto b = CreateElement(u"div");
  auto child = CreateElement(u"span");
  a->appendChild(child);
  // Appending a node that already has a parent moves it, so a loses its only child.
  b->appendChild(child);
  EXPECT_FALSE(a->hasChildNodes());
  EXPECT_EQ(child->parentElement(), b);
  child->remove();
  EXPECT_TRUE(child->detached());
  child->remove();  // a second removal does nothing
  EXPECT_FALSE(b->hasChildNodes());

  // No cycles: an element cannot take itself or an ancestor.
  a->appendChild(b);
  b->appendChild(child);
  EXPECT_FALSE(child->appendChild(a));
  EXPECT_FALSE(b->insertChildAt(0, b));
  EXPECT_FALSE(child->insertBefore(b, nullptr));
  // Only the inner DIV, written inside another element, gets the leading CRLF, while the outer
  // DIV's own outerHTML starts with its tag.
  EXPECT_EQ(a->outerHTML(), u"<DIV>\r\n<DIV><SPAN></SPAN></DIV></DIV>");
}

// Concatenates piece the given number of times, and zero or negative counts give an empty string.
std::u16string Repeat(std::u16string_view piece, int times) {
  std::u16string s;
  for (int i = 0; i < times; ++i)
    s += piece;
  return s;
}

// A hundred thousand unclosed start tags nest that deep, and the parse, both serializations,
// innerText and teardown must all finish for a block tag, an inline tag with an attribute and a
// prefixed unknown tag.
TEST(Lifetime, DeeplyNestedUnclosedTags) {
  constexpr int kDepth = 100000;
  for (std::u16string_view tag : {u"<div>", u"<font size=2>", u"<o:p>"}) {
    const std::u16string html = Repeat(tag, kDepth) + u"x";
    Document doc;
    doc.setDocumentHTML(html);
    const std::u16string out = doc.body()->innerHTML();
    auto again = CreateElement(TagId::BODY);
    ASSERT_EQ(again->setInnerHTML(out), EditStatus::Ok);
    EXPECT_EQ(again->innerHTML(), out);
    // All() lists every descendant element, so the nesting yields exactly kDepth entries and
    // item(kDepth - 1) is the deepest.
    EXPECT_EQ(doc.body()->All().length(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(doc.body()->innerText(), u"x");
    // The innermost element keeps its ancestors alive only through the document.
    const auto innermost = doc.body()->All().item(kDepth - 1);
    // Loading an empty document releases the chain above innermost, so its ancestors are destroyed
    // while it alone stays held.
    doc.setDocumentHTML(u"");
    EXPECT_TRUE(innermost->detached());
  }
}

// Fifty thousand matched SPAN/B pairs are followed by a thousand </i> with no open I, and each
// stray end tag stays a node that is written back in place.
TEST(Lifetime, DeeplyNestedClosedTagsAndStrayEnds) {
  constexpr int kDepth = 50000;
  const std::u16string html =
      Repeat(u"<span><b>", kDepth) + u"x" + Repeat(u"</b></span>", kDepth) + Repeat(u"</i>", 1000);
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, html);
  EXPECT_EQ(body->innerHTML(), Repeat(u"<SPAN><B>", kDepth) + u"x" +
                                   Repeat(u"</B></SPAN>", kDepth) + Repeat(u"</I>", 1000));
}

}  // namespace
}  // namespace quillet::engine
