/*
 * Implements the lenient searches by scanning the text directly, with no tree built. FindTag and
 * the case-ignoring text searches locate markup, and FindTagEnd bounds the current tag.
 * FindAttribute limits its search to that tag and hands the value's start to ParseAttributeValue.
 * GetAttribute, SetAttributeEdit and the anchor and image readers are built on FindAttribute, and
 * SetAttribute writes back what QuoteValue and FormatAttr produce. StartTagReader caches one quote
 * search per quote kind, so a forward walk over one text reuses earlier finds.
 */
#include "html/parse_html.h"

#include <algorithm>

#include "html/string_functions.h"

namespace quillet::html {

namespace {

// The characters that may follow the name for FindTag to accept a match.
constexpr bool EndsTagName(char16_t c) {
  return c == u'>' || c == u' ' || c == u'/' || c == u'\r';
}

// Characters after which a style property name counts as a whole name.
constexpr bool StartsStyleName(char16_t c) {
  return c == u'=' || c == u'"' || c == u'\'' || c == u' ' || c == u';';
}

// Every backslash becomes a slash in the copy that is returned.
std::u16string WithSlashes(std::u16string value) {
  std::ranges::replace(value, u'\\', u'/');
  return value;
}

}  // namespace

std::size_t FindTag(std::size_t start, std::u16string_view s, std::u16string_view name) {
  std::u16string look = u"<";
  look += name;
  std::size_t from = start;
  for (;;) {
    const std::size_t at = text::FindIgnoreCase(s, look, from);
    if (at == kNotFound) return kNotFound;
    // A rejected match moves the search past its "<name". For B in "<BR><B>", the match at 0 fails
    // on "R", so the search goes on from 2 and returns 4.
    from = at + look.size();
    // A "<name" at the very end of the text counts as a tag.
    if (from >= s.size() || EndsTagName(s[from])) return at;
  }
}

std::size_t AfterComment(std::u16string_view html, std::size_t at, std::size_t lastCommentEnd) {
  // A "-->" at or after at + 4 means the forward Find below cannot miss. For "<!--x-->", at 0, the
  // last "-->" is at 5, so the result is 5 + 3 = 8.
  const bool ends = lastCommentEnd != kNotFound && lastCommentEnd >= at + 4;
  return ends ? text::Find(html, u"-->", at + 4) + 3 : at + 4;
}

std::size_t StartTagReader::NextQuote(char16_t q, std::size_t from) {
  // Slot 0 caches double-quote searches; slot 1 caches every other quote character.
  Seen& seen = quotes_[q == u'"' ? 0 : 1];
  // The cached answer is reused while from lies between the last search's start and its find,
  // since no q lies in between. When nothing was found, it is reused for any later from.
  if (seen.from == kNotFound || from < seen.from || (seen.at != kNotFound && from > seen.at)) {
    seen = {from, s_.find(q, from)};
  }
  return seen.at;
}

std::size_t StartTagReader::ReadAttribute(std::size_t i, TagAttribute& attribute, bool& done) {
  const std::size_t n = s_.size();
  attribute.name = i;
  // The first character joins the name unchecked; Read only calls here on a character that is not
  // blank, "/", "=" or ">".
  ++i;
  while (i < n && !IsTagBlank(s_[i]) && s_[i] != u'/' && s_[i] != u'>' && s_[i] != u'=')
    ++i;
  attribute.nameLength = i - attribute.name;
  attribute.end = i;
  std::size_t j = i;
  while (j < n && IsTagBlank(s_[j]))
    ++j;
  // With no "=", reading goes on right after the name, and Read skips the blanks.
  if (j >= n || s_[j] != u'=') return i;
  ++j;
  while (j < n && IsTagBlank(s_[j]))
    ++j;
  if (j < n && IsQuote(s_[j])) {
    const std::size_t close = NextQuote(s_[j], j + 1);
    if (close == kNotFound) {
      // No closing quote: the value runs to the tag's end.
      const std::size_t gt = s_.find(u'>', j + 1);
      attribute.end = gt == kNotFound ? n : gt;
      done = true;
      // When no ">" follows either, this is kNotFound, and Read passes it on as an unended tag.
      return gt;
    }
    attribute.end = close + 1;
    return close + 1;
  }
  // A "/" inside an unquoted value, as in href=a/b, is kept.
  while (j < n && !IsTagBlank(s_[j]) && s_[j] != u'>')
    ++j;
  // An unquoted value stops before the "/" of a "/>" that ends the tag.
  attribute.end = j < n && s_[j] == u'>' && j > i && s_[j - 1] == u'/' ? j - 1 : j;
  return j;
}

std::size_t FindMatchingEndTag(std::size_t start, std::u16string_view s, std::u16string_view name) {
  if (start >= s.size()) return kNotFound;
  std::u16string close = u"</";
  close += name;
  close += u'>';
  // open tracks the next start tag of the same name, and end tracks the next close.
  std::size_t open = FindTag(start + 1, s, name);
  std::size_t end = text::FindIgnoreCase(s, close, start + 1);
  std::size_t depth = 1;
  while (end != kNotFound) {
    // A start tag that comes before the pending close nests one level deeper. For
    // "<B>a<B>b</B></B>" from 0, the inner B at 4 raises the depth to 2, and the close at 8 lowers
    // it to 1. The close at 12 ends it and is returned.
    if (open != kNotFound && open < end) {
      ++depth;
      open = FindTag(open + 1, s, name);
    } else if (--depth > 0) {
      end = text::FindIgnoreCase(s, close, end + 1);
    } else {
      return end;
    }
  }
  return kNotFound;
}

std::size_t FindMarkupEnd(std::size_t pos, std::u16string_view s) {
  const std::size_t n = s.size();
  // Fewer than three characters from pos can hold no markup.
  if (pos >= n || pos + 3 > n) return kNotFound;
  const std::u16string_view from = s.substr(pos);
  // If too few characters remain for these two checks, a comment or section falls through to the
  // plain search for ">".
  if (pos + 8 <= n && from.starts_with(u"<!--")) {
    const std::size_t end = s.find(u"-->", pos + 4);
    // end + 2 is the ">" of "-->".
    return end == kNotFound ? kNotFound : end + 2;
  }
  if (pos + 6 <= n && from.starts_with(u"<![")) {
    const std::size_t end = s.find(u"]>", pos + 3);
    return end == kNotFound ? kNotFound : end + 1;
  }
  // An ordinary tag ends at the first ">", whatever quotes come before it.
  if (s[pos] == u'<') return s.find(u'>', pos + 1);
  return kNotFound;
}

TagEnd FindTagEnd(std::size_t start, std::u16string_view s) {
  const std::size_t close = start < s.size() ? s.find(u'>', start) : kNotFound;
  if (close == kNotFound) return {};
  // For "/>", the slash is reported, so an insertion there lands before both characters.
  if (close >= 1 && s[close - 1] == u'/') return {close - 1, TagEndKind::EmptyElement};
  return {close, TagEndKind::Close};
}

std::optional<AttributeValue> FindAttribute(std::size_t start, std::u16string_view s,
                                            std::u16string_view name) {
  // look is " name="; bare, its copy without the space, also matches a name at the very start of
  // the window.
  std::u16string look(u" ");
  look += name;
  look += u'=';
  const std::u16string_view bare = std::u16string_view(look).substr(1);
  // A match that starts after the current tag's end belongs to a later tag and does not
  // count, so the searches need not look further than a match starting at that end.
  const TagEnd end = FindTagEnd(start, s);
  const std::u16string_view window =
      end.position == kNotFound ? s : s.substr(0, std::min(s.size(), end.position + look.size()));
  std::size_t at = text::FindIgnoreCase(window, bare, start);
  // A bare match inside a longer name forces a search for the spaced form. For id in "<A xid=1
  // id=2>", "id=" at 4 follows "x", so " id=" is found at 8 and at becomes 9.
  if (at != kNotFound && at > 0 && s[at - 1] != u' ') {
    // Only a name preceded by a space counts from here on.
    const std::size_t spaced = text::FindIgnoreCase(window, look, at);
    at = spaced == kNotFound ? kNotFound : spaced + 1;
  }
  if (at == kNotFound) return std::nullopt;
  if (end.position != kNotFound && at > end.position) return std::nullopt;  // a later tag
  // The value begins right after the "=".
  return ParseAttributeValue(at + bare.size(), s);
}

AttributeValue ParseAttributeValue(std::size_t pos, std::u16string_view s) {
  // Clamping keeps a pos past the end from indexing out of range.
  pos = std::min(pos, s.size());
  while (pos < s.size() && IsWhitespace(s[pos]))
    ++pos;
  if (pos < s.size() && IsQuote(s[pos])) {
    const std::size_t close = s.find(s[pos], pos + 1);
    // length includes both quotes, which GetAttribute strips.
    if (close != kNotFound) return {pos, close - pos + 1, true};
  }
  // Unquoted: up to the first space or the tag's end, whichever comes first, so the
  // search stops at the value rather than running on to a distant ">".
  if (!(pos < s.size() && IsQuote(s[pos]))) {
    const std::size_t stop = s.find_first_of(u" >", pos);
    if (stop == kNotFound) return {pos, s.size() - pos, false};
    if (s[stop] == u' ') return {pos, stop - pos, false};
    // For "x=5/>", the value stops before the "/", giving length 1.
    const std::size_t tagEnd = stop > 0 && s[stop - 1] == u'/' ? stop - 1 : stop;
    return {pos, tagEnd > pos ? tagEnd - pos : 0, false};
  }
  // The closing quote is missing: up to the tag's end.
  const std::size_t tagEnd = FindTagEnd(pos, s).position;
  const std::size_t end = tagEnd == kNotFound ? s.size() : tagEnd;
  return {pos, end > pos ? end - pos : 0, false};
}

std::u16string GetAttribute(std::u16string_view s, std::u16string_view name, std::size_t start) {
  const auto value = FindAttribute(start, s, name);
  if (!value) return {};
  // The first and last characters are dropped; these are the quotes.
  if (value->quoted) return std::u16string(s.substr(value->start + 1, value->length - 2));
  return std::u16string(s.substr(value->start, value->length));
}

TextEdit SetAttributeEdit(std::u16string_view s, std::u16string_view name,
                          std::u16string_view value, std::size_t start) {
  std::u16string quoted = QuoteValue(value);
  if (const auto found = FindAttribute(start, s, name)) {
    // An existing value is replaced by the quoted value alone, without FormatAttr's "&" escaping.
    return {found->start, found->length, std::move(quoted)};
  }
  const std::size_t tagEnd = FindTagEnd(start, s).position;
  // The new attribute is inserted at the ">" or the "/" of "/>", ahead of either.
  return {tagEnd == kNotFound ? s.size() : tagEnd, 0, FormatAttr(name, quoted)};
}

void SetAttribute(std::u16string& s, std::u16string_view name, std::u16string_view value,
                  std::size_t start) {
  const TextEdit edit = SetAttributeEdit(s, name, value, start);
  s.replace(edit.position, edit.count, edit.text);
}

std::u16string FormatAttr(std::u16string_view name, std::u16string_view value) {
  std::u16string escaped(value);
  // Escaping comes before quoting, so the quotes added below are never touched.
  ReplaceText(escaped, u"&", u"&amp;", false, Compare::Binary, true);
  std::u16string attribute(1, u' ');
  attribute += text::ToLower(name);
  attribute += u'=';
  attribute += QuoteValue(escaped);
  return attribute;
}

std::u16string QuoteValue(std::u16string_view value) {
  // A value like "a" keeps its quotes. For "a"b", the quote also occurs inside, so the value is
  // quoted again.
  if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front() &&
      value.substr(1, value.size() - 2).find(value.front()) == kNotFound) {
    return std::u16string(value);
  }
  const bool hasDouble = value.find(u'"') != kNotFound;
  const bool hasSingle = value.find(u'\'') != kNotFound;
  // For a"b'c the result is "a'b'c".
  if (hasDouble && hasSingle) {
    std::u16string inner(value);
    std::ranges::replace(inner, u'"', u'\'');
    return u"\"" + inner + u"\"";
  }
  const char16_t quote = hasDouble ? u'\'' : u'"';
  std::u16string quoted;
  quoted.reserve(value.size() + 2);
  quoted += quote;
  quoted += value;
  quoted += quote;
  return quoted;
}

