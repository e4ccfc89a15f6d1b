#include "html/protect_content.h"

#include <optional>
#include <string>
#include <vector>

#include "html/filter_html.h"
#include "html/parse_html.h"
#include "html/string_functions.h"
#include "platform/engine/node.h"

namespace quillet::html {
namespace {

struct Range {
  std::size_t first;
  std::size_t last;
};

// Wraps every range that findFrom(start) gives (the next one at or after start) in the
// protection markers. The ranges are found first; then the text grows where it stands and
// is filled from its end, so each character moves once and a long document is not held
// twice.
template <class FindFrom>
void WrapAll(std::u16string& html, FindFrom findFrom) {
  std::vector<Range> ranges;
  for (std::optional<Range> range = findFrom(0); range; range = findFrom(range->last + 1))
    ranges.push_back(*range);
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

}  // namespace

void ProtectSpecialContent(std::u16string& html) {
  UnprotectSpecialContent(html);

  WrapAll(html, [&](std::size_t start) -> std::optional<Range> {
    const std::size_t p = FindTag(start, html, u"EMBED");
    if (p == kNotFound) return std::nullopt;
    const std::size_t e = FindMarkupEnd(p, html);
    if (e == kNotFound) return std::nullopt;
    return Range{p, e};
  });

  for (std::u16string_view tag : {std::u16string_view(u"SCRIPT"), std::u16string_view(u"APPLET")}) {
    WrapAll(html, [&](std::size_t start) -> std::optional<Range> {
      const std::size_t p = FindTag(start, html, tag);
      if (p == kNotFound) return std::nullopt;
      const std::size_t c = FindMatchingEndTag(p + 1 + tag.size(), html, tag);
      if (c == kNotFound) return std::nullopt;
      const std::size_t e = FindMarkupEnd(c, html);
      if (e == kNotFound) return std::nullopt;
      return Range{p, e};
    });
  }
}

void UnprotectSpecialContent(std::u16string& html) {
  RemoveSpans(html, u"<DIV id=\"Safe Tag\">", u"<COMMENT>", false, Compare::Text);
  RemoveSpans(html, kProtectCloser, u"", false, Compare::Text);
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
