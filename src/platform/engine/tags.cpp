/*
 * Holds one row per TagId with its upper-case name, flags and type name, and maps a written name
 * back to its TagId through a fixed open-addressing table built on first use. TagNameOf, TagFlags
 * and TypeNameOf index the row array by the enum value, which the static_assert keeps valid;
 * LookupTag upper-cases the name and probes the slot table. NormalizeUnknownName and
 * EqualsAsciiIgnoreCase give the case rules for names outside the table.
 */
#include "platform/engine/tags.h"

#include <array>
#include <string>

namespace quillet::engine {
namespace {

// One tag's entry; name is empty for Unknown and Stray and "!" for Markup, and typeName is the
// string TypeNameOf returns.
struct TagInfo {
  TagId id;
  std::u16string_view name;
  std::uint16_t flags;
  std::string_view typeName;
};

// Short names for the two flag sets most rows use; kBlkP marks blocks whose start also ends an
// open P, which EndsImplicitly in the serializer reads through kClosesP.
constexpr std::uint16_t kBlk = kBlock;
constexpr std::uint16_t kBlkP = kBlock | kClosesP;

// One row per TagId, in enum order (checked below).
constexpr std::array<TagInfo, kTagCount> kTags{{
    {TagId::Unknown, u"", 0, "HTMLUnknownElement"},
    {TagId::Markup, u"!", 0, "HTMLCommentElement"},
    {TagId::Stray, u"", 0, "HTMLUnknownElement"},
    {TagId::A, u"A", 0, "HTMLAnchorElement"},
    {TagId::ABBR, u"ABBR", 0, "HTMLPhraseElement"},
    {TagId::ACRONYM, u"ACRONYM", 0, "HTMLPhraseElement"},
    {TagId::ADDRESS, u"ADDRESS", kBlkP, "HTMLBlockElement"},
    {TagId::APPLET, u"APPLET", kScopeBoundary, "HTMLAppletElement"},
    {TagId::AREA, u"AREA", kVoid, "HTMLAreaElement"},
    {TagId::B, u"B", 0, "HTMLPhraseElement"},
    {TagId::BASE, u"BASE", kVoid | kHeadContent, "HTMLBaseElement"},
    {TagId::BASEFONT, u"BASEFONT", kVoid, "HTMLBaseFontElement"},
    {TagId::BDO, u"BDO", 0, "HTMLPhraseElement"},
    {TagId::BGSOUND, u"BGSOUND", kVoid | kHeadContent, "HTMLBGsoundElement"},
    {TagId::BIG, u"BIG", 0, "HTMLPhraseElement"},
    {TagId::BLINK, u"BLINK", 0, "HTMLPhraseElement"},
    {TagId::BLOCKQUOTE, u"BLOCKQUOTE", kBlkP, "HTMLBlockElement"},
    {TagId::BODY, u"BODY", kBlk, "HTMLBodyElement"},
    {TagId::BR, u"BR", kVoid, "HTMLBRElement"},
    {TagId::BUTTON, u"BUTTON", kScopeBoundary, "HTMLButtonElement"},
    {TagId::CAPTION, u"CAPTION", kBlk | kScopeBoundary | kTablePart, "HTMLTableCaptionElement"},
    {TagId::CENTER, u"CENTER", kBlkP, "HTMLBlockElement"},
    {TagId::CITE, u"CITE", 0, "HTMLPhraseElement"},
    {TagId::CODE, u"CODE", 0, "HTMLPhraseElement"},
    {TagId::COL, u"COL", kVoid | kBlk, "HTMLTableColElement"},
    {TagId::COLGROUP, u"COLGROUP", kBlk, "HTMLTableColElement"},
    {TagId::COMMENT, u"COMMENT", kRawText, "HTMLCommentElement"},
    {TagId::DD, u"DD", kBlkP, "HTMLDDElement"},
    {TagId::DEL, u"DEL", 0, "HTMLModElement"},
    {TagId::DFN, u"DFN", 0, "HTMLPhraseElement"},
    {TagId::DIR, u"DIR", kBlkP, "HTMLDirectoryElement"},
    {TagId::DIV, u"DIV", kBlkP, "HTMLDivElement"},
    {TagId::DL, u"DL", kBlkP, "HTMLDListElement"},
    {TagId::DT, u"DT", kBlkP, "HTMLDTElement"},
    {TagId::EM, u"EM", 0, "HTMLPhraseElement"},
    {TagId::EMBED, u"EMBED", kVoid, "HTMLEmbedElement"},
    {TagId::FIELDSET, u"FIELDSET", kBlkP, "HTMLFieldSetElement"},
    {TagId::FONT, u"FONT", 0, "HTMLFontElement"},
    {TagId::FORM, u"FORM", kBlkP, "HTMLFormElement"},
    {TagId::FRAME, u"FRAME", kVoid | kBlk, "HTMLFrameElement"},
    {TagId::FRAMESET, u"FRAMESET", kBlk, "HTMLFrameSetElement"},
    {TagId::H1, u"H1", kBlkP, "HTMLHeaderElement"},
    {TagId::H2, u"H2", kBlkP, "HTMLHeaderElement"},
    {TagId::H3, u"H3", kBlkP, "HTMLHeaderElement"},
    {TagId::H4, u"H4", kBlkP, "HTMLHeaderElement"},
    {TagId::H5, u"H5", kBlkP, "HTMLHeaderElement"},
    {TagId::H6, u"H6", kBlkP, "HTMLHeaderElement"},
    {TagId::HEAD, u"HEAD", kBlk, "HTMLHeadElement"},
    {TagId::HR, u"HR", kVoid | kBlkP, "HTMLHRElement"},
    {TagId::HTML, u"HTML", kBlk, "HTMLHtmlElement"},
    {TagId::I, u"I", 0, "HTMLPhraseElement"},
    {TagId::IFRAME, u"IFRAME", 0, "HTMLIFrameElement"},
    {TagId::IMG, u"IMG", kVoid, "HTMLImageElement"},
    {TagId::INPUT, u"INPUT", kVoid, "HTMLInputElement"},
    {TagId::INS, u"INS", 0, "HTMLModElement"},
    {TagId::ISINDEX, u"ISINDEX", kVoid | kBlkP, "HTMLIsIndexElement"},
    {TagId::KBD, u"KBD", 0, "HTMLPhraseElement"},
    {TagId::LABEL, u"LABEL", 0, "HTMLLabelElement"},
    {TagId::LEGEND, u"LEGEND", 0, "HTMLLegendElement"},
    {TagId::LI, u"LI", kBlkP, "HTMLLIElement"},
    {TagId::LINK, u"LINK", kVoid | kHeadContent, "HTMLLinkElement"},
    {TagId::LISTING, u"LISTING", kBlkP | kPreformatted, "HTMLBlockElement"},
    {TagId::MAP, u"MAP", 0, "HTMLMapElement"},
    {TagId::MARQUEE, u"MARQUEE", kScopeBoundary, "HTMLMarqueeElement"},
    {TagId::MENU, u"MENU", kBlkP, "HTMLMenuElement"},
    {TagId::META, u"META", kVoid | kHeadContent, "HTMLMetaElement"},
    {TagId::NEXTID, u"NEXTID", kVoid, "HTMLNextIdElement"},
    {TagId::NOBR, u"NOBR", 0, "HTMLPhraseElement"},
    {TagId::NOEMBED, u"NOEMBED", 0, "HTMLUnknownElement"},
    {TagId::NOFRAMES, u"NOFRAMES", kBlk, "HTMLUnknownElement"},
    {TagId::NOSCRIPT, u"NOSCRIPT", 0, "HTMLUnknownElement"},
    {TagId::OBJECT, u"OBJECT", kScopeBoundary, "HTMLObjectElement"},
    {TagId::OL, u"OL", kBlkP, "HTMLOListElement"},
    {TagId::OPTGROUP, u"OPTGROUP", kBlk, "HTMLOptGroupElement"},
    {TagId::OPTION, u"OPTION", kBlk, "HTMLOptionElement"},
    {TagId::P, u"P", kBlkP, "HTMLParagraphElement"},
    {TagId::PARAM, u"PARAM", kVoid, "HTMLParamElement"},
    {TagId::PLAINTEXT, u"PLAINTEXT", kBlkP | kRawText, "HTMLBlockElement"},
    {TagId::PRE, u"PRE", kBlkP | kPreformatted, "HTMLPreElement"},
    {TagId::Q, u"Q", 0, "HTMLQuoteElement"},
    {TagId::S, u"S", 0, "HTMLPhraseElement"},
    {TagId::SAMP, u"SAMP", 0, "HTMLPhraseElement"},
    {TagId::SCRIPT, u"SCRIPT", kRawText | kHeadContent, "HTMLScriptElement"},
    {TagId::SELECT, u"SELECT", 0, "HTMLSelectElement"},
    {TagId::SMALL, u"SMALL", 0, "HTMLPhraseElement"},
    {TagId::SPAN, u"SPAN", 0, "HTMLSpanElement"},
    {TagId::STRIKE, u"STRIKE", 0, "HTMLPhraseElement"},
    {TagId::STRONG, u"STRONG", 0, "HTMLPhraseElement"},
    {TagId::STYLE, u"STYLE", kRawText | kHeadContent, "HTMLStyleElement"},
    {TagId::SUB, u"SUB", 0, "HTMLPhraseElement"},
    {TagId::SUP, u"SUP", 0, "HTMLPhraseElement"},
    {TagId::TABLE, u"TABLE", kBlkP | kScopeBoundary | kTablePart, "HTMLTableElement"},
    {TagId::TBODY, u"TBODY", kBlk | kTablePart, "HTMLTableSectionElement"},
    {TagId::TD, u"TD", kBlk | kScopeBoundary | kTablePart, "HTMLTableCellElement"},
    {TagId::TEXTAREA, u"TEXTAREA", kRawText, "HTMLTextAreaElement"},
    {TagId::TFOOT, u"TFOOT", kBlk | kTablePart, "HTMLTableSectionElement"},
    {TagId::TH, u"TH", kBlk | kScopeBoundary | kTablePart, "HTMLTableCellElement"},
    {TagId::THEAD, u"THEAD", kBlk | kTablePart, "HTMLTableSectionElement"},
    {TagId::TITLE, u"TITLE", kRawText | kHeadContent, "HTMLTitleElement"},
    {TagId::TR, u"TR", kBlk | kTablePart, "HTMLTableRowElement"},
    {TagId::TT, u"TT", 0, "HTMLPhraseElement"},
    {TagId::U, u"U", 0, "HTMLPhraseElement"},
    {TagId::UL, u"UL", kBlkP, "HTMLUListElement"},
    {TagId::VAR, u"VAR", 0, "HTMLPhraseElement"},
    {TagId::WBR, u"WBR", kVoid, "HTMLPhraseElement"},
    {TagId::XMP, u"XMP", kBlkP | kRawText, "HTMLBlockElement"},
}};

// Row i must carry the TagId whose value is i, or every lookup by id would read another tag's row;
// this also makes Unknown the value 0, which NameIndex relies on as its free-slot marker.
constexpr bool TableInOrder() {
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (static_cast<std::size_t>(kTags[i].id) != i) return false;
  }
  return true;
}
static_assert(TableInOrder(), "tag table rows must follow the TagId order");

// Any name longer than this cannot be known, which lets LookupTag upper-case into a fixed buffer
// without allocating.
constexpr std::size_t kLongestKnownName = 10;  // BLOCKQUOTE

// Open-addressing table of the known names; the parser looks up every tag, so this
// avoids the general hash map's cost.
constexpr std::size_t kSlots = 512;  // power of two, well above twice the tag count

// The 32-bit FNV-1a hash, xor then multiply per UTF-16 unit; callers keep its low bits by masking
// with kSlots - 1, which needs kSlots to be a power of two.
constexpr std::uint32_t HashName(std::u16string_view upper) {
  std::uint32_t h = 2166136261u;
  for (char16_t c : upper)
    h = (h ^ c) * 16777619u;
  return h;
}

struct NameIndex {
  // slots{} zero-fills, and zero is TagId::Unknown, so every slot starts free.
  std::array<TagId, kSlots> slots{};  // TagId::Unknown marks a free slot

