#include "spelling/word_app.h"

#include <algorithm>

#include "spelling_fixture.h"

namespace quillet::spelling {
namespace {

using testing::FakeProviderState;
using testing::ScopedLanguage;

class WordAppTest : public ::testing::Test {
 protected:
  void TearDown() override { spell::ThreadProviderFactory() = spell::OpenEnchant; }
};

TEST_F(WordAppTest, TheUsersLanguageComesFromTheLocaleVariables) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    std::string tag;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
      {nullptr, "fr_FR@euro", "de_DE.UTF-8", "fr_FR"},
      {"en_GB.ISO-8859-1", "fr_FR", "de_DE", "en_GB"},
      {"", "", "pt_BR", "pt_BR"},
      {nullptr, nullptr, "C", "en_US"},
      {nullptr, nullptr, "POSIX", "en_US"},
      {nullptr, nullptr, "C.UTF-8", "en_US"},
      {nullptr, nullptr, nullptr, "en_US"},
  };
  for (const Case& c : cases) {
    ScopedLanguage language(c.all, c.messages, c.lang);
    EXPECT_EQ(UserLanguageTag(), c.tag) << (c.lang ? c.lang : "(unset)");
  }
}

TEST_F(WordAppTest, ChecksAndSuggestsWithTheRealDictionary) {
  ScopedLanguage language(nullptr, nullptr, "en_US.UTF-8");
  CWordApp app;
  ASSERT_TRUE(app.IsValid());
  EXPECT_EQ(app.LanguageTag(), "en_US");
  EXPECT_FALSE(app.CheckSpelling(u"teh"));
  EXPECT_TRUE(app.CheckSpelling(u"the"));
  EXPECT_TRUE(app.CheckSpelling(u"spelling"));
  const auto suggestions = app.GetSpellingSuggestions(u"teh");
  ASSERT_TRUE(suggestions.has_value());
  ASSERT_GT(suggestions->Count(), 0u);
  EXPECT_TRUE(std::any_of(suggestions->begin(), suggestions->end(),
                          [](const SpellingSuggestion& s) { return s.Name == u"the"; }));
  // The collection keeps the engine's order.
  const auto names = spell::OpenEnchant()->RequestDictionary("en_US")->Suggest(u"teh");
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(suggestions->Count(), names->size());
  for (std::size_t i = 0; i < names->size(); ++i)
    EXPECT_EQ(suggestions->Item(i).Name, (*names)[i]);
}

// The user's own dictionary when there is one, else American English.
TEST_F(WordAppTest, FallsBackToAmericanEnglish) {
  struct Case {
    const char* lang;
    std::string tag;
    std::u16string accepted;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "de_DE", u"Haus"},
      {"xx_YY", "en_US", u"house"},
      {"C", "en_US", u"house"},
  };
  for (const Case& c : cases) {
    ScopedLanguage language(nullptr, nullptr, c.lang);
    CWordApp app;
    ASSERT_TRUE(app.IsValid()) << c.lang;
    EXPECT_EQ(app.LanguageTag(), c.tag);
    EXPECT_TRUE(app.CheckSpelling(c.accepted));
  }
}

TEST_F(WordAppTest, WithoutAProviderOrDictionaryEveryWordIsAccepted) {
  ScopedLanguage language(nullptr, nullptr, "xx_YY");
  FakeProviderState state;  // knows no language
  testing::InstallFakeProvider(state);
  {
    CWordApp app;
    EXPECT_FALSE(app.IsValid());
    EXPECT_TRUE(app.CheckSpelling(u"teh"));
    EXPECT_FALSE(app.GetSpellingSuggestions(u"teh").has_value());
    EXPECT_EQ(state.requested, (std::vector<std::string>{"xx_YY", "en_US"}));
  }
  testing::InstallNoProvider();
  CWordApp app;
  EXPECT_FALSE(app.IsValid());
  EXPECT_TRUE(app.CheckSpelling(u"teh"));
  EXPECT_FALSE(app.GetSpellingSuggestions(u"teh").has_value());
}

// A question the dictionary fails to answer accepts the word; the next question opens a
// fresh provider and dictionary first.
TEST_F(WordAppTest, AFailingDictionaryAcceptsTheWordAndIsOpenedAfresh) {
  ScopedLanguage language(nullptr, nullptr, "en_US");
  FakeProviderState state;
  state.tags = {"en_US"};
  state.dictionary.rejected = {u"teh"};
  state.dictionary.suggestions = {u"the", u"ten"};
  testing::InstallFakeProvider(state);
  CWordApp app;
  ASSERT_TRUE(app.IsValid());
  EXPECT_EQ(state.opened, 1);
  state.dictionary.failures = 1;
  EXPECT_TRUE(app.CheckSpelling(u"teh"));
  EXPECT_EQ(state.opened, 1);
  EXPECT_FALSE(app.CheckSpelling(u"teh"));
  EXPECT_EQ(state.opened, 2);
  state.dictionary.failures = 1;
  EXPECT_FALSE(app.GetSpellingSuggestions(u"teh").has_value());
  const auto suggestions = app.GetSpellingSuggestions(u"teh");
  EXPECT_EQ(state.opened, 3);
  ASSERT_TRUE(suggestions.has_value());
  ASSERT_EQ(suggestions->Count(), 2u);
  EXPECT_EQ(suggestions->Item(0).Name, u"the");
  EXPECT_EQ(suggestions->Item(1).Name, u"ten");
}

}  // namespace
}  // namespace quillet::spelling
