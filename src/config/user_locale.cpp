/*
 * Turns POSIX locale names from the environment into numeric locale ids through ICU's
 * uloc_getLCID, falling back to 1033 when no variable is set or the name is unknown.
 */
#include "config/user_locale.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <string>

namespace quillet::config {

std::optional<std::int32_t> KnownLocaleId(std::string_view name) {
  // The code set (".UTF-8") is no part of the locale; a modifier ("@latin") names a script.
  std::string language(name.substr(0, name.find_first_of(".@")));
  const std::size_t at = name.find('@');
  if (at != std::string_view::npos) {
    language += '@';
    language += name.substr(at + 1);
  }
  if (language.empty() || language == "C" || language == "POSIX") return std::nullopt;
  // ICU returns 0 for a name it cannot map.
  const std::uint32_t id = uloc_getLCID(language.c_str());
  if (id == 0) return std::nullopt;
  return static_cast<std::int32_t>(id);
}

std::int32_t LocaleIdOfPosixName(std::string_view name) {
  return KnownLocaleId(name).value_or(kEnglishUsLocaleId);
}

std::int32_t UserDefaultLocaleId() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return LocaleIdOfPosixName(value);
  }
  return kEnglishUsLocaleId;
}

}  // namespace quillet::config
