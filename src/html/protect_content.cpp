#include "html/protect_content.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "html/filter_html.h"
#include "html/markup_walk.h"
#include "html/parse_html.h"
#include "html/string_functions.h"
#include "platform/engine/node.h"

namespace quillet::html {
namespace {

struct Range {
  std::size_t first;
  std::size_t last;
};

// Wraps every range (in order, none overlapping) in the protection markers. The text
// grows where it stands and is filled from its end, so each character moves once and a
// long document is not held twice.
void WrapAll(std::u16string& html, const std::vector<Range>& ranges) {
  if (ranges.empty()) return;
  const std::size_t size = html.size();
  html.resize(size + ranges.size() * (kProtectOpener.size() + kProtectCloser.size()));
  char16_t* const text = html.data();
  std::size_t write = html.size();
  std::size_t end = size;  // the unmoved text after the range being wrapped ends here
  const auto move = [&](std::size_t from, std::size_t count) {
    write -= count;
    std::char_traits<char16_t>::move(text + write, text + from, count);
  };
  const auto put = [&](std::u16string_view marker) {
    write -= marker.size();
    std::char_traits<char16_t>::copy(text + write, marker.data(), marker.size());
  };
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    move(range->last + 1, end - range->last - 1);
    put(kProtectCloser);
    move(range->first, range->last + 1 - range->first);
    put(kProtectOpener);
    end = range->first;
  }
}

// The ranges of the tag's elements: each start tag through its element's end, where
// elementEnd (given the start tag) finds it. Only real start tags count (none inside a
// value, a comment or a script), and none inside a range already found.
template <class ElementEnd>
std::vector<Range> ElementRanges(std::u16string_view html, std::u16string_view tag,
                                 ElementEnd elementEnd) {
  std::vector<Range> ranges;
  for (const StartTagSpan& start : StartTags(html, tag)) {
    if (!ranges.empty() && start.begin <= ranges.back().last) continue;
    const std::size_t last = elementEnd(start);
    if (last == kNotFound) break;
    ranges.push_back({start.begin, last});
  }
  return ranges;
}

// Whether the start tag reads exactly as marker (ignoring case).
bool TagIs(std::u16string_view html, const StartTagSpan& tag, std::u16string_view marker) {
  return text::EqualsIgnoreCase(html.substr(tag.begin, tag.end + 1 - tag.begin), marker);
}

}  // namespace

void ProtectSpecialContent(std::u16string& html) {
  UnprotectSpecialContent(html);

  // Outermost first: a wrapped element's content is the COMMENT's raw text, where no later
  // search looks, so no wrapper lands inside another (a COMMENT's raw text ends at the
  // first "</COMMENT", so wrappers cannot nest).
  WrapAll(html, ElementRanges(html, u"APPLET", [&](const StartTagSpan& s) {
            const std::size_t c = FindMatchingEndTag(s.begin + 1 + s.nameLength, html, u"APPLET");
            return c == kNotFound ? kNotFound : FindMarkupEnd(c, html);
          }));
  // A script's content is raw text: it ends at the first "</SCRIPT".
  WrapAll(html, ElementRanges(html, u"SCRIPT", [&](const StartTagSpan& s) {
            const std::size_t c = RawTextClose(html, u"SCRIPT", s.end + 1);
            return c == kNotFound ? kNotFound : FindMarkupEnd(c, html);
          }));
  WrapAll(html, ElementRanges(html, u"EMBED", [](const StartTagSpan& s) { return s.end; }));
}

namespace {

// Removes the wrappers whose markers are real tags outside any raw text; returns whether
// there was one. A wrapper inside another's COMMENT is raw text until the outer one goes.
bool UnwrapOuterProtection(std::u16string& html) {
  constexpr std::u16string_view kDivTag = u"<DIV id=\"Safe Tag\">";
  constexpr std::u16string_view kCommentTag = u"<COMMENT>";
  if (text::FindIgnoreCase(html, kDivTag) == kNotFound) return false;
  const std::vector<StartTagSpan> tags = StartTags(html);
  std::vector<Range> cuts;  // the markers to remove, in order
  for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
    if (!TagIs(html, tags[i], kDivTag) || !TagIs(html, tags[i + 1], kCommentTag)) continue;
    const std::u16string_view between =
        std::u16string_view(html).substr(tags[i].end + 1, tags[i + 1].begin - tags[i].end - 1);
    if (between.find(u'<') != kNotFound) continue;
    cuts.push_back({tags[i].begin, tags[i + 1].end});
    const std::size_t close = RawTextClose(html, u"COMMENT", tags[i + 1].end + 1);
    if (close != kNotFound &&
        text::StartsWith(std::u16string_view(html).substr(close), kProtectCloser, Compare::Text)) {
      cuts.push_back({close, close + kProtectCloser.size() - 1});
    }
  }
  if (cuts.empty()) return false;
  // The text between the cuts moves down where it stands: a long document is not copied.
  std::size_t to = cuts.front().first;
  std::size_t from = to;
  for (const Range& cut : cuts) {
    std::copy(html.begin() + static_cast<std::ptrdiff_t>(from),
              html.begin() + static_cast<std::ptrdiff_t>(cut.first),
              html.begin() + static_cast<std::ptrdiff_t>(to));
    to += cut.first - from;
    from = cut.last + 1;
  }
  std::copy(html.begin() + static_cast<std::ptrdiff_t>(from), html.end(),
            html.begin() + static_cast<std::ptrdiff_t>(to));
  html.resize(to + (html.size() - from));
  return true;
}

}  // namespace

void UnprotectSpecialContent(std::u16string& html) {
  // A wrapper is a real "<DIV id="Safe Tag">" start tag followed by the start tag of a
  // COMMENT, with the end tags "</COMMENT></DIV>" right after the COMMENT's raw text. Text
  // that only reads like one (in a value, a comment or a script) stays.
  while (UnwrapOuterProtection(html)) {
  }
}

bool IsProtectedContent(const engine::Element& element) {
  const engine::Element* wrapper = element.parentRaw();
  return element.tagId() == engine::TagId::COMMENT && wrapper != nullptr &&
         wrapper->tagId() == engine::TagId::DIV && wrapper->getAttribute(u"id") == u"Safe Tag";
}

void StripEditorMarkers(std::u16string& html) {
  RemoveAttribute(html, u"DESIGNTIMESP");
  RemoveAttribute(html, u"DESIGNTIMEURL");
  RemoveSpans(html, u"TRIEDITCOMMENT-", u"TRIEDITPRECOMMENT-", false, Compare::Binary);
  UnprotectSpecialContent(html);
}

}  // namespace quillet::html
