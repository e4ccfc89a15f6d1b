// What the view lets through of the document's markup: which elements show, and what each
// attribute becomes. Nothing the page builds from the view may run: no event handlers, no
// script or data addresses (pictures go through the server), no script-bearing styles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::web {

// A tag name the view may carry (letters, digits and - _ : . after a letter).
bool IsViewableTagName(std::u16string_view name);
// Elements that never show (any case): scripts, embedded pages and objects, document
// metadata.
bool IsHiddenElement(std::u16string_view name);
// javascript:, vbscript:, livescript: and data: addresses, with the blanks and control
// characters a browser ignores.
bool IsScriptAddress(std::u16string_view value);

enum class AttributeFate { Keep, Drop, Picture };
// What happens to an attribute of an element (names in lower case): event handlers, bad
// names, script addresses and unsafe styles are dropped; picture addresses go to the
// server.
AttributeFate FateOf(std::u16string_view lowerTag, std::u16string_view lowerName,
                     std::u16string_view value);

}  // namespace quillet::web
