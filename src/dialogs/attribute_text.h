// Attribute texts for the HTML the dialogs put into the document.
#pragma once

#include <string>
#include <string_view>

namespace quillet::dialogs {

// " " + lower-cased name + "=" + the value in double quotes, written once as HTML: "&",
// the double quote, "<" and ">" become character references. The value is what the person
// sees (already decoded), so it reads back as exactly that value, and a value holding
// markup (a SCRIPT tag, say) stays one attribute value.
std::u16string AttributeText(std::u16string_view name, std::u16string_view value);

}  // namespace quillet::dialogs
