/*
 * Splits a style attribute's value into its declarations, honouring quotes and brackets, and
 * builds the lookup and the removal on that split. RemoveOfficeDeclarationsFromSheet runs the
 * removal on each innermost brace block of a style sheet. ClassifyConditional sorts a "!" node's
 * text by how it begins and ends.
 */
#include "html/office_markup.h"

#include <vector>

#include "platform/text/text.h"

namespace quillet::html {
namespace {

// The views point into the string given to Split, so they are valid only while that string lives
// and is unchanged.
struct Declaration {
  std::u16string_view text;      // as written, without its ";"
  std::u16string_view property;  // trimmed
  std::u16string_view value;     // trimmed
};

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::vector<Declaration> Split(std::u16string_view style) {
  std::vector<Declaration> out;
  char16_t quote = 0;
  int depth = 0;
  std::size_t start = 0;
  // The loop runs one step past the end and reads a ";" there, so a last declaration without its
  // own ";" is still emitted: "a:b" ends with i = 3 and yields one declaration.
  for (std::size_t i = 0; i <= style.size(); ++i) {
    const char16_t c = i < style.size() ? style[i] : u';';
    if (quote != 0) {
      if (c == quote) quote = 0;
      // An unclosed quote at the end still falls through, so the text after it becomes a
      // declaration.
      if (i < style.size()) continue;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    } else if (c == u'(') {
      ++depth;
      continue;
    } else if (c == u')') {
      if (depth > 0) --depth;
      continue;
    }
    // A ";" inside brackets does not end a declaration: "background:url(a;b)" stays one. At the
    // end of the string, unbalanced brackets do not stop the last declaration.
    if (c != u';' || (depth > 0 && i < style.size())) continue;
    const std::u16string_view text = style.substr(start, i - start);
    start = i + 1;
    // Empty pieces, as in ";;", are skipped.
    if (Trim(text).empty()) continue;
    // Without a colon, the whole trimmed text is the property and the value is empty.
    const std::size_t colon = text.find(u':');
    out.push_back({text, Trim(text.substr(0, colon)),
                   colon == std::u16string_view::npos ? std::u16string_view()
                                                      : Trim(text.substr(colon + 1))});
  }
  return out;
}

}  // namespace

std::u16string StyleDeclarationValue(std::u16string_view style, std::u16string_view property) {
  for (const Declaration& d : Split(style)) {
    if (text::EqualsIgnoreCase(d.property, property)) return std::u16string(d.value);
  }
  return {};
}

std::size_t RemoveStyleDeclarations(std::u16string& style,
                                    const std::function<bool(std::u16string_view)>& drop) {
  const std::vector<Declaration> declarations = Split(style);
  std::size_t removed = 0;
  std::u16string kept;
  for (const Declaration& d : declarations) {
    if (drop(d.property)) {
      ++removed;
      continue;
    }
    if (!kept.empty()) kept += u';';
    kept += Trim(d.text);
  }
  // The style is only rewritten when something went, so an untouched value keeps its spacing and
  // trailing ";".
  if (removed > 0) style = std::move(kept);
  return removed;
}

bool IsOfficeStyleProperty(std::u16string_view property) {
  return property.size() >= 4 && text::EqualsIgnoreCase(property.substr(0, 4), u"mso-");
}

std::size_t RemoveOfficeDeclarationsFromSheet(std::u16string& sheet) {
  // Each innermost "{...}" holds a rule's declarations (@media blocks hold rules).
  std::u16string out;
  std::size_t copied = 0;
  std::size_t removed = 0;
  std::size_t open = std::u16string::npos;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] == u'{') {
      // Each "{" moves the start, so only the innermost block is cleaned; a "}" with no open block
      // is ignored.
      open = i;
    } else if (sheet[i] == u'}' && open != std::u16string::npos) {
      std::u16string block = sheet.substr(open + 1, i - open - 1);
      if (const std::size_t n = RemoveStyleDeclarations(block, IsOfficeStyleProperty); n > 0) {
        removed += n;
        // Copies through the "{" and then the cleaned block; copied becomes i, so the "}" goes out
        // with the next copy.
        out.append(sheet, copied, open + 1 - copied);
        out += block;
        copied = i;
      }
      open = std::u16string::npos;
    }
  }
  if (removed == 0) return 0;
  out.append(sheet, copied);
  sheet = std::move(out);
  return removed;
}

Conditional ClassifyConditional(std::u16string_view m) {
  const auto startsWith = [m](std::u16string_view prefix) {
    return m.size() >= prefix.size() && text::EqualsIgnoreCase(m.substr(0, prefix.size()), prefix);
  };
  const auto endsWith = [m](std::u16string_view suffix) {
    return m.size() >= suffix.size() &&
           text::EqualsIgnoreCase(m.substr(m.size() - suffix.size()), suffix);
  };
  if (startsWith(u"<![if")) return Conditional::Start;
  if (startsWith(u"<![endif")) return Conditional::End;
  // Endif forms are tested before "<!--[if", so a closing comment is never read as an opening one.
  if (startsWith(u"<!--[endif") || startsWith(u"<!--<![endif")) return Conditional::End;
  if (startsWith(u"<!--[if")) {
    if (endsWith(u"<![endif]-->")) return Conditional::Hidden;
    if (endsWith(u"]-->") || endsWith(u"<!-->")) return Conditional::Start;
  }
  return Conditional::None;
}

}  // namespace quillet::html
