/*
 * Tests how attributes are written as HTML and XHTML, and how an attribute collection parses
 * attribute text, looks attributes up, shares them between copies, intersects with another
 * collection and reads from and writes back to engine elements. Most checks go through DebugText,
 * which writes each attribute as name(value) plus a space, with a valueless attribute shown as
 * True. Lookup by name ignores case; a name repeated in parsed text replaces the earlier entry and
 * moves to the end, while Add with a key already present is ignored.
 */
#include "html/attribute_collection.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/collection.h"
#include "platform/engine/node.h"
#include "platform/engine/parser.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

// The third constructor argument says whether the attribute has an HTML value: false writes the
// bare name in HTML and a lowercase name="name" in XHTML.
TEST(CAttribute, WritesHtmlAndXhtml) {
  struct Case {
    CAttribute attribute;
    std::u16string html, xhtml;
  };
  // An empty value or an empty name writes nothing; a bare "&" becomes "&amp;" while an existing
  // "&amp;" stays as it is.
  const Case cases[] = {
      {{u"WIDTH", u"100", true}, u" width=\"100\"", u" width=\"100\""},
      {{u"NOWRAP", u"True", false}, u" NOWRAP", u" nowrap=\"nowrap\""},
      {{u"alt", u"", true}, u"", u""},
      {{u"", u"x", true}, u"", u""},
      {{u"href", u"a.asp?x=1&amp;y=2&z", true},
       u" href=\"a.asp?x=1&amp;y=2&amp;z\"",
       u" href=\"a.asp?x=1&amp;y=2&amp;z\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.attribute.toHtml(), c.html);
    EXPECT_EQ(c.attribute.toXhtml(), c.xhtml);
  }
}

// Parsing accepts unquoted, valueless and quoted values and keeps each name's case; NOWRAP has no
// HTML value and is still found as "nowrap".
TEST(CAttributeCollection, ParsesAttributeText) {
  CAttributeCollection attributes;
  attributes.AddFromHtml(u"width=100 NOWRAP class=\"a b\"");
  ASSERT_EQ(attributes.Count(), 3u);
  EXPECT_EQ(attributes.DebugText(), u"width(100) NOWRAP(True) class(a b) ");
  EXPECT_TRUE(attributes.Item(0)->HasHtmlValue());
  EXPECT_FALSE(attributes.Item(u"nowrap")->HasHtmlValue());
  EXPECT_EQ(attributes.toHtml(), u" width=\"100\" NOWRAP class=\"a b\"");
  EXPECT_EQ(attributes.toXhtml(), u" width=\"100\" nowrap=\"nowrap\" class=\"a b\"");
}

TEST(CAttributeCollection, ParsingEdgeCases) {
  // Spaces around "=" and leading spaces are skipped, a trailing "/" stays in an unquoted value,
  // and an empty quoted value stays as an empty value.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"WIDTH=1 width=2", u"width(2) "},  // the repeat replaces and moves last
      {u"a=1 b=2 A=3", u"b(2) A(3) "},    {u"align = left valign=top", u"align(left) valign(top) "},
      {u"  checked", u"checked(True) "},  {u"src=a.gif/", u"src(a.gif/) "},
      {u"alt=\"\"", u"alt() "},
  };
  for (const auto& [input, expected] : cases) {
    CAttributeCollection attributes;
    attributes.AddFromHtml(input);
    EXPECT_EQ(attributes.DebugText(), expected) << std::string(input.begin(), input.end());
  }
}

// Null attributes and keys already present are ignored; Item returns null for an unknown name or
// an index past the end, while Remove throws AttributeNotFound.
TEST(CAttributeCollection, KeysAndSharing) {
  CAttributeCollection first;
  auto align = std::make_shared<CAttribute>(u"align", u"left", true);
  first.Add(align, u"ALIGN");
  first.Add(std::make_shared<CAttribute>(u"align", u"right", true), u"align");  // ignored
  first.Add(nullptr, u"x");
  EXPECT_EQ(first.Count(), 1u);
  EXPECT_EQ(first.Item(u"Align")->nodeValue(), u"left");
  EXPECT_EQ(first.Item(u"missing"), nullptr);
  EXPECT_EQ(first.Item(5), nullptr);
  EXPECT_THROW(first.Remove(u"missing"), AttributeNotFound);
  EXPECT_THROW(first.Remove(3), AttributeNotFound);

  // duplicate copies the list but shares the attribute objects, so an edit through the copy shows
  // in the original while clearing the copy leaves the original's list alone.
  CAttributeCollection copy = first.duplicate();
  copy.Item(u"align")->setNodeValue(u"center");
  EXPECT_EQ(first.Item(u"align")->nodeValue(), u"center");
  copy.Clear();
  EXPECT_EQ(first.Count(), 1u);
}

