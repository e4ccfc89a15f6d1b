// Style text as the view carries it: only the properties and functions of the view's
// allow-list, url(...) only where a picture goes and then pointing at the server, no
// @import or other at-rule but @media. Names are read as a browser reads them (escapes and
// comments resolved), so spelling a name differently does not get it through.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet::web {

// Maps a picture's address in the document to the address the view shows.
using PictureAddress = std::function<std::u16string(std::u16string_view source)>;

// The declarations of a style attribute that the view keeps, as "name:value;name:value".
std::u16string CleanDeclarations(std::u16string_view style, const PictureAddress& picture);

// A style sheet's rules that the view keeps: style rules with their kept declarations and
// @media blocks of such rules.
std::u16string CleanStyleSheet(std::u16string_view sheet, const PictureAddress& picture);

}  // namespace quillet::web
