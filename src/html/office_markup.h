// Pieces of office markup the thorough clean-up reads: the declarations of a style
// attribute's value (a declaration ends at a ";" outside quotes and brackets) and the
// conditional blocks office programs write.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet::html {

// The value of the first declaration of that property (case-insensitive), trimmed; empty
// when there is none.
std::u16string StyleDeclarationValue(std::u16string_view style, std::u16string_view property);

// Removes every declaration whose property name (trimmed, as written) drop accepts, and
// returns how many went. What is left is joined with ";" and has no empty declarations.
std::size_t RemoveStyleDeclarations(std::u16string& style,
                                    const std::function<bool(std::u16string_view)>& drop);

// True for a property name that begins with "mso-" (case-insensitive).
bool IsOfficeStyleProperty(std::u16string_view property);

// Removes the "mso-" declarations from every rule of a style sheet (the text of a STYLE
// element); returns how many went.
std::size_t RemoveOfficeDeclarationsFromSheet(std::u16string& sheet);

// What a "!" node's text is among conditional blocks:
// - Hidden: a whole comment "<!--[if ...]> ... <![endif]-->", content only for the
//   programs that understand the condition;
// - Start / End: the bounds of content that browsers which do not understand the
//   condition show ("<![if ...]>", "<!--[if ...]-->", "<!--[if ...]><!-->" and
//   "<![endif]>", "<!--[endif]-->", "<!--<![endif]-->");
// - None: any other markup.
enum class Conditional { None, Hidden, Start, End };
Conditional ClassifyConditional(std::u16string_view markup);

}  // namespace quillet::html
