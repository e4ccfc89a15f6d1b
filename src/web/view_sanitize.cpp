#include "web/view_sanitize.h"

#include <algorithm>
#include <span>

#include "web/view_rules.h"

namespace quillet::web {
namespace {

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

enum class AddressUse { None, Here, Elsewhere };

// Whether an attribute holds an address of the list on this element, or only on others.
AddressUse UseIn(std::span<const view_rules::AddressAttribute> list, std::u16string_view tag,
                 std::u16string_view name) {
  AddressUse use = AddressUse::None;
  for (const auto& address : list) {
    if (address.attribute != name) continue;
    if (address.element == u"*" || address.element == tag) return AddressUse::Here;
    use = AddressUse::Elsewhere;
  }
  return use;
}

}  // namespace

bool IsViewableTagName(std::u16string_view name) {
  if (name.empty() || !IsAsciiLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
  });
}

ElementShow ShowOf(std::u16string_view tag) {
  if (!IsViewableTagName(tag)) return ElementShow::Hidden;
  const std::u16string lower = AsciiLower(tag);
  if (view_rules::Contains(view_rules::Elements(), lower)) return ElementShow::AsIs;
  if (view_rules::Contains(view_rules::HiddenElements(), lower)) return ElementShow::Hidden;
  return ElementShow::Neutral;
}

bool IsAllowedLink(std::u16string_view value) {
  // Blanks and controls around the address do not count, nor tabs and line breaks in it.
  const auto outer = [](char16_t c) { return c <= 0x20; };
  while (!value.empty() && outer(value.front()))
    value.remove_prefix(1);
  while (!value.empty() && outer(value.back()))
    value.remove_suffix(1);
  std::u16string address;
  for (const char16_t c : value)
    if (c != u'\t' && c != u'\n' && c != u'\r') address += c;
  // Anything before a colon that comes ahead of the path, query or fragment is a scheme.
  const std::size_t colon = address.find_first_of(u":/?#");
  if (colon == std::u16string::npos || address[colon] != u':') return true;
  return view_rules::Contains(view_rules::LinkSchemes(), AsciiLower(address.substr(0, colon)));
}

std::optional<std::u16string> ViewAttributeValue(std::u16string_view tag, std::u16string_view name,
                                                 std::u16string_view value,
                                                 const PictureAddress& picture) {
  if (!view_rules::Contains(view_rules::Attributes(), name)) return std::nullopt;
  const AddressUse asPicture = UseIn(view_rules::PictureAttributes(), tag, name);
  const AddressUse asLink = UseIn(view_rules::LinkAttributes(), tag, name);
  // An address on an element that does not show it as a link or picture (src of a frame
  // or a sound, href of a style sheet) would load something else.
  if (asPicture == AddressUse::Elsewhere || asLink == AddressUse::Elsewhere) return std::nullopt;
  if (asPicture == AddressUse::Here) {
    if (value.empty() || !picture) return std::nullopt;
    std::u16string address = picture(value);
    if (address.empty()) return std::nullopt;
    return address;
  }
  if (asLink == AddressUse::Here) {
    if (!IsAllowedLink(value)) return std::nullopt;
    return std::u16string(value);
  }
  if (name == u"style") {
    std::u16string style = CleanDeclarations(value, picture);
    if (style.empty()) return std::nullopt;
    return style;
  }
  return std::u16string(value);
}

}  // namespace quillet::web
