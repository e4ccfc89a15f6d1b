// The page's language is only a key: a well-formed tag, in any case and with "_" or "-",
// picks the server's document for the tag, else for its language alone, else the program's
// English; anything else (a path, an address) is no tag at all.
#include "web/locale_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../platform/registry/temp_dir.h"
#include "platform/text/text.h"

namespace quillet::web {
namespace {

// Each case pairs a raw page value with what NormalLanguageTag must return: a tag in its usual
// spelling, or nullopt when the value must not be treated as a tag. Good values show case folding
// ("DE_de" becomes "de-DE"), "_" turned into "-", a script subtag and a numeric region. Bad values
// are empty or one letter, have a stray or doubled hyphen or a nine-letter subtag, are paths,
// addresses or percent escapes, or run over 35 characters.
TEST(LocaleLookup, TagsAreSpelledTheUsualWayAndAnythingElseIsNoTag) {
  struct Case {
    std::u16string_view value;
    std::optional<std::string> normal;
  };
  const Case cases[] = {
      {u"de-DE", "de-DE"},
      {u"de", "de"},
      {u"DE_de", "de-DE"},
      {u"en-gb", "en-GB"},
      {u"EN_GB", "en-GB"},
      {u"sr_latn_rs", "sr-Latn-RS"},
      {u"es-419", "es-419"},
      {u"xx-YY", "xx-YY"},
      {u"", std::nullopt},
      {u"d", std::nullopt},
      {u"deutsch", std::nullopt},
      {u"de-", std::nullopt},
      {u"-de", std::nullopt},
      {u"de--DE", std::nullopt},
      {u"de-DE-abcdefghi", std::nullopt},
      {u"../../etc/passwd", std::nullopt},
      {u"http://x/", std::nullopt},
      {u"file:///etc/", std::nullopt},
      {u"de/../..", std::nullopt},
      {u"de DE", std::nullopt},
      {u"de.xml", std::nullopt},
      {u"%2e%2e", std::nullopt},
      {u"de-DE-aaaaaaaa-bbbbbbbb-cccccccc-dddd", std::nullopt},  // longer than 35
  };
  // The value is printed as UTF-8 so that a mismatch names its case.
  for (const Case& c : cases)
    EXPECT_EQ(NormalLanguageTag(c.value), c.normal) << text::ToUtf8(c.value);
}

// The expected lists give the search order: the exact tag's file, then a numbered "locale" name
// for that tag where one exists, then the language alone and its own numbered name. An unknown tag
// such as "xx-YY" gets only the two plain names.
TEST(LocaleLookup, DocumentsAreTriedByTagThenByLanguage) {
  struct Case {
    const char* tag;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"de-DE", {"de-DE.xml", "locale0407.xml", "de.xml"}},
      {"de-AT", {"de-AT.xml", "locale0C07.xml", "de.xml", "locale0407.xml"}},
      {"de", {"de.xml", "locale0407.xml"}},
      {"en-GB", {"en-GB.xml", "locale0809.xml", "en.xml", "locale0409.xml"}},
      {"xx-YY", {"xx-YY.xml", "xx.xml"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LocaleDocumentNames(c.tag), c.names) << c.tag;
}

TEST(LocaleLookup, TheServersFolderAnswersOrTheProgramsEnglishDoes) {
  const quillet::testing::TempDir dir;
  // Only these three files exist. So "de-CH" falls through to the German language document, and
  // "en-US" finds nothing even though "en-GB.xml" is present.
  for (const char* name : {"locale0407.xml", "fr.xml", "en-GB.xml"})
    std::ofstream(dir / name) << "<locale/>";
  // "pt.xml" is created as a folder, so the "pt" case shows that a directory with a matching name
  // is skipped and the program's English is used.
  std::filesystem::create_directory(dir / "pt.xml");  // a folder is no document
  struct Case {
    const char* tag;
    const char* found;  // nullptr: none
  };
  const Case cases[] = {
      {"de-DE", "locale0407.xml"},
      {"de-CH", "locale0407.xml"},
      {"de", "locale0407.xml"},
      {"fr-CA", "fr.xml"},
      {"en-GB", "en-GB.xml"},
      {"en-US", nullptr},
      {"pt", nullptr},
      {"xx-YY", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = FindLocaleDocument(dir.path(), c.tag);
    if (c.found == nullptr) {
      EXPECT_FALSE(found) << c.tag;
      EXPECT_EQ(LocaleSourceForTag(dir.path(), c.tag), kBuiltInEnglish) << c.tag;
    } else {
      EXPECT_EQ(found, dir / c.found) << c.tag;
      EXPECT_EQ(LocaleSourceForTag(dir.path(), c.tag),
                u"file://" + text::FromUtf8((dir / c.found).string()))
          << c.tag;
    }
  }
  // An empty folder path finds nothing, even for a tag that has candidate names.
  EXPECT_FALSE(FindLocaleDocument({}, "de"));
}

// The accepted cases start with '<' after optional whitespace, including an XML declaration. A
// bare tag, a file name and the empty string are not documents.
TEST(LocaleLookup, AWholeDocumentIsNoTag) {
  EXPECT_TRUE(IsInlineLocaleDocument(u"<locale><stdOK>Ja</stdOK></locale>"));
  EXPECT_TRUE(IsInlineLocaleDocument(u"\n  <?xml version=\"1.0\"?><locale/>"));
  EXPECT_FALSE(IsInlineLocaleDocument(u"de-DE"));
  EXPECT_FALSE(IsInlineLocaleDocument(u"locale.xml"));
  EXPECT_FALSE(IsInlineLocaleDocument(u""));
}

}  // namespace
}  // namespace quillet::web
