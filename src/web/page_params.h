// What a page may set through its element's attributes: presentation only (fonts,
// colours, button groups, the toolbar's customize switch, the language). Everything that
// names a file, folder, address, server or account is the server's configuration's to set;
// a page that names one is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "web/json.h"

namespace quillet::web {

// The page's params, checked: the property bag entries to apply, and the page's language:
// a tag (the key of one of the server's localization documents) with the locale id it
// stands for, or a whole localization document of the page's own.
struct PageSettings {
  std::vector<std::pair<std::u16string, std::u16string>> properties;
  std::optional<std::int32_t> localeId;
  std::optional<std::string> languageTag;  // in its usual spelling: "de-DE"
  std::optional<std::u16string> localeDocument;
};

// Checks hello's params (attribute names, hyphens dropped, any case; values text, numbers
// or flags). Throws std::invalid_argument naming the first property the page may not set
// or whose value is not of its kind; nothing is applied then.
PageSettings CheckPageParams(const json::Value& params);

// Whether name (any case) is a property only the server's configuration sets.
bool IsOperatorProperty(std::u16string_view name);
// Whether name (any case) is a property a page may set.
bool IsPageProperty(std::u16string_view name);

}  // namespace quillet::web
