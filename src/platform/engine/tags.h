// The HTML tags the engine knows and the habits attached to each: void, raw text,
// block level, which implied ends a start tag causes, and the object model type name.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillet::engine {

// Known tags. Unknown and prefixed names are Unknown; "!" nodes (comments and other
// "<!...>" or "<?...>" constructs) are Markup; a stray end tag is Stray.
enum class TagId : std::uint8_t {
  Unknown,
  Markup,
  Stray,
  A,
  ABBR,
  ACRONYM,
  ADDRESS,
  APPLET,
  AREA,
  B,
  BASE,
  BASEFONT,
  BDO,
  BGSOUND,
  BIG,
  BLINK,
  BLOCKQUOTE,
  BODY,
  BR,
  BUTTON,
  CAPTION,
  CENTER,
  CITE,
  CODE,
  COL,
  COLGROUP,
  COMMENT,
  DD,
  DEL,
  DFN,
  DIR,
  DIV,
  DL,
  DT,
  EM,
  EMBED,
  FIELDSET,
  FONT,
  FORM,
  FRAME,
  FRAMESET,
  H1,
  H2,
  H3,
  H4,
  H5,
  H6,
  HEAD,
  HR,
  HTML,
  I,
  IFRAME,
  IMG,
  INPUT,
  INS,
  ISINDEX,
  KBD,
  LABEL,
  LEGEND,
  LI,
  LINK,
  LISTING,
  MAP,
  MARQUEE,
  MENU,
  META,
  NEXTID,
  NOBR,
  NOEMBED,
  NOFRAMES,
  NOSCRIPT,
  OBJECT,
  OL,
  OPTGROUP,
  OPTION,
  P,
  PARAM,
  PLAINTEXT,
  PRE,
  Q,
  S,
  SAMP,
  SCRIPT,
  SELECT,
  SMALL,
  SPAN,
  STRIKE,
  STRONG,
  STYLE,
  SUB,
  SUP,
  TABLE,
  TBODY,
  TD,
  TEXTAREA,
  TFOOT,
  TH,
  THEAD,
  TITLE,
  TR,
  TT,
  U,
  UL,
  VAR,
  WBR,
  XMP,
  Count
};

inline constexpr std::size_t kTagCount = static_cast<std::size_t>(TagId::Count);

enum TagFlag : std::uint16_t {
  kVoid = 1 << 0,           // never has content or an end tag
  kRawText = 1 << 1,        // content kept verbatim up to the matching end tag
  kBlock = 1 << 2,          // block level: CR LF before its start tag, white space dropped
  kPreformatted = 1 << 3,   // white space inside is kept as written
  kClosesP = 1 << 4,        // its start tag ends an open P
  kScopeBoundary = 1 << 5,  // implied ends do not reach past it
  kHeadContent = 1 << 6,    // belongs in HEAD when it comes before the body content
  kTablePart = 1 << 7,      // TABLE, sections, rows, cells
};

// Upper-case name of a known tag ("!" for Markup; empty for Unknown and Stray).
std::u16string_view TagNameOf(TagId id);
std::uint16_t TagFlags(TagId id);
inline bool HasFlag(TagId id, TagFlag f) {
  return (TagFlags(id) & f) != 0;
}
// Object model type name, e.g. "HTMLAnchorElement"; "HTMLUnknownElement" for others.
std::string_view TypeNameOf(TagId id);

// Case-insensitive lookup of a tag name; Unknown when the engine does not know it.
TagId LookupTag(std::u16string_view name);

// The name an unknown tag is shown with: as written when prefixed ("o:p"), else in
// upper case (ASCII letters only).
std::u16string NormalizeUnknownName(std::u16string_view written);

inline constexpr bool IsAsciiSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
inline constexpr bool IsAsciiAlpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline constexpr char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
inline constexpr char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
bool EqualsAsciiIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace quillet::engine
