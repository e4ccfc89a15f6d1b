// The user's default locale id, the number the localization files are named after, taken
// from the environment's locale settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet::config {

inline constexpr std::int32_t kEnglishUsLocaleId = 1033;

// The locale id of a POSIX locale name such as "de_DE.UTF-8" or "sr_RS@latin" (the code set
// is ignored): 1031 for German (Germany), 2057 for English (United Kingdom). "C", "POSIX",
// the empty name and names the locale tables do not know give 1033.
std::int32_t LocaleIdOfPosixName(std::string_view name);

// The locale id of a POSIX locale name the locale tables know; none for "C", "POSIX", the
// empty name and names they do not know ("xx_YY").
std::optional<std::int32_t> KnownLocaleId(std::string_view name);

// The locale id of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::int32_t UserDefaultLocaleId();

}  // namespace quillet::config
