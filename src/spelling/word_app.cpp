/*
 * Implements CWordApp over the spell provider and its dictionary, running each call to them
 * through html::Step, and builds ranked SpellingSuggestions from the dictionary's answers.
 */
#include "spelling/word_app.h"

#include <cstdlib>

#include "html/guarded.h"
#include "spelling/suggestion_order.h"

namespace quillet::spelling {

SpellingSuggestions::SpellingSuggestions(const std::vector<std::u16string>& names) {
  items_.reserve(names.size());
  for (const std::u16string& name : names)
    items_.push_back({name});
}

std::string UserLanguageTag() {
  std::string value;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* set = std::getenv(name);
    if (set != nullptr && *set != '\0') {
      value = set;
      break;
    }
  }
  // Cuts at the first '.' or '@': "sr_RS@latin" gives "sr_RS", and a value with neither stays
  // whole.
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return std::string(kFallbackLanguageTag);
  return value;
}

CWordApp::CWordApp() {
  Connect();
}

CWordApp::~CWordApp() {
  dictionary_.reset();
  provider_.reset();
}

void CWordApp::Connect() {
  dictionary_.reset();
  provider_.reset();
  // A fresh pair starts unbroken; with no provider the dictionary stays null, so IsValid is false
  // and every check accepts.
  broken_ = false;
  html::Step([&] { provider_ = spell::OpenProvider(); });
  if (provider_ == nullptr) return;
  const std::string tag = UserLanguageTag();
  html::Step([&] { dictionary_ = provider_->RequestDictionary(tag); });
  // The fallback is tried only when the user's tag was not already en_US.
  if (dictionary_ == nullptr && tag != kFallbackLanguageTag) {
    html::Step([&] { dictionary_ = provider_->RequestDictionary(kFallbackLanguageTag); });
  }
}

void CWordApp::EnsureDictionary() {
  // Reconnects only after a failure; a dictionary that was never opened is not asked for again.
  if (broken_) Connect();
}

bool CWordApp::CheckSpelling(std::u16string_view word) {
  EnsureDictionary();
  bool result = true;
  if (!IsDictionaryUsable()) return result;
  html::Step([&] {
    const std::optional<bool> answer = dictionary_->Check(word);
    if (answer) {
      result = *answer;
    } else {
      // An unanswered check leaves result true and marks the pair broken, so the next question
      // reconnects first.
      broken_ = true;
    }
  });
  return result;
}

std::optional<SpellingSuggestions> CWordApp::GetSpellingSuggestions(std::u16string_view word) {
  EnsureDictionary();
  std::optional<SpellingSuggestions> result;
  if (!IsDictionaryUsable()) return result;
  html::Step([&] {
    const auto names = dictionary_->Suggest(word);
    if (names) {
      result.emplace(RankSuggestions(word, *names));
    } else {
      broken_ = true;
    }
  });
  return result;
}

std::string CWordApp::LanguageTag() const {
  return dictionary_ ? dictionary_->Tag() : std::string();
}

}  // namespace quillet::spelling
