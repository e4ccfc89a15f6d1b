/*
 * Checks hello's params against fixed lists before anything is applied. Each member name loses its
 * hyphens and is first tested against the properties only the configuration sets, then looked up
 * among those a page may set. Its value is turned into text and checked for its kind and length.
 * The language is kept apart, as a normal tag with its locale id or as an inline document. The
 * first bad member throws, so a page gets its settings only when every member passes.
 */
#include "web/page_params.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "config/user_locale.h"
#include "platform/text/text.h"
#include "web/limits.h"
#include "web/locale_lookup.h"

namespace quillet::web {
namespace {

// Chooses the check ValueFits applies to a value.
enum class Kind { Flag, FontSize, FontName, Color, Language };

struct PageProperty {
  std::u16string_view name;
  Kind kind;
};

// Names match in any case; the spelling here is the one stored in the settings.
constexpr std::array<PageProperty, 19> kPageProperties = {{
    {u"AllowCustomize", Kind::Flag},   {u"ButtonsEdit", Kind::Flag},
    {u"ButtonsSpelling", Kind::Flag},  {u"ButtonsFontSize", Kind::Flag},
    {u"ButtonsFontStyle", Kind::Flag}, {u"ButtonsFontColor", Kind::Flag},
    {u"ButtonsIndent", Kind::Flag},    {u"ButtonsAlign", Kind::Flag},
    {u"ButtonsBullets", Kind::Flag},   {u"ButtonsHyperlink", Kind::Flag},
    {u"ButtonsPicture", Kind::Flag},   {u"ButtonsAbout", Kind::Flag},
    {u"ButtonsTable", Kind::Flag},     {u"ButtonsFind", Kind::Flag},
    {u"FontSize", Kind::FontSize},     {u"FontName", Kind::FontName},
    {u"ForeColor", Kind::Color},       {u"BackColor", Kind::Color},
    {u"Locale", Kind::Language},
}};

// Properties that name documents, lists, folders, servers or accounts.
constexpr std::array<std::u16string_view, 11> kOperatorProperties = {
    u"Options",         u"WDDX",     u"FTPServer", u"FTPUsername", u"FTPPassword", u"ImagesPath",
    u"PostingAcceptor", u"Username", u"Password",  u"TextHTML",    u"SelectedText"};

// Applies to every value except an inline localization document, which kMaxPageLocaleDocument
// bounds instead.
constexpr std::size_t kMaxValueLength = 200;

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Any case of these is accepted, so "TRUE" and an empty value both pass.
bool IsFlag(std::u16string_view value) {
  for (const std::u16string_view flag : {u"true", u"false", u"-1", u"0", u"1", u""}) {
    if (text::EqualsIgnoreCase(value, flag)) return true;
  }
  return false;
}

bool IsFontSize(std::u16string_view value) {
  return value.empty() || (value.size() == 1 && value[0] >= u'0' && value[0] <= u'7');
}

// Font names: letters of any script, digits, blanks and - _ , . ' (a list of faces).
bool IsFontName(std::u16string_view value) {
  return std::all_of(value.begin(), value.end(), [](char16_t c) {
    return IsAsciiAlnum(c) || c > 0x7F || c == u' ' || c == u'-' || c == u'_' || c == u',' ||
           c == u'.' || c == u'\'';
  });
}

// #RGB, #RRGGBB or a colour name.
bool IsColor(std::u16string_view value) {
  if (value.empty()) return true;
  if (value[0] == u'#') {
    const std::u16string_view digits = value.substr(1);
    return (digits.size() == 3 || digits.size() == 6) &&
           std::all_of(digits.begin(), digits.end(), [](char16_t c) {
             return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                    (c >= u'A' && c <= u'F');
           });
  }
  // Names are only checked to be ASCII letters, not matched against a list; "#12" (two digits) is
  // refused.
  return std::all_of(value.begin(), value.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  });
}

bool ValueFits(Kind kind, std::u16string_view value) {
  switch (kind) {
    case Kind::Flag:
      return IsFlag(value);
    case Kind::FontSize:
      return IsFontSize(value);
    case Kind::FontName:
      return IsFontName(value);
    case Kind::Color:
      return IsColor(value);
    case Kind::Language:
      return NormalLanguageTag(value).has_value();
  }
  // Reached only for a value outside the enumerators.
  return false;
}

const PageProperty* FindPageProperty(std::u16string_view name) {
  for (const PageProperty& property : kPageProperties) {
    if (text::EqualsIgnoreCase(property.name, name)) return &property;
  }
  return nullptr;
}

}  // namespace

bool IsOperatorProperty(std::u16string_view name) {
  return std::any_of(kOperatorProperties.begin(), kOperatorProperties.end(),
                     [name](std::u16string_view own) { return text::EqualsIgnoreCase(own, name); });
}

bool IsPageProperty(std::u16string_view name) {
  return FindPageProperty(name) != nullptr;
}

PageSettings CheckPageParams(const json::Value& params) {
  PageSettings settings;
  // Null params give empty settings: Members() of a non-object is an empty list, so the loop does
  // not run.
  if (!params.IsNull() && !params.IsObject())
    throw std::invalid_argument("params must be an object");
  for (const auto& [rawName, value] : params.Members()) {
    // Attribute names are property names without their hyphens; the bag ignores case.
    std::u16string name;
    // "Buttons-Edit" becomes "ButtonsEdit"; a name that yields no text becomes empty and fails as
    // an unknown property.
    for (const char16_t c : json::Value(rawName).Text().value_or(u""))
      if (c != u'-') name += c;
    const std::string shown = text::ToUtf8(name);
    // Tested before the page-property lookup, so a configuration property gets its own message
    // rather than "unknown property".
    if (IsOperatorProperty(name)) {
      throw std::invalid_argument("the page may not set " + shown +
                                  ": the server's configuration decides it");
    }
    const PageProperty* property = FindPageProperty(name);
    if (property == nullptr) throw std::invalid_argument("unknown property " + shown);
    // Attribute values are text; a page that sends a number or a flag means its text.
    auto text = value.Text();
    if (!text && (value.IsNumber() || value.IsBool()))
      text = json::Value(json::Write(value)).Text();
    // The language may also be a whole localization document of the page's own.
    if (property->kind == Kind::Language && text && IsInlineLocaleDocument(*text)) {
      if (text->size() > kMaxPageLocaleDocument)
        throw std::invalid_argument("the value of " + shown + " is too long");
      settings.localeDocument = std::move(*text);
      continue;
    }
    if (!text || text->size() > kMaxValueLength || !ValueFits(property->kind, *text)) {
      throw std::invalid_argument("the value of " + shown + " is not allowed");
    }
    if (property->kind == Kind::Language) {
      // The tag is present here because ValueFits already required NormalLanguageTag to succeed.
      std::string tag = *NormalLanguageTag(*text);
      std::string posix = tag;
      std::replace(posix.begin(), posix.end(), '-', '_');
      // Looked up in its underscore form, "de-DE" as "de_DE". A later Locale member overwrites the
      // tag and id set by an earlier one.
      settings.localeId = config::LocaleIdOfPosixName(posix);
      settings.languageTag = std::move(tag);
      continue;
    }
    // A page's "buttonsedit" is stored as "ButtonsEdit"; a repeated property is appended again,
    // not merged.
    settings.properties.emplace_back(std::u16string(property->name), std::move(*text));
  }
  return settings;
}

}  // namespace quillet::web
