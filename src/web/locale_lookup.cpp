#include "web/locale_lookup.h"

#include <algorithm>

#include "config/localize.h"
#include "config/user_locale.h"
#include "platform/text/text.h"

namespace quillet::web {
namespace {

namespace fs = std::filesystem;

// Checked on the whole value before it is split, so a long value costs no parsing.
constexpr std::size_t kMaxTagLength = 35;
constexpr std::size_t kMaxPartLength = 8;

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Only ASCII letters change case; callers pass characters already checked to be ASCII letters or
// digits, so narrowing to char loses nothing.
char Lower(char16_t c) {
  return static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
}

char Upper(char16_t c) {
  return static_cast<char>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
}

// Parts after the language: a four-letter script in title case ("Latn"), a two-letter
// region in upper case ("DE"), anything else in lower case.
std::string NormalPart(std::u16string_view part) {
  std::string normal;
  const bool letters = std::all_of(part.begin(), part.end(), IsAsciiLetter);
  for (std::size_t i = 0; i < part.size(); ++i) {
    // "latn" gives "Latn" and "rs" gives "RS"; "419" has digits, so it stays as written, and
    // "valencia" is lowered.
    const bool upper = letters && (part.size() == 2 || (part.size() == 4 && i == 0));
    normal += upper ? Upper(part[i]) : Lower(part[i]);
  }
  return normal;
}

// "de-DE" is looked up as "de_DE"; the result is whatever config::KnownLocaleId gives for that
// spelling.
std::optional<std::int32_t> LocaleIdOfTag(std::string_view tag) {
  std::string posix(tag);
  std::replace(posix.begin(), posix.end(), '-', '_');
  return config::KnownLocaleId(posix);
}

// Keeps the order of first appearance, so a name produced twice (tag "de" yields "de.xml" both as
// the tag and as its language) is tried once.
void AddOnce(std::vector<std::string>& names, std::string name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

}  // namespace

std::optional<std::string> NormalLanguageTag(std::u16string_view value) {
  if (value.empty() || value.size() > kMaxTagLength) return std::nullopt;
  std::string normal;
  std::size_t start = 0;
  // The last part ends at size(), so start becomes size()+1 and the loop stops. A trailing or
  // doubled separator ("de-", "de--DE") yields an empty part and is refused.
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find_first_of(u"-_", start), value.size());
    const std::u16string_view part = value.substr(start, end - start);
    if (part.empty() || part.size() > kMaxPartLength) return std::nullopt;
    if (!std::all_of(part.begin(), part.end(),
                     [](char16_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c); })) {
      return std::nullopt;
    }
    if (start == 0) {
      if (part.size() < 2 || part.size() > 3 ||
          !std::all_of(part.begin(), part.end(), IsAsciiLetter))
        return std::nullopt;
      for (const char16_t c : part)
        normal += Lower(c);
    } else {
      normal += '-';
      normal += NormalPart(part);
    }
    start = end + 1;
  }
  return normal;
}

bool IsInlineLocaleDocument(std::u16string_view value) {
  const std::size_t first = value.find_first_not_of(u" \t\r\n");
  return first != std::u16string_view::npos && value[first] == u'<';
}

std::vector<std::string> LocaleDocumentNames(std::string_view tag) {
  // With no "-", find gives npos and substr takes the whole tag.
  const std::string language(tag.substr(0, tag.find('-')));
  std::vector<std::string> names;
  const auto byId = [](std::int32_t id) { return text::ToUtf8(config::LocaleFileName(id)); };
  AddOnce(names, std::string(tag) + ".xml");
  // Ids below 1024 stand for a language, not one of its countries: no file is named so.
  const auto id = LocaleIdOfTag(tag);
  // Only ids of 1024 and above get a name of their own; an unknown tag adds nothing here.
  if (id && *id >= 1024) AddOnce(names, byId(*id));
  AddOnce(names, language + ".xml");
  // The language's first country: sub-language 1 of the primary language.
  if (const auto primary = id ? id : LocaleIdOfTag(language))
    AddOnce(names, byId((*primary & 0x3FF) + 1024));
  return names;
}

std::optional<fs::path> FindLocaleDocument(const fs::path& folder, std::string_view tag) {
  // An empty folder finds nothing, rather than searching the working directory.
  if (folder.empty()) return std::nullopt;
  for (const std::string& name : LocaleDocumentNames(tag)) {
    // The error_code form makes an unreadable or missing path count as not found instead of
    // throwing.
    std::error_code ec;
    const fs::path path = folder / name;
    if (fs::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

std::u16string LocaleSourceForTag(const fs::path& folder, std::string_view tag) {
  const auto found = FindLocaleDocument(folder, tag);
  if (!found) return std::u16string(kBuiltInEnglish);
  return u"file://" + text::FromUtf8(found->string());
}

}  // namespace quillet::web
