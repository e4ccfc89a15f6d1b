/*
 * Tests CWordApp and its helpers: UserLanguageTag reads the locale variables, RankSuggestions
 * reorders a dictionary's suggestions, and CWordApp opens a dictionary through the thread's
 * provider factory, falling back to en_US, accepting every word when none opens, and reopening
 * after a failed question. Some tests use the real dictionaries from spell::OpenEnchant, others a
 * fake provider; TearDown puts the factory back to OpenEnchant so an installed fake does not reach
 * the next test.
 */
#include "spelling/word_app.h"

#include <algorithm>

#include "platform/text/text.h"
#include "spelling/suggestion_order.h"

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
  // LC_ALL wins over LC_MESSAGES, which wins over LANG; the encoding and the modifier are cut off,
  // an empty value counts as unset, and C, POSIX, C.UTF-8 or nothing at all give en_US.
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
    // Declared inside the loop, so each case's variables are put back before the next case sets
    // its own.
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
  // The collection holds the engine's suggestions, the typing slips brought forward.
  const auto names = spell::OpenEnchant()->RequestDictionary("en_US")->Suggest(u"teh");
  ASSERT_TRUE(names.has_value());
  const std::vector<std::u16string> ranked = RankSuggestions(u"teh", *names);
  ASSERT_EQ(suggestions->Count(), ranked.size());
  for (std::size_t i = 0; i < ranked.size(); ++i)
    EXPECT_EQ(suggestions->Item(i).Name, ranked[i]);
  EXPECT_EQ(suggestions->Item(0).Name, u"the");
  // A capitalised word gets capitalised suggestions, so The comes first.
  const auto capital = app.GetSpellingSuggestions(u"Teh");
  ASSERT_TRUE(capital.has_value() && capital->Count() > 0);
  EXPECT_EQ(capital->Item(0).Name, u"The");
}

// A wrong case or two swapped neighbours come first; the dictionary's order stays among
// equals, before and after.
TEST_F(WordAppTest, TypingSlipsComeFirstInTheDictionarysOrder) {
  struct Case {
    std::u16string word;
    std::vector<std::u16string> offered, shown;
  };
  // Slips move to the front in offered order and the rest keep offered order. For teh, The and the
  // are both the swapped e and h (The also changes case), while ten and tech are not slips, giving
  // The, the, ten, tech. For paris, pairs is a swap and Paris a case change, so nothing moves.
  const Case cases[] = {
      {u"Teh",
       {u"Te", u"Th", u"Eh", u"Tet", u"Ten", u"Tea", u"The"},
       {u"The", u"Te", u"Th", u"Eh", u"Tet", u"Ten", u"Tea"}},
      {u"teh", {u"ten", u"The", u"tech", u"the"}, {u"The", u"the", u"ten", u"tech"}},
      {u"paris", {u"pairs", u"Paris", u"parish"}, {u"pairs", u"Paris", u"parish"}},
      {u"recieve", {u"relieve", u"receive", u"recede"}, {u"receive", u"relieve", u"recede"}},
      {u"hte", {u"hat", u"the", u"htee"}, {u"the", u"hat", u"htee"}},
      // Two swaps, a swap of letters apart, the word itself: none of them is a slip.
      {u"abcd", {u"badc", u"cbad", u"abcd", u"abdc"}, {u"abdc", u"badc", u"cbad", u"abcd"}},
      {u"wrod", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.word));
    EXPECT_EQ(RankSuggestions(c.word, c.offered), c.shown);
  }
}

// The user's own dictionary when there is one, else American English.
TEST_F(WordAppTest, FallsBackToAmericanEnglish) {
  struct Case {
    const char* lang;
    std::string tag;
    std::u16string accepted;
  };
  // xx_YY has no dictionary and falls back; C goes to en_US directly, as the first test shows.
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
  // No tags, so the provider refuses every dictionary it is asked for.
  FakeProviderState state;  // knows no language
  testing::InstallFakeProvider(state);
  {
    CWordApp app;
    EXPECT_FALSE(app.IsValid());
    EXPECT_TRUE(app.CheckSpelling(u"teh"));
    EXPECT_FALSE(app.GetSpellingSuggestions(u"teh").has_value());
    // The user's tag is tried first, then the en_US fallback.
    EXPECT_EQ(state.requested, (std::vector<std::string>{"xx_YY", "en_US"}));
  }
  // The second app has no provider at all and behaves the same.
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
  // Constructing the app opened the provider once.
  EXPECT_EQ(state.opened, 1);
  // The next dictionary question fails; it is used up by the following CheckSpelling.
  state.dictionary.failures = 1;
  // A failed check accepts the word and does not reopen at once.
  EXPECT_TRUE(app.CheckSpelling(u"teh"));
  EXPECT_EQ(state.opened, 1);
  EXPECT_FALSE(app.CheckSpelling(u"teh"));
  // The question after a failure reopens the provider first, then rejects teh as the fake says.
  EXPECT_EQ(state.opened, 2);
  state.dictionary.failures = 1;
  // A failed Suggest gives no collection rather than an empty one, and the next call reopens
  // again.
  EXPECT_FALSE(app.GetSpellingSuggestions(u"teh").has_value());
  const auto suggestions = app.GetSpellingSuggestions(u"teh");
  EXPECT_EQ(state.opened, 3);
  ASSERT_TRUE(suggestions.has_value());
  ASSERT_EQ(suggestions->Count(), 2u);
  // the is already a slip in first place, so the fake's order stays as offered.
  EXPECT_EQ(suggestions->Item(0).Name, u"the");
  EXPECT_EQ(suggestions->Item(1).Name, u"ten");
}

}  // namespace
}  // namespace quillet::spelling
