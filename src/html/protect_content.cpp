#include "html/protect_content.h"

#include <optional>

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
// protection markers, building the text once: inserting per range would move the rest of
// a long document each time.
template <class FindFrom>
void WrapAll(std::u16string& html, FindFrom findFrom) {
  std::u16string out;
  std::size_t copied = 0;
  bool wrapped = false;
  for (std::optional<Range> range = findFrom(0); range; range = findFrom(copied)) {
    out.append(html, copied, range->first - copied);
    out += kProtectOpener;
    out.append(html, range->first, range->last + 1 - range->first);
    out += kProtectCloser;
    copied = range->last + 1;
    wrapped = true;
  }
  if (!wrapped) return;
  out.append(html, copied);
  html = std::move(out);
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
