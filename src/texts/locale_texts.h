// The localized texts of this user-interface thread, keyed by short names compared without
// regard to case, with the English default compiled into each caller. config/localize.h
// fills the table from the localization document; everything that shows text reads it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quillet::texts {

// The table, one per user-interface thread and shared by every control on it.
struct LocaleTexts {
  std::map<std::u16string, std::u16string> entries;  // case-folded key -> text
};
LocaleTexts& ThreadLocaleTexts();

// The text for key, or defaultText when the table has no entry. An entry whose text is
// empty counts only when allowEmpty is true; otherwise the default is returned.
std::u16string LocalizeString(std::u16string_view key, std::u16string_view defaultText,
                              bool allowEmpty = false);

// The stored text for key (possibly empty), or nullptr when the table has none.
const std::u16string* FindLocaleText(std::u16string_view key);

// Adds an entry; a key already present is replaced, so the last occurrence wins.
void AddLocaleText(std::u16string_view key, std::u16string_view text);
void ClearLocaleTexts();

}  // namespace quillet::texts
