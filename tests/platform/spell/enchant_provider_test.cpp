/*
 * Tests the Enchant-backed spell provider against the en_US and de_DE dictionaries installed on
 * the machine. It covers checking single words, suggestions, an unknown language tag, a dictionary
 * outliving its provider, and the per-thread factory behind OpenProvider. Each test gets its own
 * provider from OpenEnchant.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/spell/speller.h"

namespace quillet::spell {
namespace {

class EnchantProviderTest : public ::testing::Test {
 protected:
  // Gives null when OpenEnchant failed, so the tests fail on an assertion instead of dereferencing
  // a null provider.
  std::unique_ptr<Dictionary> Open(std::string_view tag) {
    return provider ? provider->RequestDictionary(tag) : nullptr;
  }
  std::unique_ptr<Provider> provider = OpenEnchant();
};

TEST_F(EnchantProviderTest, ChecksWordsOfTheInstalledDictionaries) {
  ASSERT_NE(provider, nullptr);
  struct Case {
    std::string_view tag;
    std::u16string word;
    bool correct;
  };
  // An empty word counts as correct, and the German dictionary accepts only the sharp-s spelling
  // Straße, not Strasse.
  const Case cases[] = {
      {"en_US", u"the", true},      {"en_US", u"teh", false},     {"en_US", u"Editor", true},
      {"en_US", u"recieve", false}, {"en_US", u"", true},         {"de_DE", u"Haus", true},
      {"de_DE", u"Straße", true},   {"de_DE", u"Strasse", false}, {"de_DE", u"the", false},
  };
  for (const Case& c : cases) {
    auto dictionary = Open(c.tag);
    ASSERT_NE(dictionary, nullptr) << c.tag;
    EXPECT_EQ(dictionary->Tag(), c.tag);
    // The expected value is an engaged optional: each case must get an answer, not an empty
    // result.
    EXPECT_EQ(dictionary->Check(c.word), std::optional<bool>(c.correct))
        << c.tag << " " << std::string(c.word.begin(), c.word.end());
  }
}

TEST_F(EnchantProviderTest, SuggestsInTheEnginesOrder) {
  auto dictionary = Open("en_US");
  ASSERT_NE(dictionary, nullptr);
  const auto suggestions = dictionary->Suggest(u"teh");
  ASSERT_TRUE(suggestions.has_value());
  ASSERT_FALSE(suggestions->empty());
  EXPECT_NE(std::find(suggestions->begin(), suggestions->end(), u"the"), suggestions->end());
  // Asking twice gives the same list in the same order.
  EXPECT_EQ(dictionary->Suggest(u"teh"), suggestions);
  const auto german = Open("de_DE")->Suggest(u"Strasse");
  ASSERT_TRUE(german.has_value());
  EXPECT_NE(std::find(german->begin(), german->end(), u"Straße"), german->end());
  // An empty word gives an engaged, empty list rather than no result.
  EXPECT_EQ(dictionary->Suggest(u""),
            std::optional<std::vector<std::u16string>>(std::vector<std::u16string>{}));
}

TEST_F(EnchantProviderTest, AnUnknownLanguageHasNoDictionary) {
  EXPECT_EQ(Open("xx_YY"), nullptr);
}

TEST_F(EnchantProviderTest, ADictionaryOutlivesItsProvider) {
  auto dictionary = Open("en_US");
  provider.reset();
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->Check(u"teh"), std::optional<bool>(false));
}

TEST(ThreadProviderFactory, OpensEnchantUnlessAStandInIsInstalled) {
  EXPECT_NE(OpenProvider(), nullptr);
  // ThreadProviderFactory() returns an assignable reference. A factory that yields null makes
  // OpenProvider yield null, and OpenEnchant is put back for later tests on this thread.
  ThreadProviderFactory() = [] { return std::unique_ptr<Provider>(); };
  EXPECT_EQ(OpenProvider(), nullptr);
  ThreadProviderFactory() = OpenEnchant;
  EXPECT_NE(OpenProvider(), nullptr);
}

}  // namespace
}  // namespace quillet::spell
