/*
 * Each thread has its own map from case-folded keys to texts. Every function folds the key the
 * same way before use, so it works only on the calling thread's table.
 */
#include "texts/locale_texts.h"

#include "platform/text/text.h"

namespace quillet::texts {

LocaleTexts& ThreadLocaleTexts() {
  thread_local LocaleTexts texts;
  return texts;
}

std::u16string LocalizeString(std::u16string_view key, std::u16string_view defaultText,
                              bool allowEmpty) {
  const std::u16string* found = FindLocaleText(key);
  // An empty stored text falls back to defaultText unless allowEmpty is true.
  if (found == nullptr || (found->empty() && !allowEmpty)) return std::u16string(defaultText);
  return *found;
}

const std::u16string* FindLocaleText(std::u16string_view key) {
  const auto& entries = ThreadLocaleTexts().entries;
  const auto found = entries.find(text::Fold(key));
  return found == entries.end() ? nullptr : &found->second;
}

void AddLocaleText(std::u16string_view key, std::u16string_view text) {
  ThreadLocaleTexts().entries.insert_or_assign(text::Fold(key), std::u16string(text));
}

void ClearLocaleTexts() {
  ThreadLocaleTexts().entries.clear();
}

}  // namespace quillet::texts
