/*
 * Tests CXml, which loads an XML document from a string or a file and answers path queries with
 * defaults. TextValue and AttrValue return the text or attribute found at a path, or the default
 * when nothing matches, optionally folded to lower or upper case. GetValueList collects every
 * matching text. Relative paths search below the root, while a path with a leading slash must name
 * the root itself. A failed load drops the earlier document, and ErrDescription lays out the
 * parser's error.
 */
#include "config/xml_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "html/page_location.h"
#include "platform/text/text.h"

namespace quillet::config {
namespace {

// The options cover a nested number, an attribute, a repeated element, an empty element and text
// padded with blanks.
constexpr std::u16string_view kOptions =
    u"<options><filter on-get=\"Clean-HTML\"><show-on-size>2048</show-on-size>"
    u"<remove><end-tag>P</end-tag><end-tag>LI</end-tag><end-tag>TD</end-tag>"
    u"</remove></filter><empty/><spellcheck><as-you-type> on </as-you-type></spellcheck>"
    u"</options>";

class XmlReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(xml.Load(kOptions)); }
  CXml xml;
};

TEST_F(XmlReaderTest, QueriesBelowAnyRootElement) {
  EXPECT_EQ(xml.TextValue(u"filter/show-on-size", u"1024"), u"2048");
  // The blanks around on are trimmed.
  EXPECT_EQ(xml.TextValue(u"spellcheck/as-you-type", u"off"), u"on");
  EXPECT_EQ(xml.TextValue(u"filter/missing", u"dflt"), u"dflt");
  EXPECT_EQ(xml.TextValue(u"empty", u"dflt"), u"");  // exists but empty
  EXPECT_EQ(xml.AttrValue(u"filter", u"on-get", u"minimal"), u"Clean-HTML");
  EXPECT_EQ(xml.AttrValue(u"filter", u"on-get", u"minimal", kCaseLower), u"clean-html");
  // Case folding applies to the default as well as to found values.
  EXPECT_EQ(xml.AttrValue(u"filter", u"missing", u"Dflt", kCaseLower), u"dflt");
  EXPECT_EQ(xml.AttrValue(u"filter", u"on-get", u"", kCaseUpper), u"CLEAN-HTML");
}

TEST_F(XmlReaderTest, AbsolutePathMustNameTheRoot) {
  EXPECT_EQ(xml.TextValue(u"/options/filter/show-on-size", u"x"), u"2048");
  // The leading slash makes the path start at the document, and filter is not the root element.
  EXPECT_EQ(xml.TextValue(u"/filter/show-on-size", u"x"), u"x");
  // A path that cannot be parsed also gives the default.
  EXPECT_EQ(xml.TextValue(u"filter[", u"bad path"), u"bad path");
}

TEST_F(XmlReaderTest, ValueListsEndWithAnEmptyEntry) {
  std::vector<std::u16string> list;
  // The return value counts the three matches. The list also gets a closing empty entry, so it
  // holds four.
  EXPECT_EQ(xml.GetValueList(u"filter/remove/end-tag", list, kCaseLower), 3);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"p", u"li", u"td", u""}));
  // With no match the list becomes just the single empty entry.
  EXPECT_EQ(xml.GetValueList(u"nothing/here", list), 0);
  EXPECT_EQ(list, std::vector<std::u16string>{u""});
}

TEST(XmlReader, BeforeAnyLoadEverythingIsDefault) {
  CXml xml;
  std::vector<std::u16string> list{u"stale"};
  EXPECT_EQ(xml.DOM(), nullptr);
  // With no document loaded, queries fall back to their defaults, still folded to the requested
  // case.
  EXPECT_EQ(xml.TextValue(u"a", u"Dflt", kCaseUpper), u"DFLT");
  EXPECT_EQ(xml.GetValueList(u"a", list), 0);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(xml.ErrDescription(), u"Microsoft MSXML Redistributable is required.");
}

TEST(XmlReader, LeadingBlankIsAFileNameThatFails) {
  CXml xml;
  // IsXml needs the text to start with <. A leading blank or byte-order mark makes the string
  // count as a file name.
  EXPECT_FALSE(CXml::IsXml(u" <a/>"));
  EXPECT_FALSE(CXml::IsXml(u"\uFEFF<a/>"));
  EXPECT_TRUE(CXml::IsXml(u"<a/>"));
  // Taken as a file name, the text fails to load, yet a DOM object now exists.
  EXPECT_FALSE(xml.Load(u" <a/>"));
  EXPECT_NE(xml.DOM(), nullptr);
}

TEST(XmlReader, ErrorDescriptionLayout) {
  CXml xml;
  // The mismatched closing tag on the input's second line is reported with that line number and
  // its source text.
  ASSERT_FALSE(xml.Load(u"<a>\n  <b></c>\n</a>"));
  const std::u16string d = xml.ErrDescription();
  const std::string u8 = text::ToUtf8(d);
  EXPECT_TRUE(d.starts_with(u"XML document failed to load.\r\nError: ")) << u8;
  EXPECT_NE(d.find(u"\r\nLine: 2\r\nLine Position: "), std::u16string::npos) << u8;
  EXPECT_NE(d.find(u"\r\nPosition In File: "), std::u16string::npos) << u8;
  EXPECT_NE(d.find(u"\r\nSource Text:   <b></c>\r\nDocument URL: "), std::u16string::npos) << u8;
}

TEST(XmlReader, FailedSecondLoadForgetsTheFirstDocument) {
  CXml xml;
  ASSERT_TRUE(xml.Load(u"<r><a>1</a></r>"));
  // The failed load drops the first document, so a, found before, now gives the default; a later
  // good load works again.
  EXPECT_FALSE(xml.Load(u"<r><a>2</a>"));
  EXPECT_EQ(xml.TextValue(u"a", u"none"), u"none");
  ASSERT_TRUE(xml.Load(u"<r><a>3</a></r>"));
  EXPECT_EQ(xml.TextValue(u"a", u"none"), u"3");
}

TEST(XmlReader, LoadsFilesRelativeToThePageFolder) {
  const auto dir = std::filesystem::temp_directory_path() / "quillet_xml_reader_test";
  std::filesystem::create_directories(dir);
  {
    // The file declares windows-1252 and stores é as the single byte E9, which must come back as
    // U+00E9.
    std::ofstream(dir / "opts.xml") << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
                                    << "<o><face>Caf\xE9</face></o>";
  }
  // The page location is thread-wide, so it is saved and restored around the test. Its folder URL
  // is what relative file names are resolved against.
  auto& page = html::ThreadPageLocation();
  const auto saved = page;
  page.folderUrl = text::FromUtf8(dir.string() + "/");
  page.baseUrl = page.folderUrl;

  CXml xml;
  ASSERT_TRUE(xml.Load(u"opts.xml")) << text::ToUtf8(xml.ErrDescription());
  EXPECT_EQ(xml.TextValue(u"face", u""), u"Caf\u00E9");
  ASSERT_TRUE(xml.Load(text::FromUtf8("file://" + (dir / "opts.xml").string())));
  EXPECT_FALSE(xml.Load(u"missing.xml"));
  // When a file cannot be read, the description names it.
  EXPECT_NE(xml.ErrDescription().find(u"missing.xml"), std::u16string::npos);

  page = saved;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillet::config
