/*
 * Holds the view's allow-list as constant tables and hands each out as a span, so the server's
 * cleaning and the page's module read the same entries. Contains compares exactly, so every entry
 * is written in ASCII lower case and callers lower-case names before asking. Module writes all
 * tables as a JavaScript module with a JSON object: each list in turn, then the neutral element
 * and the picture path.
 */
#include "web/view_rules.h"

#include <algorithm>
#include <iterator>

#include "platform/text/text.h"

namespace quillet::web::view_rules {
namespace {

// ShowOf looks tags up here after lower-casing them; the order matters only to the page, which
// receives the list as written.
constexpr std::u16string_view kElements[] = {
    u"a",        u"abbr",       u"acronym", u"address",    u"article",  u"aside",  u"b",
    u"bdi",      u"bdo",        u"big",     u"blockquote", u"br",       u"button", u"caption",
    u"center",   u"cite",       u"code",    u"col",        u"colgroup", u"dd",     u"del",
    u"details",  u"dfn",        u"dir",     u"div",        u"dl",       u"dt",     u"em",
    u"fieldset", u"figcaption", u"figure",  u"font",       u"footer",   u"form",   u"h1",
    u"h2",       u"h3",         u"h4",      u"h5",         u"h6",       u"header", u"hr",
    u"i",        u"img",        u"input",   u"ins",        u"kbd",      u"label",  u"legend",
    u"li",       u"main",       u"mark",    u"menu",       u"nav",      u"nobr",   u"ol",
    u"optgroup", u"option",     u"p",       u"pre",        u"q",        u"s",      u"samp",
    u"section",  u"select",     u"small",   u"span",       u"strike",   u"strong", u"style",
    u"sub",      u"summary",    u"sup",     u"table",      u"tbody",    u"td",     u"textarea",
    u"tfoot",    u"th",         u"thead",   u"time",       u"tr",       u"tt",     u"u",
    u"ul",       u"var",        u"wbr",
};

// Checked only after Elements(), so a tag in both would be built as it is; a tag in neither shows
// as kNeutralElement.
constexpr std::u16string_view kHiddenElements[] = {
    u"script", u"noscript", u"template", u"iframe",  u"frame",  u"frameset", u"noframes", u"object",
    u"embed",  u"applet",   u"param",    u"noembed", u"meta",   u"base",     u"link",     u"title",
    u"head",   u"bgsound",  u"video",    u"audio",   u"source", u"track",    u"svg",      u"math",
    u"canvas", u"portal",   u"comment",  u"xml",     u"dialog", u"slot",
};

// A name missing here is dropped before its value is read, so each attribute named in
// kLinkAttributes or kPictureAttributes must also be listed here to survive.
constexpr std::u16string_view kAttributes[] = {
    u"abbr",     u"align",   u"alink",       u"alt",         u"axis",        u"background",
    u"bgcolor",  u"border",  u"cellpadding", u"cellspacing", u"char",        u"charoff",
    u"checked",  u"cite",    u"class",       u"clear",       u"color",       u"cols",
    u"colspan",  u"compact", u"datetime",    u"dir",         u"disabled",    u"face",
    u"for",      u"frame",   u"headers",     u"height",      u"hidden",      u"href",
    u"hspace",   u"id",      u"label",       u"lang",        u"link",        u"maxlength",
    u"multiple", u"name",    u"noshade",     u"nowrap",      u"placeholder", u"readonly",
    u"reversed", u"rows",    u"rowspan",     u"rules",       u"scope",       u"selected",
    u"size",     u"span",    u"src",         u"start",       u"style",       u"summary",
    u"text",     u"title",   u"type",        u"valign",      u"value",       u"vlink",
    u"vspace",   u"width",   u"wrap",
};

// An attribute named here is kept only on the elements paired with it: cite on a div matches the
// name but no element, so UseIn answers Elsewhere and the value is dropped.
constexpr AddressAttribute kLinkAttributes[] = {
    {u"a", u"href"},   {u"blockquote", u"cite"}, {u"q", u"cite"},
    {u"del", u"cite"}, {u"ins", u"cite"},
};
// Compared with the lower-cased text before the first colon, when that colon comes ahead of any /,
// ? or #; an address without such a colon needs no listed scheme.
constexpr std::u16string_view kLinkSchemes[] = {u"http", u"https", u"mailto", u"ftp", u"tel"};
// The "*" entry makes background a picture address on every element, while src is one only on img
// and input.
constexpr AddressAttribute kPictureAttributes[] = {
    {u"img", u"src"},
    {u"input", u"src"},
    {u"*", u"background"},
};

// Declaration checks the lower-cased property name here; an unlisted property drops only its own
// declaration.
constexpr std::u16string_view kStyleProperties[] = {
    u"background",
    u"background-attachment",
    u"background-color",
    u"background-image",
    u"background-position",
    u"background-repeat",
    u"background-size",
    u"border",
    u"border-bottom",
    u"border-bottom-color",
    u"border-bottom-style",
    u"border-bottom-width",
    u"border-collapse",
    u"border-color",
    u"border-left",
    u"border-left-color",
    u"border-left-style",
    u"border-left-width",
    u"border-radius",
    u"border-right",
    u"border-right-color",
    u"border-right-style",
    u"border-right-width",
    u"border-spacing",
    u"border-style",
    u"border-top",
    u"border-top-color",
    u"border-top-style",
    u"border-top-width",
    u"border-width",
    u"box-sizing",
    u"caption-side",
    u"clear",
    u"color",
    u"direction",
    u"display",
    u"empty-cells",
    u"float",
    u"font",
    u"font-family",
    u"font-size",
    u"font-stretch",
    u"font-style",
    u"font-variant",
    u"font-weight",
    u"height",
    u"letter-spacing",
    u"line-height",
    u"list-style",
    u"list-style-image",
    u"list-style-position",
    u"list-style-type",
    u"margin",
    u"margin-bottom",
    u"margin-left",
    u"margin-right",
    u"margin-top",
    u"max-height",
    u"max-width",
    u"min-height",
    u"min-width",
    u"opacity",
    u"overflow",
    u"overflow-wrap",
    u"padding",
    u"padding-bottom",
    u"padding-left",
    u"padding-right",
    u"padding-top",
    u"table-layout",
    u"text-align",
    u"text-decoration",
    u"text-decoration-color",
    u"text-decoration-line",
    u"text-decoration-style",
    u"text-indent",
    u"text-shadow",
    u"text-transform",
    u"unicode-bidi",
    u"vertical-align",
    u"visibility",
    u"white-space",
    u"width",
    u"word-break",
    u"word-spacing",
    u"word-wrap",
};
// An address in any other property rejects its value, and so its declaration.
constexpr std::u16string_view kPictureProperties[] = {u"background", u"background-image",
                                                      u"list-style", u"list-style-image"};
// url is handled before this list is read; any other unlisted function rejects the value.
constexpr std::u16string_view kStyleFunctions[] = {u"rgb", u"rgba", u"hsl", u"hsla", u"calc"};

// Writes a JSON string in UTF-8, escaping only quotes and backslashes; all other bytes are copied
// as they are.
void AppendString(std::string& out, std::u16string_view value) {
  out += '"';
  for (const char c : text::ToUtf8(value)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Writes "  "name": [...]," and a line break; the comma relies on Module writing more keys after
// every list.
void AppendList(std::string& out, std::string_view name,
                std::span<const std::u16string_view> list) {
  out += "  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    AppendString(out, list[i]);
  }
  out += "],\n";
}

// Like AppendList, with each entry a two-item array such as ["a", "href"].
void AppendPairs(std::string& out, std::string_view name, std::span<const AddressAttribute> list) {
  out += "  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    out += '[';
    AppendString(out, list[i].element);
    out += ", ";
    AppendString(out, list[i].attribute);
    out += ']';
  }
  out += "],\n";
}

}  // namespace

// The spans point at static arrays, so they stay valid for the whole run.
std::span<const std::u16string_view> Elements() {
  return kElements;
}
std::span<const std::u16string_view> HiddenElements() {
  return kHiddenElements;
}
std::span<const std::u16string_view> Attributes() {
  return kAttributes;
}
std::span<const AddressAttribute> LinkAttributes() {
  return kLinkAttributes;
}
std::span<const std::u16string_view> LinkSchemes() {
  return kLinkSchemes;
}
std::span<const AddressAttribute> PictureAttributes() {
  return kPictureAttributes;
}
std::span<const std::u16string_view> StyleProperties() {
  return kStyleProperties;
}
std::span<const std::u16string_view> PictureProperties() {
  return kPictureProperties;
}
std::span<const std::u16string_view> StyleFunctions() {
  return kStyleFunctions;
}

// A linear, case-sensitive search: "SPAN" is not found in Elements().
bool Contains(std::span<const std::u16string_view> list, std::u16string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Module() {
  std::string out = "// The view's allow-list, written by the server from its own table.\n";
  out += "export default {\n";
  AppendList(out, "elements", Elements());
  AppendList(out, "hiddenElements", HiddenElements());
  AppendList(out, "attributes", Attributes());
  AppendPairs(out, "linkAttributes", LinkAttributes());
  AppendList(out, "linkSchemes", LinkSchemes());
  AppendPairs(out, "pictureAttributes", PictureAttributes());
  AppendList(out, "styleProperties", StyleProperties());
  AppendList(out, "pictureProperties", PictureProperties());
  AppendList(out, "styleFunctions", StyleFunctions());
  out += "  \"neutralElement\": ";
  AppendString(out, kNeutralElement);
  // picturePath is written last without a trailing comma, so the object stays valid JSON; a key
  // added after it needs a comma first.
  out += ",\n  \"picturePath\": ";
  AppendString(out, kPicturePath);
  out += "\n};\n";
  return out;
}

}  // namespace quillet::web::view_rules