// Large collections are searched through an index that must follow every change.
TEST(CAttributeCollection, LargeCollectionsFollowRepeatsAndRemovals) {
  // Builds "a0=0 a1=1 ... a39=39 A5=x": 41 pairs and 40 distinct names once case is ignored.
  std::u16string written;
  for (int i = 0; i < 40; ++i) {
    const std::u16string n = text::FromUtf8(std::to_string(i));
    written += u"a" + n + u"=" + n + u" ";
  }
  written += u"A5=x";
  CAttributeCollection attributes;
  attributes.AddFromHtml(written);
  ASSERT_EQ(attributes.Count(), 40u);
  // a5 stood at index 5; the repeat removes it and appends A5, so 40 entries remain with A5 at
  // index 39.
  EXPECT_EQ(attributes.Item(39)->NodeName(), u"A5");  // the repeat replaced a5, moved last
  EXPECT_EQ(attributes.Item(u"a5")->nodeValue(), u"x");
  EXPECT_EQ(attributes.Item(u"A17")->nodeValue(), u"17");

  // Removing the first entry shifts the rest down, so a1 moves to index 0 and the name index must
  // still find a1 and a39.
  attributes.Remove(u"A0");
  EXPECT_EQ(attributes.Item(u"a0"), nullptr);
  EXPECT_EQ(attributes.Item(0)->NodeName(), u"a1");
  EXPECT_EQ(attributes.Item(u"a1")->nodeValue(), u"1");
  EXPECT_EQ(attributes.Item(u"a39")->nodeValue(), u"39");

  // a7 is already present, so its value stays 7; NEW is added, bringing the count from 39 back to
  // 40.
  attributes.Add(std::make_shared<CAttribute>(u"a7", u"ignored", true), u"A7");
  attributes.Add(std::make_shared<CAttribute>(u"new", u"n", true), u"NEW");
  EXPECT_EQ(attributes.Count(), 40u);
  EXPECT_EQ(attributes.Item(u"a7")->nodeValue(), u"7");
  EXPECT_EQ(attributes.Item(u"new")->nodeValue(), u"n");
}

// Intersect keeps this collection's attributes whose names also appear in the other, with this
// side's values; with true the values must also match, ignoring case, so align LEFT/left stays
// while width 10/20 goes, and bgcolor goes in both modes.
TEST(CAttributeCollection, Intersect) {
  CAttributeCollection a, b;
  a.AddFromHtml(u"align=LEFT width=10 bgcolor=red nowrap");
  b.AddFromHtml(u"align=left width=20 nowrap");
  CAttributeCollection names = a.duplicate();
  names.Intersect(b, false);
  EXPECT_EQ(names.DebugText(), u"align(LEFT) width(10) nowrap(True) ");
  a.Intersect(b, true);
  EXPECT_EQ(a.DebugText(), u"align(LEFT) nowrap(True) ");
}

// Attributes are read in source order, NOWRAP as True and alt="" as empty; on writing back, an
// empty value or "False" removes the attribute and a new one is added.
TEST(CAttributeCollection, ReadsAndUpdatesElements) {
  auto div = engine::CreateElement(u"DIV");
  engine::ParseFragmentInto(*div, u"<TD class=x NOWRAP alt=\"\" width=\"5\">c</TD>");
  auto cell = div->All().item(0);
  ASSERT_NE(cell, nullptr);

  CAttributeCollection attributes;
  attributes.AddFromHTMLElement(*cell);
  EXPECT_EQ(attributes.DebugText(), u"class(x) NOWRAP(True) alt() width(5) ");

  attributes.Item(u"class")->setNodeValue(u"");
  attributes.Item(u"width")->setNodeValue(u"50%");
  attributes.Item(u"nowrap")->setNodeValue(u"False");
  attributes.Add(std::make_shared<CAttribute>(u"valign", u"top", true), u"valign");
  attributes.UpdateHTMLElement(*cell);
  EXPECT_FALSE(cell->hasAttribute(u"class"));
  EXPECT_FALSE(cell->hasAttribute(u"nowrap"));
  EXPECT_FALSE(cell->hasAttribute(u"alt"));
  EXPECT_EQ(cell->getAttribute(u"width"), u"50%");
  EXPECT_EQ(cell->getAttribute(u"VALIGN"), u"top");

  // An element without attributes yields an empty collection.
  CAttributeCollection none;
  none.AddFromHTMLElement(*engine::CreateElement(u"P"));
  EXPECT_EQ(none.Count(), 0u);
}

}  // namespace
}  // namespace quillet::html