std::u16string GetStyleProperty(std::u16string_view style, std::u16string_view name,
                                std::size_t start) {
  std::u16string look(name);
  look += u':';
  std::size_t from = start;
  for (;;) {
    const std::size_t at = text::FindIgnoreCase(style, look, from);
    if (at == kNotFound) return {};
    from = at + look.size();
    // A match inside a longer name is skipped. For color in "background-color: red; color: blue",
    // the match at 11 follows "-", and the one at 23 follows a space, so 23 is used.
    if (at == 0 || StartsStyleName(style[at - 1])) break;
  }
  const std::size_t semicolon = style.find(u';', from);
  // The value runs to the next ";" or to the end of the text.
  const std::size_t end = semicolon == kNotFound ? style.size() : semicolon;
  return std::u16string(text::TrimSpaces(style.substr(from, end - from)));
}

AnchorTag ParseAnchorTag(std::u16string_view tag) {
  AnchorTag anchor;
  // The space after A keeps a tag such as "<ABBR" from being read.
  if (!text::StartsWith(tag, u"<A ", Compare::Text)) return anchor;
  anchor.href = WithSlashes(GetAttribute(tag, u"href"));
  anchor.target = GetAttribute(tag, u"target");
  return anchor;
}

ImageTag ParseImageTag(std::u16string_view tag) {
  ImageTag image;
  if (!text::StartsWith(tag, u"<IMG ", Compare::Text)) return image;
  // Each attribute is searched for separately from the start of the tag text.
  image.src = WithSlashes(GetAttribute(tag, u"src"));
  image.alt = GetAttribute(tag, u"alt");
  image.align = GetAttribute(tag, u"align");
  image.width = GetAttribute(tag, u"width");
  image.height = GetAttribute(tag, u"height");
  image.border = GetAttribute(tag, u"border");
  image.hspace = GetAttribute(tag, u"hspace");
  image.vspace = GetAttribute(tag, u"vspace");
  return image;
}

}  // namespace quillet::html
