#include "config/localize.h"

namespace quillet::config {

// Until the localization document is read, every key gives its English default.
std::u16string LocalizeString(std::u16string_view /*key*/, std::u16string_view defaultText,
                              bool /*allowEmpty*/) {
  return std::u16string(defaultText);
}

}  // namespace quillet::config

namespace quillet::config {

// The designed English texts are the defaults; with no table loaded there is nothing to
// apply.
void LocalizeForm(ui::Form& /*form*/) {}

}  // namespace quillet::config

namespace quillet::config {

void LoadLocale(std::u16string_view /*source*/, std::int32_t /*localeId*/) {}

bool IsLocaleChanged(std::u16string_view /*source*/, std::int32_t /*localeId*/) {
  return false;
}

}  // namespace quillet::config
