// Attribute texts for the HTML the dialogs put into the document.
#pragma once

#include <string>
#include <string_view>

namespace quillet::dialogs {

// " " + lower-cased name + "=" + the quoted value (html::FormatAttr), with "<" and ">"
// written as character references, so that a value holding markup (a SCRIPT tag, say)
// stays one attribute value and is never taken for content by what reads the HTML next.
std::u16string AttributeText(std::u16string_view name, std::u16string_view value);

}  // namespace quillet::dialogs
