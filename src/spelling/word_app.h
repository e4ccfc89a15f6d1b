// CWordApp: the spelling service. It opens the thread's spelling provider (Enchant) and
// the dictionary of the user's language, falling back to American English when the
// user's own is missing, and answers whether a word is spelled correctly and what the
// suggestions for it are.
//
// The pair (provider, dictionary) is kept usable the way a connection is: a question the
// dictionary failed to answer marks the pair broken, and the next question opens a fresh
// pair first. Destruction releases the dictionary, then the provider. A missing provider
// or dictionary makes IsValid false, CheckSpelling accept every word and
// GetSpellingSuggestions answer none; nothing ever reaches the caller.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spell/speller.h"

namespace quillet::spelling {

struct SpellingSuggestion {
  std::u16string Name;
};

// The suggestions for one word, in the order they are offered.
class SpellingSuggestions {
 public:
  explicit SpellingSuggestions(const std::vector<std::u16string>& names);
  std::size_t Count() const { return items_.size(); }
  // 0-based; throws std::out_of_range past the end.
  const SpellingSuggestion& Item(std::size_t index) const { return items_.at(index); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<SpellingSuggestion> items_;
};

// The language the user works in, as a dictionary tag: the first of LC_ALL, LC_MESSAGES
// and LANG that is set, without its code set and modifier ("de_DE.UTF-8" gives "de_DE");
// "C", "POSIX" or nothing give "en_US".
std::string UserLanguageTag();
inline constexpr std::string_view kFallbackLanguageTag = "en_US";

class CWordApp {
 public:
  CWordApp();
  ~CWordApp();
  CWordApp(const CWordApp&) = delete;
  CWordApp& operator=(const CWordApp&) = delete;

  // True when a dictionary is open.
  bool IsValid() const { return dictionary_ != nullptr; }
  // True when the dictionary accepts the word; a failing check accepts it too.
  bool CheckSpelling(std::u16string_view word);
  // The dictionary's suggestions, typing slips of word first (suggestion_order.h), or none
  // when there is no dictionary or it failed.
  std::optional<SpellingSuggestions> GetSpellingSuggestions(std::u16string_view word);
  // The tag of the open dictionary (empty when none).
  std::string LanguageTag() const;

 private:
  // Drops the pair and opens a fresh provider and dictionary.
  void Connect();
  // True when the dictionary is open and has not failed since it was opened.
  bool IsDictionaryUsable() const { return dictionary_ != nullptr && !broken_; }
  // Opens a fresh pair when the open one failed.
  void EnsureDictionary();

  std::unique_ptr<spell::Provider> provider_;
  std::unique_ptr<spell::Dictionary> dictionary_;  // released before the provider
  bool broken_ = false;
};

}  // namespace quillet::spelling
