#include "html/script_free.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "html/protect_content.h"

namespace quillet::html {
namespace {

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The text without blanks, control characters and (in styles) escapes' backslashes, in
// ASCII lower case: what a browser matches schemes and keywords against.
std::u16string Squeezed(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c <= 0x20 || c == 0x7F || c == u'\\') continue;
    out += AsciiLower(c);
  }
  return out;
}

bool EqualsLower(std::u16string_view name, std::u16string_view lower) {
  return name.size() == lower.size() &&
         std::equal(name.begin(), name.end(), lower.begin(),
                    [](char16_t a, char16_t b) { return AsciiLower(a) == b; });
}

template <std::size_t N>
bool IsOneOf(std::u16string_view name, const std::array<std::u16string_view, N>& lowerNames) {
  return std::any_of(lowerNames.begin(), lowerNames.end(),
                     [name](std::u16string_view lower) { return EqualsLower(name, lower); });
}

constexpr std::array<std::u16string_view, 12> kActiveElements = {
    u"script", u"noscript", u"iframe", u"frame", u"frameset", u"object",
    u"embed",  u"applet",   u"base",   u"link",  u"meta",     u"comment"};

// The editing surface holds scripts, applets and embeds wrapped as raw text that is
// written back out as it came (protect_content.h): the wrapper goes whole.
bool IsProtectionWrapper(const engine::Element& element) {
  return std::any_of(element.childNodes().begin(), element.childNodes().end(),
                     [](const engine::NodePtr& child) {
                       const engine::Element* inner = child->asElement();
                       return inner != nullptr && IsProtectedContent(*inner);
                     });
}

constexpr std::array<std::u16string_view, 17> kAddressAttributes = {
    u"href",       u"src",    u"action",  u"formaction", u"data",       u"codebase",
    u"background", u"lowsrc", u"dynsrc",  u"poster",     u"xlink:href", u"cite",
    u"longdesc",   u"usemap", u"profile", u"manifest",   u"archive"};

bool IsActiveStyle(std::u16string_view style) {
  const std::u16string squeezed = Squeezed(style);
  for (const std::u16string_view risky :
       {u"expression(", u"javascript:", u"vbscript:", u"livescript:", u"behavior:", u"-moz-binding",
        u"behaviour:"}) {
    if (squeezed.find(risky) != std::u16string::npos) return true;
  }
  return false;
}

bool IsActiveAttribute(const engine::Attribute& attribute) {
  const std::u16string_view name = attribute.name;
  if (name.size() > 2 && AsciiLower(name[0]) == u'o' && AsciiLower(name[1]) == u'n') return true;
  if (EqualsLower(name, u"srcdoc")) return true;
  if (EqualsLower(name, u"style")) return IsActiveStyle(attribute.value);
  return IsOneOf(name, kAddressAttributes) && IsScriptAddress(attribute.value);
}

}  // namespace

bool IsScriptAddress(std::u16string_view address) {
  // Only the scheme matters: blanks and controls are skipped up to the first colon.
  std::u16string scheme;
  for (const char16_t c : address) {
    if (c <= 0x20 || c == 0x7F) continue;
    if (c == u':') break;
    scheme += AsciiLower(c);
    if (scheme.size() > 16) return false;
  }
  for (const std::u16string_view active : {u"javascript", u"vbscript", u"livescript", u"mocha"}) {
    if (scheme == active) return true;
  }
  if (scheme != u"data") return false;
  // data: pictures are inert; data: pages and scripts are not.
  const std::u16string squeezed = Squeezed(address);
  return !squeezed.starts_with(u"data:image/") || squeezed.starts_with(u"data:image/svg");
}

void RemoveScripting(engine::Element& element) {
  // Depth-first with a stack of its own: documents may nest deeper than a thread's stack.
  std::vector<engine::Element*> pending{&element};
  while (!pending.empty()) {
    engine::Element& parent = *pending.back();
    pending.pop_back();
    const auto& children = parent.childNodes();
    for (std::size_t i = children.size(); i-- > 0;) {
      engine::Element* child = children[i]->asElement();
      if (child == nullptr || child->isMarkup()) continue;
      if (IsOneOf(child->TagName(), kActiveElements) || IsProtectionWrapper(*child)) {
        parent.removeChildAt(i);
        continue;
      }
      std::erase_if(child->mutableAttributes(), IsActiveAttribute);
      pending.push_back(child);
    }
  }
}

}  // namespace quillet::html
