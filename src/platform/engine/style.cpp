/*
 * Reads and rewrites the declarations of an element's style attribute: Split cuts the attribute
 * text into property and value views, the getter keeps the last match, and the setter rebuilds the
 * whole text from the split declarations.
 */
#include "platform/engine/style.h"

#include <vector>

namespace quillet::engine {
namespace {

struct Declaration {
  std::u16string_view property;
  std::u16string_view value;
};

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (IsAsciiSpace(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && (IsAsciiSpace(s.back())))
    s.remove_suffix(1);
  return s;
}

// Splits "a: b; c: d" at semicolons outside quotes and parentheses.
std::vector<Declaration> Split(std::u16string_view css) {
  std::vector<Declaration> out;
  std::size_t start = 0;
  char16_t quote = 0;
  int depth = 0;
  // The loop runs one step past the end so the text after the last semicolon is flushed too; for
  // "background: url(a;b); color: red" the semicolon inside the parentheses is skipped and two
  // declarations come out.
  for (std::size_t i = 0; i <= css.size(); ++i) {
    const bool end = i == css.size();
    if (!end) {
      const char16_t c = css[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == u'"' || c == u'\'') {
        quote = c;
        continue;
      }
      if (c == u'(') ++depth;
      if (c == u')' && depth > 0) --depth;
      if (c != u';' || depth > 0) continue;
    }
    const std::u16string_view item = css.substr(start, i - start);
    const std::size_t colon = item.find(u':');
    // An item without a colon, or with nothing before it, is dropped.
    if (colon != std::u16string_view::npos) {
      const auto property = Trim(item.substr(0, colon));
      if (!property.empty()) out.push_back({property, Trim(item.substr(colon + 1))});
    }
    start = i + 1;
  }
  return out;
}

}  // namespace

std::u16string Style::cssText() const {
  return element_->getAttribute(u"style").value_or(std::u16string());
}

std::u16string Style::getPropertyValue(std::u16string_view property) const {
  // Kept in a local string because the declarations Split returns are views into it.
  const std::u16string css = cssText();
  std::u16string value;
  for (const Declaration& d : Split(css)) {
    if (EqualsAsciiIgnoreCase(d.property, property)) value.assign(d.value);
  }
  return value;
}

void Style::setProperty(std::u16string_view property, std::u16string_view value) {
  const std::u16string css = cssText();
  std::u16string result;
  bool replaced = false;
  auto add = [&result](std::u16string_view p, std::u16string_view v) {
    if (!result.empty()) result.append(u"; ");
    result.append(p);
    result.append(u": ");
    result.append(v);
  };
  // The first match is replaced where it stands, under its written name, and later matches are
  // dropped: "color: red;width:5px;COLOR:x" set to "blue" becomes "color: blue; width: 5px".
  for (const Declaration& d : Split(css)) {
    if (EqualsAsciiIgnoreCase(d.property, property)) {
      if (!replaced && !value.empty()) add(d.property, value);
      replaced = true;
      continue;
    }
    add(d.property, d.value);
  }
  if (!replaced && !value.empty()) add(property, value);
  if (result.empty()) {
    element_->removeAttribute(u"style");
  } else {
    element_->setAttribute(u"style", result);
  }
}

}  // namespace quillet::engine
