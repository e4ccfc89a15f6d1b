// What the view lets through of the document's markup, by the view's allow-list
// (web/view_rules.h): which elements show and as what, and what each attribute becomes.
// Nothing the page builds from the view may run or load from elsewhere: no event handlers,
// no addresses but links of listed schemes, pictures only through the server, styles only
// of listed properties.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/view_style.h"

namespace quillet::web {

// A tag name the view may carry (letters, digits and - _ : . after a letter).
bool IsViewableTagName(std::u16string_view name);

enum class ElementShow {
  AsIs,     // in the allow-list: built as it is
  Neutral,  // shown as a plain span with its content
  Hidden,   // left out with its content
};
// How an element of this tag shows (any case).
ElementShow ShowOf(std::u16string_view tag);

// A link address the view keeps: relative, a fragment, or of a listed scheme. The whole
// value is read as a browser reads it (blanks and controls around it and tabs and line
// breaks inside ignored).
bool IsAllowedLink(std::u16string_view value);

// The value an attribute of an element shows with (names in lower case), or nullopt when
// the view drops it: attributes outside the list, links of other schemes, styles left
// empty. Picture addresses go through picture.
std::optional<std::u16string> ViewAttributeValue(std::u16string_view lowerTag,
                                                 std::u16string_view lowerName,
                                                 std::u16string_view value,
                                                 const PictureAddress& picture);

}  // namespace quillet::web
