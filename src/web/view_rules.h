// The one table of what the page's view may carry: elements, attributes, address schemes and
// style properties. The server cleans the view with it and serves it to the page as the
// module /quillet-view-rules.js, which the element filters with again: both sides read the
// same lists. Names are in ASCII lower case.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillet::web::view_rules {

// Elements the view builds as they are.
std::span<const std::u16string_view> Elements();
// Elements left out of the view with their content: they run, load, embed or describe
// something rather than show text. Other elements outside Elements() show as a plain
// span (with their content) so that nothing of the text is lost.
std::span<const std::u16string_view> HiddenElements();
// Attributes the view keeps on any element it shows; links and pictures are checked
// further.
std::span<const std::u16string_view> Attributes();
// An attribute of an element ("*": any element) that holds an address.
struct AddressAttribute {
  std::u16string_view element;
  std::u16string_view attribute;
};
// Links, which the view keeps as written when the scheme is in LinkSchemes() or there is
// none (relative, fragment).
std::span<const AddressAttribute> LinkAttributes();
std::span<const std::u16string_view> LinkSchemes();
// Pictures, which the view points at the server's /picture. An address attribute on an
// element not listed with it is dropped.
std::span<const AddressAttribute> PictureAttributes();
// Style properties the view keeps (a longhand of a listed shorthand counts as listed on
// the page, where the browser expands shorthands).
std::span<const std::u16string_view> StyleProperties();
// Properties whose url(...) values the view points at /picture; elsewhere url(...) drops
// the declaration.
std::span<const std::u16string_view> PictureProperties();
// Functions a style value may use besides url(...).
std::span<const std::u16string_view> StyleFunctions();
// The element a tag outside Elements() and HiddenElements() shows as.
inline constexpr std::u16string_view kNeutralElement = u"span";
// The path of the server's pictures.
inline constexpr std::u16string_view kPicturePath = u"/picture";

// Whether name is in list.
bool Contains(std::span<const std::u16string_view> list, std::u16string_view name);

// The table as a JavaScript module (`export default {...}`, plain JSON inside).
std::string Module();

}  // namespace quillet::web::view_rules
