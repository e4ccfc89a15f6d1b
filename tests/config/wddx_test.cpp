/*
 * Tests the WDDX packet reader, which fills thread-wide lists of pictures, hyperlinks and font
 * faces from named fields, and its number conversion. ParseWddx replaces the lists on each call
 * and ThreadWddxLists reads them back, so each check sees the state left by the last parse.
 * Picture rows are built by position from parallel title, location, width and height fields.
 * FindFontIndex searches the same font list.
 */
#include "config/wddx.h"

#include <gtest/gtest.h>

namespace quillet::config {
namespace {

// The array's length attribute is always written as 2. Three titles still give three pictures, so
// the row count comes from the values themselves.
std::u16string Field(std::u16string_view name, std::u16string_view values) {
  return u"<field name='" + std::u16string(name) + u"'><array length='2'>" +
         std::u16string(values) + u"</array></field>";
}

TEST(Wddx, FillsTheThreeLists) {
  const std::u16string packet =
      u"<wddxPacket version='1.0'><header/><data><struct>" +
      Field(u"IMAGE_TITLE", u"<string>One</string><string>Two</string><string>Three</string>") +
      Field(u"IMAGE_LOCATION", u"<string>/a.gif</string><string>/b &amp; c.gif</string>") +
      Field(u"IMAGE_WIDTH", u"<number>120px</number><number>x</number>") +
      Field(u"IMAGE_HEIGHT", u"<number>2.5</number><number>3.5</number>") +
      Field(u"image_title", u"<string>ignored</string>") +
      Field(u"HYPERLINK_TITLE", u"<string> Home </string>") +
      Field(u"HYPERLINK_LOCATION", u"<string>http://x/</string>") +
      Field(u"FONT_FACE", u"<string>Arial</string><string>Times New Roman</string>") +
      u"</struct></data></wddxPacket>";
  ParseWddx(packet);
  const auto& lists = ThreadWddxLists();
  // There is one row per title. The lower-case image_title field adds nothing, so field names are
  // matched with their case.
  ASSERT_EQ(lists.pictures.size(), 3u);
  EXPECT_EQ(lists.pictures[0].title, u"One");
  EXPECT_EQ(lists.pictures[1].location, u"/b &amp; c.gif");  // taken as it stands
  // The location field has only two values, so the third row's location stays empty.
  EXPECT_EQ(lists.pictures[2].location, u"");
  // Widths take the leading number: 120px gives 120 and x gives 0.
  EXPECT_EQ(lists.pictures[0].width, 120);
  EXPECT_EQ(lists.pictures[1].width, 0);
  EXPECT_EQ(lists.pictures[0].height, 2);  // halves go to the even neighbour
  EXPECT_EQ(lists.pictures[1].height, 4);
  ASSERT_EQ(lists.hyperlinks.size(), 1u);
  // Blanks around the hyperlink title are kept.
  EXPECT_EQ(lists.hyperlinks[0].title, u" Home ");
  EXPECT_EQ(lists.fontFaces, (std::vector<std::u16string>{u"Arial", u"Times New Roman"}));
  // The result is the list position plus one: Times New Roman is entry 1, so it gives 2. The match
  // ignores case, and no match gives 0.
  EXPECT_EQ(FindFontIndex(u"times"), 2u);
  EXPECT_EQ(FindFontIndex(u"Courier"), 0u);

  // An empty packet clears every list.
  ParseWddx(u"");
  EXPECT_TRUE(ThreadWddxLists().pictures.empty());
  EXPECT_TRUE(ThreadWddxLists().fontFaces.empty());
}

TEST(Wddx, StopsQuietlyAtAMissingTerminator) {
  // The first field yields Arial. The second FONT_FACE field starts the list again, reads Verdana,
  // and then breaks at the unclosed string.
  ParseWddx(Field(u"FONT_FACE", u"<string>Arial</string>") +
            u"<field name='FONT_FACE'><string>Verdana</string><string>Unclosed</field>");
  // The second field restarts the list and keeps what it read before the break.
  EXPECT_EQ(ThreadWddxLists().fontFaces, std::vector<std::u16string>{u"Verdana"});
  // A field whose closing tag never comes contributes nothing.
  ParseWddx(u"<field name='FONT_FACE'><string>Arial</string>");  // no </field>
  EXPECT_TRUE(ThreadWddxLists().fontFaces.empty());
}

// A null (or empty) cell keeps its row: later values stay in theirs. Field names may stand
// in double quotes, as other serializers write them.
TEST(Wddx, CellsKeepTheirRows) {
  // Each of null/, string / and number/ takes a row, so four values make four rows. The FONT_FACE
  // name in double quotes is read as well, and its null leaves an empty face.
  ParseWddx(Field(u"IMAGE_TITLE", u"<string>One</string><null/><string>Three</string>") +
            Field(u"IMAGE_LOCATION",
                  u"<string>/1.gif</string><string>/2.gif</string>"
                  u"<string /><string>/4.gif</string>") +
            Field(u"IMAGE_WIDTH", u"<null /><number>20</number><number/><number>40</number>") +
            u"<field name=\"FONT_FACE\"><array length='2'><string>Arial</string><null/>"
            u"<string>Verdana</string></array></field>");
  struct Row {
    std::u16string title, location;
    std::int32_t width;
  };
  const Row rows[] = {
      {u"One", u"/1.gif", 0}, {u"", u"/2.gif", 20}, {u"Three", u"", 0}, {u"", u"/4.gif", 40}};
  const auto& pictures = ThreadWddxLists().pictures;
  ASSERT_EQ(pictures.size(), std::size(rows));
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].title, rows[i].title) << i;
    EXPECT_EQ(pictures[i].location, rows[i].location) << i;
    EXPECT_EQ(pictures[i].width, rows[i].width) << i;
  }
  EXPECT_EQ(ThreadWddxLists().fontFaces, (std::vector<std::u16string>{u"Arial", u"", u"Verdana"}));
}

TEST(Wddx, Numbers) {
  // Leading blanks are skipped and the number is read up to the first character that cannot
  // continue it. Halves round to even: -3.5 gives -4, 0.5 gives 0 and 1.5 gives 2. 1e3 gives 1000,
  // a bare 1e stops at 1, and 99999999999, too large for a 32-bit int, gives 0.
  const std::pair<std::u16string_view, int> cases[] = {
      {u"120", 120}, {u"120abc", 120}, {u"abc", 0}, {u"  7", 7}, {u"-3.5", -4},       {u"0.5", 0},
      {u"1.5", 2},   {u"1e3", 1000},   {u"1e", 1},  {u"", 0},    {u"99999999999", 0},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(WddxNumber(text), expected) << std::string(text.begin(), text.end());
  }
}

}  // namespace
}  // namespace quillet::config
