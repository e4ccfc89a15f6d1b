#include "config/localize.h"

namespace quillet::config {

// Until the localization document is read, every key gives its English default.
std::u16string LocalizeString(std::u16string_view /*key*/, std::u16string_view defaultText,
                              bool /*allowEmpty*/) {
  return std::u16string(defaultText);
}

}  // namespace quillet::config
