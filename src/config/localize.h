// Localized texts by key, with the English default compiled into the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::config {

// The text for key from the localization table of this user-interface thread, or
// defaultText when the table has no entry. An entry whose text is empty counts only when
// allowEmpty is true; otherwise the default is returned.
std::u16string LocalizeString(std::u16string_view key, std::u16string_view defaultText,
                              bool allowEmpty = false);

}  // namespace quillet::config

namespace quillet::ui {
class Form;
}

namespace quillet::config {

// Applies the localized texts to a form's caption and its controls' captions, keyed by
// their Tag values, in designed order. Without a loaded table the designed texts stay.
void LocalizeForm(ui::Form& form);

}  // namespace quillet::config

namespace quillet::config {

// Loads the localization document for source and the user's locale id into the thread's
// table. Until localization is built, nothing is loaded and the defaults stay.
void LoadLocale(std::u16string_view source, std::int32_t localeId);
// True when source with localeId differs from what was loaded last.
bool IsLocaleChanged(std::u16string_view source, std::int32_t localeId);

}  // namespace quillet::config
