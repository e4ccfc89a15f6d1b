/*
 * Finds start tags and their attribute values as the engine reads markup. StartTags walks from one
 * "<" to the next. Comments are skipped through AfterComment, and a "<" followed by a letter is a
 * start tag whose end StartTagReader finds. The content of a raw-text element is skipped to its
 * closing tag, and end tags and "<!" or "<?" nodes run to the next ">". FindTagAttribute and
 * AttributeValues visit attributes with StartTagReader::Read and locate values with ValueBegin.
 */
#include "html/markup_walk.h"

#include <array>

#include "html/parse_html.h"

namespace quillet::html {
namespace {

// Elements whose content the engine keeps as raw text up to their end tag.
constexpr std::array<std::u16string_view, 7> kRawTextTags = {
    u"SCRIPT", u"STYLE", u"XMP", u"TEXTAREA", u"COMMENT", u"TITLE", u"PLAINTEXT"};

bool EndsTagName(char16_t c) {
  return c == u'>' || c == u'/' || IsTagBlank(c);
}

// Matches name case-insensitively and only as a whole name: at "<scriptx", SCRIPT fails because
// "x" does not end a tag name.
bool NameAt(std::u16string_view html, std::size_t at, std::u16string_view name) {
  const std::size_t after = at + name.size();
  return after <= html.size() && text::EqualsIgnoreCase(html.substr(at, name.size()), name) &&
         (after == html.size() || EndsTagName(html[after]));
}

// Counts from after the "<" to the first name-ending character: "<td class" gives 2.
std::size_t TagNameLength(std::u16string_view html, std::size_t at) {
  std::size_t i = at + 1;
  while (i < html.size() && !EndsTagName(html[i]))
    ++i;
  return i - at - 1;
}

// Whether the "<" at html[at] begins an end tag or a "<!" or "<?" node.
bool BeginsMarkupNode(std::u16string_view html, std::size_t at) {
  if (at + 2 >= html.size()) return false;
  const char16_t c = html[at + 1];
  return c == u'!' || c == u'?' || (c == u'/' && IsAsciiLetter(html[at + 2]));
}

}  // namespace

std::optional<std::u16string_view> RawTextTagAt(std::u16string_view html, std::size_t at) {
  for (std::u16string_view name : kRawTextTags) {
    if (NameAt(html, at + 1, name)) return name;
  }
  return std::nullopt;
}

std::size_t RawTextClose(std::u16string_view html, std::u16string_view name, std::size_t start) {
  for (std::size_t p = text::Find(html, u"</", start); p != kNotFound;
       p = text::Find(html, u"</", p + 2)) {
    // The first "</" followed by the whole name closes the element; "</scripts" does not close
    // SCRIPT.
    if (NameAt(html, p + 2, name)) return p;
  }
  return kNotFound;
}

std::vector<StartTagSpan> StartTags(std::u16string_view html, std::u16string_view name) {
  std::vector<StartTagSpan> spans;
  StartTagReader tags(html);
  const std::size_t lastCommentEnd = html.rfind(u"-->");
  for (std::size_t p = text::FindChar(html, u'<'); p != kNotFound;) {
    std::size_t next = p + 1;
    if (html.substr(p).starts_with(u"<!--")) {
      next = AfterComment(html, p, lastCommentEnd);
    } else if (p + 1 < html.size() && IsAsciiLetter(html[p + 1])) {
      const std::size_t end = tags.End(p);
      // A start tag without its end stops the walk, so nothing after it is read as a tag.
      if (end == kNotFound) break;
      if (name.empty() || NameAt(html, p + 1, name)) {
        spans.push_back({p, end, TagNameLength(html, p)});
      }
      next = end + 1;
      if (const auto raw = RawTextTagAt(html, p)) {
        // Resuming at the closing "</" lets the next round read it as an end tag. An unclosed
        // raw-text element ends the walk.
        next = RawTextClose(html, *raw, next);
        if (next == kNotFound) break;
      }
    } else if (BeginsMarkupNode(html, p)) {
      // An end tag, or a "<!" or "<?" node, runs to the next ">".
      next = text::FindChar(html, u'>', p + 2);
      if (next == kNotFound) break;
    }
    p = text::FindChar(html, u'<', next);
  }
  return spans;
}

namespace {

// Where the value of attribute a begins (after "=" and blanks), or kNotFound when it has
// none.
std::size_t ValueBegin(std::u16string_view html, const TagAttribute& a) {
  std::size_t i = a.name + a.nameLength;
  while (i < a.end && IsTagBlank(html[i]))
    ++i;
  // Blanks may surround "=": for width = "5" the value begins at the quote. The span keeps its
  // quotes, which UnquotedValue strips.
  if (i >= a.end || html[i] != u'=') return kNotFound;
  for (++i; i < a.end && IsTagBlank(html[i]);)
    ++i;
  return i < a.end ? i : kNotFound;
}

}  // namespace

std::optional<ValueSpan> FindTagAttribute(std::u16string_view html, const StartTagSpan& tag,
                                          std::u16string_view name) {
  std::optional<ValueSpan> found;
  bool seen = false;
  StartTagReader(html).Read(tag.begin, [&](const TagAttribute& a) {
    // Only the first attribute with the name counts. If that attribute has no value, there is no
    // span, even when a later duplicate has one.
    if (seen || !text::EqualsIgnoreCase(html.substr(a.name, a.nameLength), name)) return;
    seen = true;
    const std::size_t begin = ValueBegin(html, a);
    if (begin != kNotFound) found = ValueSpan{begin, a.end};
  });
  return found;
}

std::vector<ValueSpan> AttributeValues(std::u16string_view html) {
  std::vector<ValueSpan> values;
  StartTagReader reader(html);
  for (const StartTagSpan& tag : StartTags(html)) {
    reader.Read(tag.begin, [&](const TagAttribute& a) {
      const std::size_t begin = ValueBegin(html, a);
      if (begin != kNotFound) values.push_back({begin, a.end});
    });
  }
  return values;
}

std::u16string_view UnquotedValue(std::u16string_view written) {
  if (written.empty() || !IsQuote(written.front())) return written;
  // An unclosed quote drops only the opening one: "'abc" gives "abc", and a lone quote gives an
  // empty view.
  const bool closed = written.size() >= 2 && written.back() == written.front();
  return written.substr(1, written.size() - (closed ? 2 : 1));
}

}  // namespace quillet::html
