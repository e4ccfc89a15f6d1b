#include "web/view_sanitize.h"

#include <algorithm>
#include <array>

namespace quillet::web {
namespace {

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The value without blanks and control characters, in ASCII lower case.
std::u16string Squeezed(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (const char16_t c : value) {
    if (c <= 0x20 || c == 0x7F) continue;
    out += AsciiLower(c);
  }
  return out;
}

bool IsAddressAttribute(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 12> kAddresses = {
      u"href",   u"src",      u"action", u"formaction", u"cite",       u"longdesc",
      u"usemap", u"codebase", u"data",   u"xlink:href", u"background", u"poster"};
  return std::find(kAddresses.begin(), kAddresses.end(), name) != kAddresses.end();
}

bool IsPictureAttribute(std::u16string_view tag, std::u16string_view name) {
  if (name == u"background") return true;
  return name == u"src" && (tag == u"img" || tag == u"input");
}

bool IsViewableAttributeName(std::u16string_view name) {
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == u'_' || name[0] == u':')) return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
  });
}

}  // namespace

bool IsViewableTagName(std::u16string_view name) {
  if (name.empty() || !IsAsciiLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
  });
}

bool IsHiddenElement(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 12> kHidden = {
      u"script", u"iframe", u"frame", u"frameset", u"object", u"embed",
      u"applet", u"meta",   u"base",  u"link",     u"title",  u"template"};
  return std::any_of(kHidden.begin(), kHidden.end(), [name](std::u16string_view hidden) {
    return hidden.size() == name.size() &&
           std::equal(hidden.begin(), hidden.end(), name.begin(),
                      [](char16_t a, char16_t b) { return a == AsciiLower(b); });
  });
}

bool IsScriptAddress(std::u16string_view value) {
  const std::u16string squeezed = Squeezed(value.substr(0, 64));
  for (const std::u16string_view scheme :
       {u"javascript:", u"vbscript:", u"livescript:", u"data:"}) {
    if (squeezed.starts_with(scheme)) return true;
  }
  return false;
}

AttributeFate FateOf(std::u16string_view tag, std::u16string_view name, std::u16string_view value) {
  if (!IsViewableAttributeName(name)) return AttributeFate::Drop;
  if (name.size() > 2 && name.starts_with(u"on")) return AttributeFate::Drop;
  if (name == u"srcset" || name == u"srcdoc" || name == u"lowsrc" || name == u"dynsrc" ||
      name == u"ping" || name == u"http-equiv" || name == u"formtarget" || name == u"target") {
    return AttributeFate::Drop;
  }
  if (IsPictureAttribute(tag, name)) return AttributeFate::Picture;
  if (IsAddressAttribute(name) && IsScriptAddress(value)) return AttributeFate::Drop;
  if (name == u"style") {
    const std::u16string squeezed = Squeezed(value);
    for (const std::u16string_view risky :
         {u"expression(", u"javascript:", u"vbscript:", u"behavior:", u"-moz-binding"}) {
      if (squeezed.find(risky) != std::u16string::npos) return AttributeFate::Drop;
    }
  }
  return AttributeFate::Keep;
}

}  // namespace quillet::web