  NameIndex() {
    for (const TagInfo& t : kTags) {
      // Unknown, Markup and Stray are skipped, so the empty name and "!" never resolve to a TagId.
      if (t.id <= TagId::Stray) continue;
      std::size_t i = HashName(t.name) & (kSlots - 1);
      // Linear probing: a taken slot sends the name to the next one, wrapping at the end; since
      // the slots far outnumber the tags, a free one is always found.
      while (slots[i] != TagId::Unknown)
        i = (i + 1) & (kSlots - 1);
      slots[i] = t.id;
    }
  }

  TagId Find(std::u16string_view upper) const {
    std::size_t i = HashName(upper) & (kSlots - 1);
    // A probe ends at the first free slot, which exists because the table is never full; a hit
    // must match the whole name, since different names can share a starting slot.
    while (slots[i] != TagId::Unknown) {
      if (kTags[static_cast<std::size_t>(slots[i])].name == upper) return slots[i];
      i = (i + 1) & (kSlots - 1);
    }
    return TagId::Unknown;
  }
};

const NameIndex& Index() {
  // Built on the first call; function-local static initialization runs once even with concurrent
  // callers.
  static const NameIndex index;
  return index;
}

}  // namespace

// id must be a declared TagId: its value indexes kTags with no bounds check.
std::u16string_view TagNameOf(TagId id) {
  return kTags[static_cast<std::size_t>(id)].name;
}
std::uint16_t TagFlags(TagId id) {
  return kTags[static_cast<std::size_t>(id)].flags;
}
std::string_view TypeNameOf(TagId id) {
  return kTags[static_cast<std::size_t>(id)].typeName;
}

TagId LookupTag(std::u16string_view name) {
  // Empty names and names over ten units miss without hashing; the others are upper-cased, so "td"
  // and "Td" both find TD.
  if (name.empty() || name.size() > kLongestKnownName) return TagId::Unknown;
  std::array<char16_t, kLongestKnownName> upper{};
  for (std::size_t i = 0; i < name.size(); ++i)
    upper[i] = AsciiUpper(name[i]);
  // Only the first name.size() units of the buffer form the key; the rest stays zero and is not
  // read.
  return Index().Find(std::u16string_view(upper.data(), name.size()));
}

std::u16string NormalizeUnknownName(std::u16string_view written) {
  std::u16string name(written);
  // A prefixed name such as "o:p" keeps its written case; any other unknown name is upper-cased,
  // so "blah" becomes "BLAH".
  if (name.find(u':') != std::u16string::npos) return name;
  for (char16_t& c : name)
    c = AsciiUpper(c);
  return name;
}

bool EqualsAsciiIgnoreCase(std::u16string_view a, std::u16string_view b) {
  // Different lengths never match; otherwise each unit is compared after AsciiLower, so "Color"
  // equals "COLOR".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace quillet::engine
